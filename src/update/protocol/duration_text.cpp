/*
 * Writes a duration as seconds with one decimal under a minute, else as minutes and zero-padded
 * seconds; negative durations count as zero.
 */
#include "update/protocol/duration_text.h"

#include <algorithm>
#include <cstdio>

namespace zr9 {

std::string Duration_Text(std::chrono::milliseconds duration) {
    char text[32];
    const long long ms = std::max<long long>(duration.count(), 0);
    // For example, 125000 ms gives "2 min 05 s", and 59999 ms rounds to "60.0 s".
    if (ms < 60000)
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    else
        std::snprintf(text, sizeof text, "%lld min %02lld s", ms / 60000, (ms / 1000) % 60);
    return text;
}

} // namespace zr9
