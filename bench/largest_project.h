// The largest configuration the windows can write: 250 variables with 31-character names,
// 512 receive frames and 512 transmit frames, every attribute filled.
#pragma once

#include <filesystem>

namespace zr9::bench {

void Write_Largest_Project(const std::filesystem::path& folder);

} // namespace zr9::bench
