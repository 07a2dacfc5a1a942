/*
 * Writes files so that a reader sees either the old content or the complete new one, and reads
 * whole files into memory. Write_File_Atomically first deletes temporaries left beside the target,
 * then writes the bytes to a new hidden temporary in the same folder, flushes it to the disk and
 * renames it over the target. Write_Temporary_File and Replace_File can also be called separately.
 * The readers ask for the file's status once and pass it on to File_Reader.
 */
#include "common/atomic_file.h"

#include "common/core_texts.h"
#include "common/file_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#define ZR9_GETPID _getpid
#else
#include <unistd.h>
#define ZR9_GETPID getpid
#endif

namespace zr9 {

namespace fs = std::filesystem;

namespace {

fs::path Temporary_Name(const fs::path& target) {
    // Joined as paths: the name may hold characters that no narrow code page of Windows has.
    fs::path name(".");
    name += target.filename();
    name += ".tmp-" + Unique_Name_Suffix();
    return target.parent_path() / name;
}

// Pushes the file's bytes to the disk, so that the rename never exposes an empty file
// after a power loss.
bool Flush_To_Disk(std::FILE* file) {
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

Error Write_Error(const fs::path& target, const std::string& reason) {
    return Error{core_text::Cannot_Be_Written, {reason}, target};
}

} // namespace

// The atomic counter keeps two threads of one process from getting the same suffix, and the
// process id keeps concurrent processes apart.
std::string Unique_Name_Suffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(ZR9_GETPID()) + "-" + std::to_string(counter++);
}

Result<fs::path> Write_Temporary_File(const fs::path& target, std::string_view bytes) {
    fs::path temporary = Temporary_Name(target);
#ifdef _WIN32
    std::FILE* file = _wfopen(temporary.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
#endif
    if (file == nullptr)
        return Write_Error(target, std::strerror(errno));

    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved right after fwrite, before the flush or fclose can overwrite it with a later
    // value.
    int write_errno = errno;
    written = written && Flush_To_Disk(file);
    if (!written)
        write_errno = errno;
    // A close failure is counted only when every earlier step succeeded, so the first error is the
    // one reported.
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_errno = errno;
    }
    // The half-written temporary is deleted; a failure to delete it is ignored so that the write
    // error is what gets returned.
    if (!written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Write_Error(target, std::strerror(write_errno));
    }
    return temporary;
}

Status Replace_File(const fs::path& temporary, const fs::path& target) {
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    // On a failed rename the temporary is removed so it does not linger, and the rename's own
    // message is reported.
    if (renamed) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Write_Error(target, renamed.message());
    }
    return {};
}

void Remove_Stale_Temporaries(const fs::path& target) {
    // ".<name>.tmp-<process>-<count>", as Temporary_Name makes them; nothing else is touched.
    fs::path prefix(".");
    prefix += target.filename();
    prefix += ".tmp-";
    const std::u8string start = prefix.u8string();
    std::error_code failed;
    fs::directory_iterator entries(
        target.parent_path().empty() ? fs::path(".") : target.parent_path(), failed);
    // Iteration stops at the first directory error, including a failure to open the folder; an
    // empty parent path stands for the current folder.
    for (; !failed && entries != fs::directory_iterator(); entries.increment(failed)) {
        const std::u8string name = entries->path().filename().u8string();
        if (!name.starts_with(start))
            continue;
        const std::u8string tail = name.substr(start.size());
        const size_t dash = tail.find(u8'-');
        auto digits = [](std::u8string_view text) {
            return !text.empty() && std::all_of(text.begin(), text.end(),
                                                [](char8_t c) { return c >= u8'0' && c <= u8'9'; });
        };
        // Both parts after the prefix must be non-empty runs of digits, so ".x.tmp-12-3" is
        // removed but ".x.tmp-12-3.bak" and ".x.tmp-a-3" are kept.
        if (dash == std::u8string::npos || !digits(std::u8string_view(tail).substr(0, dash)) ||
            !digits(std::u8string_view(tail).substr(dash + 1)))
            continue;
        std::error_code ignored;
        // Only regular files are deleted, never a folder with a matching name.
        if (entries->is_regular_file(ignored))
            fs::remove(entries->path(), ignored);
    }
}

Status Write_File_Atomically(const fs::path& target, std::string_view bytes) {
    Remove_Stale_Temporaries(target);
    Result<fs::path> temporary = Write_Temporary_File(target, bytes);
    if (!temporary)
        return temporary.error();
    return Replace_File(*temporary, target);
}

namespace {

// Reads `file`, whose `status` was just asked.
template <class Buffer>
Result<Buffer> Read_Whole_File_Into(const fs::path& file, const fs::file_status& status) {
    Result<File_Reader> reader = File_Reader::Open(file, status);
    if (!reader)
        return reader.error();
    // The buffer is sized from the reader so that the whole file is read in one call at offset 0;
    // an empty file gives an empty buffer.
    Buffer content(reader->size(), 0);
    Status read =
        reader->Read(0, std::span(reinterpret_cast<uint8_t*>(content.data()), content.size()));
    if (!read)
        return read.error();
    return content;
}

template <class Buffer> Result<Buffer> Read_Whole_File_Into(const fs::path& file) {
    std::error_code ignored;
    // A failed status query is not reported here; the status it leaves is passed on and
    // File_Reader::Open decides.
    return Read_Whole_File_Into<Buffer>(file, fs::status(file, ignored));
}

} // namespace

Result<std::string> Read_Whole_File(const fs::path& file) {
    return Read_Whole_File_Into<std::string>(file);
}

Result<std::vector<uint8_t>> Read_Whole_File_Bytes(const fs::path& file) {
    return Read_Whole_File_Into<std::vector<uint8_t>>(file);
}

Result<std::optional<std::string>> Read_Whole_File_If_There(const fs::path& file) {
    // One look at the file for both questions: the builder reads four on every build.
    std::error_code unknown;
    const fs::file_status status = fs::status(file, unknown);
    // A missing file gives an empty optional instead of an error; a status query that failed also
    // reads as missing, because exists is false for it. Any failure while reading is returned as
    // an error.
    if (!fs::exists(status))
        return std::optional<std::string>();
    Result<std::string> bytes = Read_Whole_File_Into<std::string>(file, status);
    if (!bytes)
        return bytes.error();
    return std::optional<std::string>(std::move(bytes).value());
}

} // namespace zr9
