/*
 * Entry point: sets up byte-exact console output, runs zr9cfg on UTF-8 arguments, returns its exit
 * code.
 */
#include "cli/zr9cfg_commands.h"
#include "common/command_line.h"

#include <iostream>

int main(int argc, char* argv[]) {
    zr9::Use_Byte_Exact_Console();
    return zr9::Run_Zr9cfg(zr9::Utf8_Arguments(argc, argv), std::cout, std::cerr);
}
