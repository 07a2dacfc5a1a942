/*
 * Reads the fault options from the command line and simulates a faulty network. Pass takes each
 * datagram, drops, copies, corrupts or holds it back at random, and returns what leaves at that
 * moment. Due and Next_Due let a caller collect the held and delayed datagrams between passes.
 * Every draw comes from one generator seeded from the settings, so the same seed and the same
 * datagrams give the same faults.
 */
#include "update/protocol/fault_injection.h"

#include <charconv>
#include <string>

namespace zr9 {

namespace {

// The whole text must be a number: "0.5x" is refused because `used` stops short. The negated range
// test also refuses NaN, which fails both comparisons. stod's exceptions for text that is not a
// number or is out of range also end in nullopt.
std::optional<double> Read_Probability(std::string_view text) {
    try {
        size_t used = 0;
        const double value = std::stod(std::string(text), &used);
        if (used != text.size() || !(value >= 0 && value <= 1))
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// from_chars for an unsigned type takes no sign, so "-1" is refused rather than wrapped. Trailing
// characters are refused too.
template <typename T> std::optional<T> Read_Unsigned(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// False, not an error, for a name it does not know, so the caller can pass the option on to its
// other readers.
Result<bool> Read_Fault_Option(std::string_view name, std::string_view value,
                               Fault_Settings& settings) {
    double* probability = name == "--loss"        ? &settings.loss
                          : name == "--duplicate" ? &settings.duplicate
                          : name == "--reorder"   ? &settings.reorder
                          : name == "--corrupt"   ? &settings.corrupt
                                                  : nullptr;
    if (probability != nullptr) {
        const std::optional<double> read = Read_Probability(value);
        if (!read)
            return Error{std::string(name) + " needs a probability from 0 to 1, not \"" +
                         std::string(value) + "\""};
        *probability = *read;
        return true;
    }
    if (name == "--delay") {
        const auto read = Read_Unsigned<uint32_t>(value);
        if (!read)
            return Error{"--delay needs milliseconds, not \"" + std::string(value) + "\""};
        settings.delay = std::chrono::milliseconds(*read);
        return true;
    }
    if (name == "--seed") {
        const auto read = Read_Unsigned<uint64_t>(value);
        if (!read)
            return Error{"--seed needs a whole number, not \"" + std::string(value) + "\""};
        settings.seed = *read;
        return true;
    }
    return false;
}

Fault_Injector::Fault_Injector(const Fault_Settings& settings)
    : settings_(settings), random_(settings.seed) {}

// A probability of 0 returns before drawing, so unused faults do not advance the generator. Only
// the settings in use shape the sequence.
bool Fault_Injector::Chance(double probability) {
    if (probability <= 0)
        return false;
    // 53 random bits, the same on every standard library (unlike the distributions).
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    // The draw lies in [0, 1), so a probability of 1 always holds.
    return draw < probability;
}

// Every datagram gets the same delay, so appending keeps `delayed_` in due order as long as `now`
// never goes back.
void Fault_Injector::Release(std::vector<Datagram>& out, Datagram datagram, Clock::time_point now) {
    if (settings_.delay.count() > 0)
        delayed_.push_back({now + settings_.delay, std::move(datagram)});
    else
        out.push_back(std::move(datagram));
}

std::vector<Datagram> Fault_Injector::Pass(Datagram datagram, Clock::time_point now) {
    std::vector<Datagram> out = Due(now);
    // Taking out the datagram held from the last pass and releasing it after this pass's own ones
    // is what puts it behind its successor. It is released even when the new datagram is lost.
    std::optional<Held> waiting = std::exchange(reordered_, std::nullopt);

    if (Chance(settings_.loss)) {
        ++counts_.lost;
    } else {
        std::vector<Datagram> copies{std::move(datagram)};
        if (Chance(settings_.duplicate)) {
            ++counts_.duplicated;
            // The copy is made before corruption, so each copy may be corrupted on its own, at a
            // different bit.
            copies.push_back(copies.front());
        }
        for (Datagram& copy : copies) {
            if (!copy.bytes.empty() && Chance(settings_.corrupt)) {
                ++counts_.corrupted;
                // A bit index over the whole datagram: with 3 bytes it is below 24, and bit 13
                // flips bit 5 of byte 1.
                const size_t bit = static_cast<size_t>(random_() % (copy.bytes.size() * 8));
                copy.bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            }
        }
        // Only one datagram is held back at a time, and only when none was waiting, so that a
        // held one always leaves behind the very next datagram.
        if (!waiting && Chance(settings_.reorder)) {
            ++counts_.reordered;
            // Only the first copy is held back, and it leaves at `now + reorder_hold` through Due
            // if no datagram passes before then.
            reordered_ = Held{now + settings_.reorder_hold, std::move(copies.front())};
            copies.erase(copies.begin());
        }
        for (Datagram& copy : copies)
            Release(out, std::move(copy), now);
    }
    if (waiting)
        Release(out, std::move(waiting->datagram), now);
    return out;
}

std::vector<Datagram> Fault_Injector::Due(Clock::time_point now) {
    std::vector<Datagram> out;
    if (reordered_ && reordered_->due <= now) {
        Datagram held = std::move(reordered_->datagram);
        reordered_.reset();
        // A held datagram that comes due still goes through Release, so it also waits out the
        // delay.
        Release(out, std::move(held), now);
    }
    while (!delayed_.empty() && delayed_.front().due <= now) {
        out.push_back(std::move(delayed_.front().datagram));
        delayed_.pop_front();
    }
    return out;
}

std::optional<Fault_Injector::Clock::time_point> Fault_Injector::Next_Due() const {
    std::optional<Clock::time_point> next;
    if (reordered_)
        next = reordered_->due;
    if (!delayed_.empty() && (!next || delayed_.front().due < *next))
        next = delayed_.front().due;
    return next;
}

} // namespace zr9
