// The time-out of the updater's requests: the round-trip time estimate and retransmission
// time-out as TCP keeps them (RFC 6298), fed only by requests that were sent once (Karn), so
// that a late answer to a first try is never taken for a fast answer to a retry.
#pragma once

#include "update/protocol/transfer_timing.h"

#include <chrono>

namespace zr9::update {

class Timeout_Estimate {
public:
    explicit Timeout_Estimate(const Transfer_Timing& timing)
        : timing_(timing), timeout_(timing.initial_timeout) {}

    // One measured round trip of a request that was sent once.
    void Sample(std::chrono::steady_clock::duration round_trip);

    // The time-out of the given try: doubled for each earlier one.
    std::chrono::milliseconds For_Try(int tries) const;

private:
    const Transfer_Timing& timing_;
    std::chrono::milliseconds timeout_;
    bool measured_ = false;
    double srtt_ = 0, rttvar_ = 0;
};

} // namespace zr9::update
