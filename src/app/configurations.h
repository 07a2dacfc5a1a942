// Configurations: the folders below PROJECTS. Creating one, listing them for the open dialog
// and making one active.
#pragma once

#include "state/program_state.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

// Whether the name stands for exactly one folder directly below PROJECTS: not empty, not "."
// or "..", without a separator ("/" or "\", since either may separate on Windows), a root or
// a drive. Any other name would let a configuration live outside PROJECTS.
bool Stays_In_Projects(std::string_view name);

// Whether a new configuration may take this name. Beyond staying in PROJECTS, the name must be
// a folder name that Windows can hold as typed, so that a configuration folder can be copied
// between machines: no "..", none of < > : " | ? * and no control character, no trailing dot
// or blank (Windows would drop them silently), and none of the reserved device names (CON,
// PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, with or without an extension). This holds on every
// platform.
bool Is_Portable_Configuration_Name(std::string_view name);

// Creates PROJECTS/<name> (one level) and its bin folder, and makes it the active
// configuration. The name is taken exactly as typed. Returns the text index of the refusal,
// in this order: 107 for an empty name, 105 for a name that is not portable (checked before
// anything on disk is touched), 106 when the folder exists, 105 when it cannot be created.
// A refusal changes nothing in the state.
[[nodiscard]] std::optional<int> Create_Configuration(Program_State& state,
                                                      const std::string& name);

// The configuration folders of `projects_dir`: folders only, hidden ones left out, sorted by
// Less_Ignoring_Case. A folder that cannot be listed gives what could be read, maybe nothing.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_dir);

// The index of the first entry equal to `name` when ASCII letters are compared without regard
// to case; -1 when there is none.
int Search_Open_Conf(const std::vector<std::string>& list, std::string_view name);

// The name of the active configuration, taken from Project_Dir; empty when none is active.
std::string Active_Configuration_Name(const Program_State& state);

// What the open dialog selects when it is shown: the active configuration when listed, else the
// first entry, else nothing (index -1, empty name).
struct Open_Selection {
    int index = -1;
    std::string Name_Conf;

    bool operator==(const Open_Selection&) const = default;
};
Open_Selection Preselect_Configuration(const std::vector<std::string>& list,
                                       std::string_view active_name);

// Activates the configuration chosen in the open dialog; an empty name leaves no
// configuration active. The folder is not checked again: it was listed a moment ago.
void Open_Configuration(Program_State& state, const std::string& Name_Conf);

// Start-up: the remembered configuration becomes active when its folder exists; else none is
// active and the remembered name is kept, to be written back unchanged. A hand-edited name
// that does not stay in PROJECTS is never made active.
void Restore_Configuration(Program_State& state);

} // namespace zr9
