// The updater without its window: performs the operations of an update job on the device over
// a datagram link, with acknowledgements, retransmission and back-off, starts an operation
// again when the device forgot it, and tells its progress through Update_Events. The GUI and
// the headless mode both drive this.
#pragma once

#include "common/result.h"
#include "update/protocol/datagram_link.h"
#include "update/protocol/duration_text.h"
#include "update/protocol/fault_injection.h"
#include "update/protocol/transfer_timing.h"
#include "update/protocol/update_operations.h"
#include "update/updater/progress.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zr9 {

enum class Update_Outcome { Done, Failed, Cancelled };

struct Update_Result {
    Update_Outcome outcome = Update_Outcome::Failed;
    std::string message; // the last line to show: success, the failure in words, or cancel
    size_t retransmissions = 0;
    size_t damaged = 0; // datagrams dropped for a wrong CRC or layout
    // Done: the bytes of the bank files written (bank1.bin, bank2.bin), for the history.
    std::optional<std::string> bank1, bank2;
};

// Ethernet_Update's exit codes, for the configurator or a script to go by.
inline constexpr int Updater_Exit_Done = 0;
inline constexpr int Updater_Exit_Failed = 1;    // the device did not take the whole update
inline constexpr int Updater_Exit_Bad_Job = 2;   // nothing was sent: job or command line wrong
inline constexpr int Updater_Exit_Cancelled = 3; // stopped by the user
int Updater_Exit_Code(Update_Outcome outcome);

// Performs the job's operations in order. Done only when the device acknowledged every block
// of every file, committed each write against the file's CRC-32 and, where the job asks for
// read-back, returned identical bytes. `cancel` is looked at between blocks; a cancelled or
// failed write is aborted on the device, which leaves that area marked invalid. An operation
// the device forgot (it restarted, or lost blocks) begins again, up to `timing.restarts` times.
// Every line it logs and the result's message are worded by `texts`.
Update_Result Run_Update(const Update_Job& job, Datagram_Link& link, const Transfer_Timing& timing,
                         const Text_Source& texts, Update_Events& events,
                         const std::atomic<bool>& cancel);

// The same with the bytes of each operation's file already read (one per operation, in order),
// the session number and the clock given, so that a scripted device can drive a whole run
// without files and without waiting.
Update_Result Run_Update(const Update_Job& job, const std::vector<std::vector<uint8_t>>& files,
                         Datagram_Link& link, const Transfer_Timing& timing,
                         const Text_Source& texts, Update_Events& events,
                         const std::atomic<bool>& cancel, uint32_t session,
                         std::function<std::chrono::steady_clock::time_point()> now);

// The same over a UDP socket of its own on any local address and port, with `faults` on every
// datagram it sends (none by default).
Update_Result Run_Update_Over_Udp(const Update_Job& job, const Transfer_Timing& timing,
                                  const Fault_Settings& faults, const Text_Source& texts,
                                  Update_Events& events, const std::atomic<bool>& cancel);

} // namespace zr9
