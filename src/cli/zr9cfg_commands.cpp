#include "cli/zr9cfg_commands.h"

namespace zr9 {

int Run_Zr9cfg(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
    err << "zr9cfg: not ready\n";
    return 1;
}

} // namespace zr9
