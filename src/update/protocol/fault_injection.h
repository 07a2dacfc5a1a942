// A faulty network on demand: datagrams lost, duplicated, reordered, corrupted or delayed at
// random, from a seed, so that the updater and the simulator can be tried against everything
// UDP may do to them, on one machine.
#pragma once

#include "common/result.h"
#include "update/protocol/udp_socket.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace zr9 {

struct Fault_Settings {
    double loss = 0;      // probability that a datagram is dropped
    double duplicate = 0; // probability that it is sent twice
    double reorder = 0;   // probability that it is held back until the next one has passed
    double corrupt = 0;   // probability that one of its bits is flipped
    std::chrono::milliseconds delay{0};         // added to every datagram
    std::chrono::milliseconds reorder_hold{20}; // longest hold of a reordered datagram
    uint64_t seed = 1;

    bool Any() const {
        return loss > 0 || duplicate > 0 || reorder > 0 || corrupt > 0 || delay.count() > 0;
    }
};

// Reads one command-line option of the fault settings ("--loss" and its value "0.2"). Returns
// false when `name` is not a fault option; an error when its value does not fit.
Result<bool> Read_Fault_Option(std::string_view name, std::string_view value,
                               Fault_Settings& settings);
inline constexpr const char* Fault_Options_Usage =
    "  --loss P --duplicate P --reorder P --corrupt P   fault probabilities 0..1\n"
    "  --delay MS                                      delay added to every datagram\n"
    "  --seed N                                        seed of the faults\n";

class Fault_Injector {
public:
    using Clock = std::chrono::steady_clock;

    explicit Fault_Injector(const Fault_Settings& settings);

    // One datagram into the faulty network: what comes out of it now (none, one, or several,
    // a held-back one among them).
    std::vector<Datagram> Pass(Datagram datagram, Clock::time_point now);
    // Held-back and delayed datagrams whose time has come.
    std::vector<Datagram> Due(Clock::time_point now);
    // When Due() will have something next.
    std::optional<Clock::time_point> Next_Due() const;

    struct Counts {
        size_t lost = 0, duplicated = 0, reordered = 0, corrupted = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    bool Chance(double probability);
    void Release(std::vector<Datagram>& out, Datagram datagram, Clock::time_point now);

    struct Held {
        Clock::time_point due;
        Datagram datagram;
    };
    Fault_Settings settings_;
    std::mt19937_64 random_;
    std::optional<Held> reordered_;
    std::deque<Held> delayed_; // in order of due time, since the delay is the same for all
    Counts counts_;
};

} // namespace zr9
