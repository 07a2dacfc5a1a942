// The commands of zr9cfg, the command-line tool: build, dump and help.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zr9 {

// Runs zr9cfg with its arguments (without the program name); returns the exit code.
int Run_Zr9cfg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zr9
