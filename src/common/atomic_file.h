// Every file the program writes goes through here: the bytes go to a temporary file in the
// same folder, which then replaces the target in one rename. A failure leaves the previous
// file whole and is returned to the caller.
#pragma once

#include "common/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zr9 {

// Temporary files of earlier writes of `target` that were never renamed (the program was
// killed in between) are removed first.
Status Write_File_Atomically(const std::filesystem::path& target, std::string_view bytes);

// "<process id>-<count>", new at every call: names of temporary files and folders that no other
// process, and no other call of this one, uses at the same time.
std::string Unique_Name_Suffix();

// The two halves of that, for files that are written together (common/file_set.h): the bytes
// go into a temporary file beside `target`, flushed to the disk, whose name is returned...
Result<std::filesystem::path> Write_Temporary_File(const std::filesystem::path& target,
                                                   std::string_view bytes);
// ...which then replaces `target` in one rename; a failure removes the temporary file.
Status Replace_File(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Removes what a killed write of `target` left: the temporary files named after it.
void Remove_Stale_Temporaries(const std::filesystem::path& target);

// Reads a whole file; an error names the file.
Result<std::string> Read_Whole_File(const std::filesystem::path& file);
// The same, or none when there is no such file (or its status cannot be asked), which is not
// an error.
Result<std::optional<std::string>> Read_Whole_File_If_There(const std::filesystem::path& file);
// The same as bytes, for data rather than text (firmware, banks): read straight into the
// buffer that the caller keeps, without a copy.
Result<std::vector<uint8_t>> Read_Whole_File_Bytes(const std::filesystem::path& file);

} // namespace zr9
