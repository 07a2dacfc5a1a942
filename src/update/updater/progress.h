// The progress of an update as the updater tells it: the counts, the interface its window or
// console listens on, the meter that keeps the counts and tells them at most every
// `progress_interval`, and the line the console prints.
#pragma once

#include "common/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace zr9 {

struct Update_Progress {
    size_t operation = 0; // 0-based
    size_t operations = 0;
    uint64_t operation_done = 0;
    uint64_t operation_total = 0;
    uint64_t done = 0;
    uint64_t total = 0;
    std::chrono::milliseconds elapsed{0};
    std::optional<std::chrono::milliseconds> remaining; // once there is a rate to go by
};

class Update_Events {
public:
    virtual ~Update_Events() = default;
    virtual void Log(const std::string& line) = 0;
    virtual void Progress(const Update_Progress& progress) = 0;
};

class Progress_Meter {
public:
    using Clock = std::chrono::steady_clock;

    using Now_Function = std::function<Clock::time_point()>;

    Progress_Meter(
        Update_Events& events, std::chrono::milliseconds interval,
        Now_Function now = [] { return Clock::now(); })
        : events_(events), interval_(interval), now_(std::move(now)) {}

    // The run begins: elapsed time counts from here.
    void Start() { start_ = now_(); }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_() - start_);
    }

    // The counts, which the run sets as it goes from operation to operation.
    Update_Progress& progress() { return progress_; }

    // Bytes of the current operation done.
    void Add(uint64_t bytes);
    // Tells the progress, with the time left at the rate so far; unless `force`, only when
    // `interval` has passed since the last time or the operation is complete.
    void Report(bool force);

private:
    Update_Events& events_;
    std::chrono::milliseconds interval_;
    Now_Function now_;
    Update_Progress progress_;
    Clock::time_point start_;
    Clock::time_point last_report_;
};

// One line of progress: "operation 1/3  42%  overall 14%  3.1 s left", worded by `texts`.
std::string Progress_Text(const Update_Progress& progress, const Text_Source& texts);

} // namespace zr9
