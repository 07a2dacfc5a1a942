#include "common/file_reader.h"

#include "common/core_texts.h"

namespace zr9 {

namespace fs = std::filesystem;

Result<File_Reader> File_Reader::Open(const fs::path& file) {
    std::error_code ignored;
    return Open(file, fs::status(file, ignored));
}

Result<File_Reader> File_Reader::Open(const fs::path& file, const fs::file_status& status) {
    // A folder opens as a stream whose end lies at the largest offset, which no string holds.
    if (fs::is_directory(status))
        return Error{core_text::Read_A_Folder, {}, file};
    // Opening a named pipe waits for a writer that may never come; a device file never ends.
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Error{core_text::Not_A_Regular_File, {}, file};
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary | std::ios::ate);
    if (!*in)
        return Error{core_text::Cannot_Be_Opened, {}, file};
    const std::streamoff size = in->tellg();
    if (size < 0)
        return Error{core_text::Cannot_Be_Read, {}, file};
    return File_Reader(file, std::move(in), static_cast<size_t>(size));
}

Status File_Reader::Read(size_t offset, std::span<uint8_t> into) const {
    if (into.empty())
        return {};
    in_->clear();
    if (offset > size_ || into.size() > size_ - offset ||
        !in_->seekg(static_cast<std::streamoff>(offset)) ||
        !in_->read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size())))
        return Error{core_text::Cannot_Be_Read, {}, path_};
    return {};
}

} // namespace zr9
