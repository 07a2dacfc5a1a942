// After a successful update, the updater keeps what it wrote in the configuration's history
// (history/update_history.h): the two banks, the project files beside them and the device's
// address, when the job names the configuration (`Project_Folder`) and wrote both banks.
#pragma once

#include "history/update_history.h"
#include "update/protocol/update_operations.h"
#include "update/updater/progress.h"
#include "update/updater/run_update.h"

#include <optional>

namespace zr9 {

// Keeps the entry and tells the log either way, in the words of `texts`. A failure does not undo
// the update, which the device has taken; it is told as such. None when there is nothing to keep.
std::optional<Result<History_Entry>>
Keep_Update_History(const Update_Job& job, const Update_Result& result, const Text_Source& texts,
                    Update_Events& events, const History_Clock& clock = {});

} // namespace zr9
