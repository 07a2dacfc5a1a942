#include "common/result.h"

#include "common/utf8_path.h"

namespace zr9 {

std::string Error::Describe() const {
    if (file.empty())
        return message;
    std::string where = Utf8_From_Path(file);
    if (line > 0)
        where += ", line " + std::to_string(line);
    return where + ": " + message;
}

} // namespace zr9
