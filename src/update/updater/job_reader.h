// The updater's side of Ethernet_Update.xml: reads the job that Compile_XML_Parameter_New_Boot
// writes and checks everything that can be checked before the device is contacted, so that a
// broken job never sends a single datagram.
#pragma once

#include "common/result.h"
#include "update/protocol/update_operations.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace zr9 {

inline constexpr int Job_Version = 1000;

// Reads and checks the job. An error names the job file and the line of the element at fault:
// a missing or malformed file, a missing element, a number that Read_Int cannot read or that
// is out of range, an unusable device address, a file to write that does not exist or is
// empty, a job without operations. File names that are not absolute are taken from the job
// file's folder. An error is worded by `texts`.
Result<Update_Job> Read_Update_Job(const std::filesystem::path& file, const Text_Source& texts);

// The size of a file that an operation writes; none when there is no such regular file.
using File_Size_Function = std::function<std::optional<uintmax_t>(const std::filesystem::path&)>;

// The same from the job file's bytes. `file` names the job in errors and gives the folder of
// relative names; `file_size` answers for the files the operations write.
Result<Update_Job> Parse_Update_Job(std::string_view bytes, const std::filesystem::path& file,
                                    const File_Size_Function& file_size, const Text_Source& texts);

} // namespace zr9
