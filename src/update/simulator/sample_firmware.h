// The stand-in for the maker's firmware file SimZR9.sim, so that an update runs against the
// simulator without the real firmware: a short text header, then bytes from a fixed
// pseudo-random sequence, the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr9 {

inline constexpr size_t Sample_Firmware_Size = 256 * 1024;

std::vector<uint8_t> Make_Sample_Firmware(size_t size = Sample_Firmware_Size);

} // namespace zr9
