#include "update/updater/keep_history.h"

#include "common/utf8_path.h"
#include "update/protocol/udp_socket.h"

namespace zr9 {

std::optional<Result<History_Entry>> Keep_Update_History(const Update_Job& job,
                                                         const Update_Result& result,
                                                         Update_Events& events,
                                                         const History_Clock& clock) {
    if (result.outcome != Update_Outcome::Done || job.project_folder.empty() || !result.bank1 ||
        !result.bank2)
        return std::nullopt;
    Result<History_Entry> kept = Keep_Update(job.project_folder, Ipv4_Text(job.device_address),
                                             *result.bank1, *result.bank2, clock);
    if (kept)
        events.Log("Kept in the configuration's history as " + kept->name + ".");
    else
        events.Log("The device took the update, but it could not be kept in the configuration's "
                   "history: " +
                   kept.error().Describe() + ".");
    return kept;
}

} // namespace zr9
