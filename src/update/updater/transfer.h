// The updater without its window: performs the operations of an update job on the device over
// a datagram link, with acknowledgements, retransmission and back-off, and tells its progress
// through Update_Events. The GUI and the headless mode both drive this.
#pragma once

#include "update/protocol/datagram_link.h"
#include "update/updater/job_reader.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zr9 {

// Every bound of the exchange, so that tests run with short ones.
struct Transfer_Timing {
    std::chrono::milliseconds initial_timeout{200}; // before the first round-trip is measured
    std::chrono::milliseconds min_timeout{20};
    std::chrono::milliseconds max_timeout{2000}; // the back-off doubles up to this
    int max_tries = 10;                          // sends of one request before giving up
    int hello_tries = 6;                         // the same for the first contact
    std::chrono::milliseconds boot_wait{10000};  // for the boot loader after a go-to-boot
    int restarts = 3;                            // of one operation after the device restarted
    size_t window = 64;                          // requests in flight
    std::chrono::milliseconds progress_interval{100};

    // All bounds scaled from one initial time-out, as the --retry-ms option sets them.
    static Transfer_Timing From_Initial(std::chrono::milliseconds initial, int tries);
};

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

enum class Update_Outcome { Done, Failed, Cancelled };

struct Update_Result {
    Update_Outcome outcome = Update_Outcome::Failed;
    std::string message; // the last line to show: success, the failure in words, or cancel
    size_t retransmissions = 0;
    size_t damaged = 0; // datagrams dropped for a wrong CRC or layout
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
// failed write is aborted on the device, which leaves that area marked invalid.
Update_Result Run_Update(const Update_Job& job, Datagram_Link& link, const Transfer_Timing& timing,
                         Update_Events& events, const std::atomic<bool>& cancel);

// The same over a UDP socket of its own on any local address and port, with `faults` on every
// datagram it sends (none by default).
Update_Result Run_Update_Over_Udp(const Update_Job& job, const Transfer_Timing& timing,
                                  const Fault_Settings& faults, Update_Events& events,
                                  const std::atomic<bool>& cancel);

// "1.5 s", "2 min 05 s".
std::string Duration_Text(std::chrono::milliseconds duration);
// One line of progress: "operation 1/3  42%  overall 14%  3.1 s left".
std::string Progress_Text(const Update_Progress& progress);

} // namespace zr9
