// Files that belong together, like the two banks of one configuration image. Each is written
// atomically, but a build stopped between two renames would leave a new file beside an old one,
// and the device would run a mixed image. So the set ends with a record written last, naming
// each file with its size and CRC-32: a reader takes a file of the set only when the record
// beside it vouches for it, and a stop anywhere before the record is written leaves a record
// that does not match (or none), which says "build again" instead of a mixed pair.
#pragma once

#include "common/result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zr9 {

struct Set_File {
    std::filesystem::path name; // inside the set's folder
    std::string_view bytes;
};

// What puts a written temporary file in its target's place; tests make one of the renames fail
// (or stop there) to show what a stop between two renames leaves.
using Rename_Step = std::function<std::error_code(const std::filesystem::path& from,
                                                  const std::filesystem::path& to)>;

// Writes every file to a temporary file first, then renames them in order, then writes the
// record `record_name` last. Temporary files that a killed run left are removed first. A failure
// is returned naming the file; files renamed before it stay new, and the record stays the
// earlier one, which no longer matches them.
Status Write_File_Set(const std::filesystem::path& folder, const std::vector<Set_File>& files,
                      const std::filesystem::path& record_name, const Rename_Step& rename = {});

// Whether the record beside `file` vouches for these bytes (the file's content): an error names
// the file when there is no record, when the record does not list the file or when size or
// CRC-32 differ, and names the record when it cannot be read.
Status Check_Set_File(const std::filesystem::path& file, std::string_view bytes,
                      const std::filesystem::path& record_name);

} // namespace zr9
