#include "common/result.h"

namespace zr9 {

std::string Error::Describe() const {
    if (file.empty())
        return message;
    std::string where = file.string();
    if (line > 0)
        where += ", line " + std::to_string(line);
    return where + ": " + message;
}

} // namespace zr9
