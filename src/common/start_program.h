// Starts an external program and waits for it to end, at most 150000 ms, without handling
// window messages. Every failure is silent: nothing is shown, and the caller learns only the
// program's exit code when it ended within the bound (none when it could not start or still
// runs). The platform's process calls live behind this interface.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zr9 {

inline constexpr std::chrono::milliseconds Start_Program_Bound{150000};

struct Start_Program_Options {
    // The longest wait; tests pass a short one instead of waiting out the real bound.
    std::chrono::milliseconds bound = Start_Program_Bound;
};

// The window mode `tipo` asks for.
inline constexpr bool Start_Shown = false;
inline constexpr bool Start_Hidden = true;

// The exit code, when the program ended within the bound.
using Program_Exit = std::optional<int>;

// `NomeSW` the program file, `Parameter` its command line (may be empty), `tipo` the window
// mode: Start_Shown or Start_Hidden.
Program_Exit Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter,
                           bool tipo, const Start_Program_Options& options = {});

// Runs `program` with `arguments` (its own name first) in place of this process, which ends
// with it; returns only when that cannot be done. Not on Windows, where it returns at once.
void Run_In_Place(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// How windows reach Start_Program, so that tests can see the calls instead.
using Start_Program_Function =
    std::function<Program_Exit(const std::filesystem::path&, const std::string&, bool)>;

} // namespace zr9
