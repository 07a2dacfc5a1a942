#include "cli/zr9cfg_commands.h"

#include <iostream>

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zr9::Run_Zr9cfg(args, std::cout, std::cerr);
}
