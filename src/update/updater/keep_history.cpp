/*
 * Hands a finished update to Keep_Update (the project folder, the device address as text, both
 * bank images and the clock) and logs either the entry's name or the error.
 */
#include "update/updater/keep_history.h"

#include "common/utf8_path.h"
#include "update/protocol/udp_socket.h"
#include "update/protocol/updater_texts.h"

namespace zr9 {

std::optional<Result<History_Entry>>
Keep_Update_History(const Update_Job& job, const Update_Result& result, const Text_Source& texts,
                    Update_Events& events, const History_Clock& clock) {
    // Only a Done run of a job that names a project folder and that produced both bank images has
    // anything to keep.
    if (result.outcome != Update_Outcome::Done || job.project_folder.empty() || !result.bank1 ||
        !result.bank2)
        return std::nullopt;
    Result<History_Entry> kept = Keep_Update(job.project_folder, Ipv4_Text(job.device_address),
                                             *result.bank1, *result.bank2, clock);
    if (kept)
        events.Log(updater_text::Worded(texts, updater_text::Kept_In_History, {kept->name}));
    else
        events.Log(
            updater_text::Worded(texts, updater_text::Not_Kept, {kept.error().Describe(&texts)}));
    return kept;
}

} // namespace zr9
