// Every file the program writes goes through here: the bytes go to a temporary file in the
// same folder, which then replaces the target in one rename. A failure leaves the previous
// file whole and is returned to the caller.
#pragma once

#include "common/result.h"

#include <filesystem>
#include <string_view>

namespace zr9 {

Status Write_File_Atomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; an error names the file.
Result<std::string> Read_Whole_File(const std::filesystem::path& file);

} // namespace zr9
