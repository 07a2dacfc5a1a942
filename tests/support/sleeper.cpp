// A stand-in for a program started by the tests: `sleeper MS [WORDS...]` writes its arguments,
// one a line in UTF-8, to arguments.txt beside itself, sleeps MS milliseconds, then writes
// ended.txt beside itself and ends with 0. Tests copy it into folders of their choosing.
#include "common/command_line.h"
#include "common/utf8_path.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

std::filesystem::path Own_Folder(const char* argv0) {
#ifdef _WIN32
    wchar_t name[32768];
    const DWORD length = GetModuleFileNameW(nullptr, name, static_cast<DWORD>(std::size(name)));
    if (length > 0 && length < std::size(name))
        return std::filesystem::path(std::wstring(name, length)).parent_path();
#else
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
#endif
    return std::filesystem::absolute(zr9::Path_From_Utf8(argv0)).parent_path();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = zr9::Utf8_Arguments(argc, argv);
    const std::filesystem::path folder = Own_Folder(argv[0]);
    {
        std::ofstream list(folder / "arguments.txt", std::ios::binary);
        for (const std::string& argument : arguments)
            list << argument << '\n';
    }
    const long milliseconds = arguments.empty() ? 0 : std::stol(arguments[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    std::ofstream(folder / "ended.txt", std::ios::binary) << "ended\n";
    return 0;
}
