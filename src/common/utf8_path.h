// Texts of the core are UTF-8; paths hold names in the file system's own encoding (UTF-16 on
// Windows). Names typed by the user or read from files cross over here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zr9 {

inline std::filesystem::path Path_From_Utf8(std::string_view name) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

inline std::string Utf8_From_Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace zr9
