// A fresh folder for one test, removed afterwards.
#pragma once

#include "common/utf8_path.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace zr9::test {

class Temp_Folder {
public:
    Temp_Folder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("zr9-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~Temp_Folder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Names are UTF-8, as in the program; a narrow path would read them in the ANSI code page
    // on Windows.
    std::filesystem::path operator/(std::string_view name) const {
        return path_ / Path_From_Utf8(name);
    }

    // Writes a file byte for byte.
    std::filesystem::path Write(std::string_view name, std::string_view content) const {
        std::filesystem::path file = path_ / Path_From_Utf8(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return file;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

} // namespace zr9::test
