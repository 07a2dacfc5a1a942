/*
 * Folder-entry tests and ASCII-only case comparison, used when listing configurations and language
 * files. Windows judges hidden entries and offered language files by file attributes, other
 * platforms by a leading dot or the file status. Fold changes only the letters a to z, so the two
 * comparisons leave every other byte, UTF-8 ones included, as it is.
 */
#include "app/folder_entries.h"

#include <algorithm>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zr9 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Language_Extension = ".lng";

char Fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Has_Language_Extension(std::string_view name) {
    if (name.size() < Language_Extension.size())
        return false;
    std::string_view ending = name.substr(name.size() - Language_Extension.size());
#ifdef _WIN32
    // Windows file names ignore case, so "DE.LNG" counts there; elsewhere only the exact lowercase
    // ending does.
    return Equal_Ignoring_Case(ending, Language_Extension);
#else
    return ending == Language_Extension;
#endif
}

} // namespace

bool Is_Hidden_Entry(const fs::directory_entry& entry) {
#ifdef _WIN32
    DWORD attributes = GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
    return entry.path().filename().native().starts_with('.');
#endif
}

bool Is_Offered_Language_File(const fs::directory_entry& entry) {
    if (!Has_Language_Extension(Utf8_From_Path(entry.path().filename())))
        return false;
#ifdef _WIN32
    constexpr DWORD Plain_File_Attributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
        FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = GetFileAttributesW(entry.path().c_str());
    // Any attribute outside the set, such as directory, read-only, offline or reparse point,
    // refuses the file. Hidden and system files still pass.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & ~Plain_File_Attributes) == 0;
#else
    // A link stands where Windows would have a reparse point, which is not offered either.
    std::error_code failed;
    fs::file_status status = entry.symlink_status(failed);
    return !failed && fs::is_regular_file(status) &&
           (status.permissions() & fs::perms::owner_write) != fs::perms::none;
#endif
}

bool Less_Ignoring_Case(std::string_view left, std::string_view right) {
    auto folded_less = [](char a, char b) {
        // Comparing as unsigned char sorts bytes above 0x7F after all ASCII.
        return static_cast<unsigned char>(Fold(a)) < static_cast<unsigned char>(Fold(b));
    };
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                     folded_less))
        return true;
    if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(),
                                     folded_less))
        return false;
    // Names equal after folding, such as "abc" and "ABC", fall back to byte order, which puts
    // "ABC" first. Distinct names therefore never count as equivalent, and the sort order is
    // fixed.
    return left < right;
}

bool Equal_Ignoring_Case(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return Fold(a) == Fold(b); });
}

} // namespace zr9
