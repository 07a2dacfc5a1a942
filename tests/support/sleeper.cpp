// A stand-in for a program started by the tests: `sleeper MS [WORDS...]` writes its arguments,
// one a line in UTF-8, to arguments.txt beside itself, sleeps MS milliseconds, then writes
// ended.txt beside itself and ends with 0. Tests copy it into folders of their choosing.
#include "common/command_line.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = zr9::Utf8_Arguments(argc, argv);
    const std::filesystem::path folder = zr9::Program_Folder(argv[0]);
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
