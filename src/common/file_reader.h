// A regular file opened for reading pieces of it at any offset, for files too large to be worth
// a copy in memory (a firmware image of megabytes): the pieces go through a small buffer that
// stays in the cache, where a whole copy would first have every page of a fresh buffer handed
// out by the system.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>

namespace zr9 {

class File_Reader {
public:
    // Refuses a folder, a named pipe or a device, and a file that cannot be opened, as
    // Read_Whole_File does.
    static Result<File_Reader> Open(const std::filesystem::path& file);
    // The same with the file's status just asked by the caller.
    static Result<File_Reader> Open(const std::filesystem::path& file,
                                    const std::filesystem::file_status& status);

    // The size when it was opened.
    size_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

    // Exactly `into.size()` bytes from `offset`; Cannot_Be_Read when the file no longer holds
    // them (it was cut short since it was opened).
    Status Read(size_t offset, std::span<uint8_t> into) const;

private:
    File_Reader(std::filesystem::path path, std::unique_ptr<std::ifstream> in, size_t size)
        : path_(std::move(path)), in_(std::move(in)), size_(size) {}

    std::filesystem::path path_;
    std::unique_ptr<std::ifstream> in_;
    size_t size_ = 0;
};

} // namespace zr9
