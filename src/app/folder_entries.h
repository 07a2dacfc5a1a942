// What the program lists from the workspace folders: configuration folders and language files.
// Windows marks files hidden, system or read-only by attributes that POSIX does not have; the
// few rules that differ between the two live here and nowhere else.
#pragma once

#include "common/utf8_path.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zr9 {

// A folder that the user should not see: the hidden or system attribute on Windows, a name
// starting with "." on POSIX.
bool Is_Hidden_Entry(const std::filesystem::directory_entry& entry);

// A language file that the options dialog offers: its name ends in ".lng" (letter case as the
// file system compares names) and it is a plain writable file. On Windows that means no
// attribute beyond hidden, system, archive, normal, sparse and not-content-indexed; on POSIX a
// regular file, not a link, whose owner write bit is set. The rule reads the permission bits,
// not access(), so it does not depend on who runs the program.
bool Is_Offered_Language_File(const std::filesystem::directory_entry& entry);

// Order of listed names: ASCII letters without regard to case, ties by byte order so that the
// list is the same on every run and every platform.
bool Less_Ignoring_Case(std::string_view left, std::string_view right);
bool Equal_Ignoring_Case(std::string_view left, std::string_view right);

} // namespace zr9
