/*
 * Sets every bound in Transfer_Timing from one initial time-out and one try count; restarts,
 * window, progress and session-hold waits keep their defaults.
 */
#include "update/protocol/transfer_timing.h"

#include <algorithm>

namespace zr9 {

using std::chrono::milliseconds;

Transfer_Timing Transfer_Timing::From_Initial(milliseconds initial, int tries) {
    Transfer_Timing timing;
    timing.initial_timeout = initial;
    timing.min_timeout = std::max(milliseconds(1), initial / 10);
    timing.max_timeout = initial * 8;
    timing.max_tries = tries;
    timing.hello_tries = tries;
    timing.boot_wait = initial * 50;
    // boot_poll only ever shrinks. At 200 ms, initial / 40 gives 5 ms, so the 2 ms default stays.
    timing.boot_poll = std::min(timing.boot_poll, std::max(milliseconds(1), initial / 40));
    return timing;
}

} // namespace zr9
