/*
 * Progress_Meter adds up byte counts and passes snapshots to Update_Events, holding them back
 * between `interval` steps, and Progress_Text words one snapshot as the console line.
 */
#include "update/updater/progress.h"

#include "update/protocol/duration_text.h"
#include "update/protocol/updater_texts.h"

namespace zr9 {

using std::chrono::milliseconds;

void Progress_Meter::Add(uint64_t bytes) {
    progress_.operation_done += bytes;
    progress_.done += bytes;
    Report(false);
}

void Progress_Meter::Report(bool force) {
    const Clock::time_point now = now_();
    // A report is skipped only when it is not forced, comes too soon and the operation is still
    // incomplete, so the block that completes an operation is reported at once.
    if (!force && now - last_report_ < interval_ &&
        progress_.operation_done < progress_.operation_total)
        return;
    last_report_ = now;
    progress_.elapsed = Elapsed();
    progress_.remaining.reset();
    // Time left is elapsed × bytes to go ÷ bytes done: 2000 ms after 1000 of 4000 bytes gives 6000
    // ms; the check that done ≤ total keeps the unsigned subtraction from wrapping.
    if (progress_.done > 0 && progress_.elapsed.count() > 0 && progress_.done <= progress_.total)
        progress_.remaining = milliseconds(
            static_cast<long long>(static_cast<double>(progress_.elapsed.count()) *
                                   static_cast<double>(progress_.total - progress_.done) /
                                   static_cast<double>(progress_.done)));
    events_.Progress(progress_);
}

std::string Progress_Text(const Update_Progress& progress, const Text_Source& texts) {
    using namespace updater_text;
    auto percent = [](uint64_t done, uint64_t total) {
        // A zero total reads as 100%, so an operation without bytes never divides by zero.
        return std::to_string(total == 0 ? 100 : static_cast<int>(done * 100 / total));
    };
    std::string text =
        Worded(texts, Progress_Line,
               {std::to_string(progress.operation + 1), std::to_string(progress.operations),
                percent(progress.operation_done, progress.operation_total),
                percent(progress.done, progress.total)});
    if (progress.remaining)
        text += "  " + Worded(texts, Progress_Left, {Duration_Text(*progress.remaining)});
    return text;
}

} // namespace zr9
