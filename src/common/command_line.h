// The command line and the console of the command-line programs, the same on every platform:
// arguments arrive as UTF-8 texts, and what the programs print reaches the stream byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zr9 {

// The arguments after the program's name, as UTF-8. Windows hands `argv` over in the ANSI code
// page, which cannot hold every folder name ("線 1" arrives as "?"); there they are read again
// from the system's UTF-16 command line.
std::vector<std::string> Utf8_Arguments(int argc, char** argv);

// The folder of the running program's file, whatever its name or the working folder; from
// `argv0` only where the system cannot say.
std::filesystem::path Program_Folder(const char* argv0);

// Standard output and error write their bytes unchanged (Windows would turn each "\n" into
// "\r\n", and a "\r\n" of a text into "\r\r\n"), and a Windows console shows them as UTF-8.
void Use_Byte_Exact_Console();

} // namespace zr9
