/*
 * Keeps a smoothed round trip and its variation from the samples it is given. It derives a clamped
 * time-out from them and doubles that time-out for each retry.
 */
#include "update/protocol/timeout_estimate.h"

#include <algorithm>
#include <cmath>

namespace zr9::update {

using std::chrono::milliseconds;

void Timeout_Estimate::Sample(std::chrono::steady_clock::duration round_trip) {
    const double r = std::chrono::duration<double, std::milli>(round_trip).count();
    if (!measured_) {
        srtt_ = r;
        rttvar_ = r / 2;
        measured_ = true;
    } else {
        // The variation is updated before the mean, from the old mean. Samples of 100 then 60 ms
        // give 50 then 47.5, and a mean of 95 ms. The time-out becomes 95 + 190 = 285 ms before
        // clamping.
        rttvar_ = 0.75 * rttvar_ + 0.25 * std::abs(srtt_ - r);
        srtt_ = 0.875 * srtt_ + 0.125 * r;
    }
    const double value = srtt_ + std::max(1.0, 4 * rttvar_);
    timeout_ = std::clamp(milliseconds(static_cast<long long>(value + 0.5)), timing_.min_timeout,
                          timing_.max_timeout);
}

milliseconds Timeout_Estimate::For_Try(int tries) const {
    milliseconds value = timeout_;
    // The first try uses the estimate as is, and try 3 gets four times it. Doubling stops once the
    // maximum is reached, so many tries cannot overflow.
    for (int i = 1; i < tries && value < timing_.max_timeout; ++i)
        value *= 2;
    return std::min(value, timing_.max_timeout);
}

} // namespace zr9::update
