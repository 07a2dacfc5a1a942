// Every device of a job names itself, and every operation is checked against the memory map
// its device reports, before the first byte is written anywhere.
#pragma once

#include "update/protocol/device_steps.h"
#include "update/protocol/exchange.h"
#include "update/protocol/update_operations.h"
#include "update/protocol/update_protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zr9::update {

// Why `operation`, whose file has `size` bytes, does not fit the device that answered with
// `identity`, in the language of `texts`; empty when it fits.
std::string Check_Fits(const Update_Job& job, const Job_Operation& operation, size_t size,
                       const Device_Identity& identity, const Text_Source& texts);

// Greets each device of the job once (`files` holds the bytes of each operation's file) and
// checks every operation on it with Check_Fits.
Outcome Check_Devices(Device_Steps& steps, const Update_Job& job,
                      const std::vector<File_Bytes>& files, Step_Events& events);

} // namespace zr9::update
