/*
 * Performs an update job through Device_Steps over a datagram link. Run_Update first reads every
 * operation's file and refuses the job before any datagram when one fails. An Updater then checks
 * every device, runs the operations in order, restarts one the device forgot, and builds an
 * Update_Result. The Updater is the Step_Events of its own Device_Steps, so their log lines and
 * byte counts reach Update_Events and the Progress_Meter. The second Run_Update takes the bytes,
 * the session and the clock from its caller; Run_Update_Over_Udp brings its own socket.
 */
#include "update/updater/run_update.h"

#include "common/atomic_file.h"
#include "common/file_reader.h"
#include "common/file_set.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "update/protocol/device_steps.h"
#include "update/protocol/exchange.h"
#include "update/protocol/memory_map_check.h"
#include "update/protocol/update_protocol.h"
#include "update/protocol/updater_texts.h"

#include <vector>

namespace zr9 {

using namespace update;
using namespace updater_text;
namespace fs = std::filesystem;

namespace {

// One run of a job: reads its files, checks every device, then performs the operations in
// order, each begun again from the first contact when the device forgot it.
class Updater : public Step_Events {
public:
    // Members are built in their declaration order: engine_ first, then steps_, which is handed
    // engine_ and this object, and meter_ last with the engine's clock. Reordering the fields
    // below would hand steps_ an engine that is not yet built.
    Updater(const Update_Job& job, Datagram_Link& link, const Transfer_Timing& timing,
            const Text_Source& texts, Update_Events& events, const std::atomic<bool>& cancel,
            uint32_t session, const Exchange_Engine::Now_Function& now)
        : job_(job), timing_(timing), texts_(texts), events_(events),
          engine_(link, timing, texts, cancel, session, now), steps_(engine_, job, timing, *this),
          meter_(events, timing.progress_interval, now) {}

    // `files`: the bytes of each operation's file, in the job's order.
    Update_Result Run(const std::vector<File_Bytes>& files);

    void Log(const std::string& line) override { events_.Log(line); }
    void Bytes_Done(uint64_t bytes) override { meter_.Add(bytes); }

private:
    std::string File_Name(size_t index) const {
        return Utf8_From_Path(job_.operations[index].file.filename());
    }

    std::string Say(int index, std::initializer_list<std::string_view> values = {}) const {
        return Worded(texts_, index, values);
    }

    const Update_Job& job_;
    const Transfer_Timing& timing_;
    const Text_Source& texts_;
    Update_Events& events_;
    Exchange_Engine engine_;
    Device_Steps steps_;
    Progress_Meter meter_;
};

// Files are matched to operations by index. The meter starts before anything else, so elapsed time
// covers the device check too.
Update_Result Updater::Run(const std::vector<File_Bytes>& files) {
    Update_Result result;
    meter_.Start();
    // A count mismatch returns a Failed result at once, before any device is contacted and without
    // logging it.
    if (files.size() != job_.operations.size()) {
        result.message = Say(Files_For_Operations, {std::to_string(files.size()),
                                                    std::to_string(job_.operations.size())}) +
                         " " + Say(Nothing_Written);
        return result;
    }
    // The overall total counts each file once, or twice with read-back: a 1000-byte file with
    // read-back and a 500-byte one without give 2500.
    for (size_t index = 0; index < files.size(); ++index)
        meter_.progress().total += files[index].size() * (job_.operations[index].read_back ? 2 : 1);
    meter_.progress().operations = job_.operations.size();

    // Every ending after the device check goes through finish, which copies the engine's
    // retransmission and damage counts into the result and logs its message.
    auto finish = [&](Update_Outcome kind, std::string message) {
        result.outcome = kind;
        result.message = std::move(message);
        result.retransmissions = engine_.retransmissions();
        result.damaged = engine_.damaged();
        events_.Log(result.message);
        return result;
    };

    Outcome outcome = Check_Devices(steps_, job_, files, *this);
    for (size_t index = 0; outcome.ok() && index < job_.operations.size(); ++index) {
        const Job_Operation& operation = job_.operations[index];
        // This is the overall count when the operation first begins, so each restart can take back
        // what its forgotten attempt counted.
        const uint64_t done_before = meter_.progress().done;
        // Attempt 0 is the first try. With timing.restarts at 2, an operation is begun at most
        // three times, and a third Restart fails it as failed 3 times.
        for (int attempt = 0;; ++attempt) {
            meter_.progress().operation = index;
            meter_.progress().operation_done = 0;
            meter_.progress().operation_total = files[index].size() * (operation.read_back ? 2 : 1);
            meter_.progress().done = done_before;
            events_.Log(Say(Operation_Start,
                            {std::to_string(index + 1), std::to_string(job_.operations.size()),
                             File_Name(index), std::to_string(files[index].size()),
                             Hex_Address(operation.start_address)}));
            // Forced, so that the start of each attempt is shown with its reset counts however
            // recent the last report was.
            meter_.Report(true);
            outcome = steps_.Perform_Operation(operation, files[index]);
            // Only Restart repeats the operation. Ok moves on, while Failed or Cancelled also end
            // the outer loop through its ok() test.
            if (outcome.kind != Outcome::Restart)
                break;
            if (attempt >= timing_.restarts) {
                outcome = Outcome::Fail(
                    Say(Operation_Failed_Times,
                        {std::to_string(index + 1), outcome.message, std::to_string(attempt + 1)}));
                break;
            }
            events_.Log(Say(Operation_Again, {outcome.message}));
        }
        meter_.Report(true);
    }

    if (outcome.kind == Outcome::Cancelled)
        return finish(Update_Outcome::Cancelled, Say(Cancelled_Invalid));
    if (!outcome.ok())
        return finish(Update_Outcome::Failed, outcome.message);
    const std::string elapsed = Duration_Text(meter_.Elapsed());
    std::string message =
        job_.operations.size() == 1
            ? Say(Complete_One, {elapsed})
            : Say(Complete_Many, {std::to_string(job_.operations.size()), elapsed});
    if (engine_.retransmissions() > 0)
        message = Say(Sent_Again, {message, std::to_string(engine_.retransmissions())});
    // Bank images are picked out by file name alone. A later operation with the same name replaces
    // the earlier bytes, and only a Done result carries them.
    for (size_t index = 0; index < job_.operations.size(); ++index) {
        const fs::path name = job_.operations[index].file.filename();
        const std::span<const uint8_t> bytes = files[index].bytes(); // bank files are held
        if (name == Bank1_File_Name)
            result.bank1.emplace(bytes.begin(), bytes.end());
        else if (name == Bank2_File_Name)
            result.bank2.emplace(bytes.begin(), bytes.end());
    }
    return finish(Update_Outcome::Done, message + ".");
}

} // namespace

Update_Result Run_Update(const Update_Job& job, Datagram_Link& link, const Transfer_Timing& timing,
                         const Text_Source& texts, Update_Events& events,
                         const std::atomic<bool>& cancel) {
    // A job refused while its files are read leaves the result at its default, Failed, with the
    // error and the Nothing_Written text. No Updater is made, so nothing is sent.
    auto refused = [&](const Error& error) {
        Update_Result result;
        result.message = error.Describe(&texts) + ". " + texts.Get_Text(Nothing_Written);
        return result;
    };
    std::vector<File_Bytes> files;
    for (const Job_Operation& operation : job.operations) {
        // A bank 1 of one build beside a bank 2 of another would run as a mixed image: the
        // banks are read whole and checked as a pair now. Any other file (a firmware image) is
        // read as its blocks are sent.
        if (!Is_Bank_File_Name(operation.file.filename())) {
            Result<File_Reader> reader = File_Reader::Open(operation.file);
            if (!reader)
                return refused(reader.error());
            files.emplace_back(std::move(reader).value());
            continue;
        }
        // Bank files are read whole so that Check_Set_File can vouch for their bytes against
        // Banks_Record_File_Name, and so that they can later be kept for the history.
        Result<std::vector<uint8_t>> bytes = Read_Whole_File_Bytes(operation.file);
        if (!bytes)
            return refused(bytes.error());
        if (Status vouched = Check_Set_File(
                operation.file,
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                Banks_Record_File_Name);
            !vouched)
            return refused(vouched.error());
        files.emplace_back(std::move(bytes).value());
    }
    return Updater(job, link, timing, texts, events, cancel, New_Session(),
                   [] { return Clock::now(); })
        .Run(files);
}

// Bytes given by the caller skip the reading and the checking of files, bank files included.
Update_Result Run_Update(const Update_Job& job, const std::vector<std::vector<uint8_t>>& files,
                         Datagram_Link& link, const Transfer_Timing& timing,
                         const Text_Source& texts, Update_Events& events,
                         const std::atomic<bool>& cancel, uint32_t session,
                         std::function<Clock::time_point()> now) {
    const std::vector<File_Bytes> held(files.begin(), files.end());
    return Updater(job, link, timing, texts, events, cancel, session, now).Run(held);
}

int Updater_Exit_Code(Update_Outcome outcome) {
    switch (outcome) {
    case Update_Outcome::Done:
        return Updater_Exit_Done;
    case Update_Outcome::Cancelled:
        return Updater_Exit_Cancelled;
    case Update_Outcome::Failed:
        break;
    }
    return Updater_Exit_Failed;
}

Update_Result Run_Update_Over_Udp(const Update_Job& job, const Transfer_Timing& timing,
                                  const Fault_Settings& faults, const Text_Source& texts,
                                  Update_Events& events, const std::atomic<bool>& cancel) {
    // Address and port 0 leave the choice of local address and port to the system. A socket that
    // cannot open gives a logged Failed result with nothing sent.
    Result<Udp_Socket> socket = Udp_Socket::Open({0, 0});
    if (!socket) {
        Update_Result result;
        result.message = socket.error().Describe(&texts) + ". " + texts.Get_Text(Nothing_Written);
        events.Log(result.message);
        return result;
    }
    Udp_Link udp(socket.value());
    // Faulty_Link wraps the socket only when some fault is set; otherwise the run talks straight
    // through Udp_Link.
    if (!faults.Any())
        return Run_Update(job, udp, timing, texts, events, cancel);
    Faulty_Link faulty(udp, faults);
    return Run_Update(job, faulty, timing, texts, events, cancel);
}

} // namespace zr9
