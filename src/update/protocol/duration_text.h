// How the updater writes a duration in its log and its window.
#pragma once

#include <chrono>
#include <string>

namespace zr9 {

// "1.5 s", "2 min 05 s".
std::string Duration_Text(std::chrono::milliseconds duration);

} // namespace zr9
