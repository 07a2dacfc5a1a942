// The updater's engine against the simulator's server in this process, on 127.0.0.1.
#include "common/crc32.h"
#include "sim_thread.h"
#include "update/protocol/update_protocol.h"
#include "update/simulator/sim_server.h"
#include "update_test_support.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace zr9 {
namespace {

using namespace std::chrono_literals;
using test::Update_Workspace;

// The simulator on a thread, its ports in the form the workspace's jobs take.
class Sim_Thread : public test::Sim_Thread {
public:
    // Uses `EXPECT_TRUE` because a constructor cannot stop the test as `ASSERT` would; a failed
    // start is reported and the test goes on.
    explicit Sim_Thread(Sim_Options options) : test::Sim_Thread(std::move(options)) {
        EXPECT_TRUE(started()) << error();
    }
    // Ports in the order boot, secondary boot, application, as the workspace's jobs take them.
    test::Sim_Ports ports() const { return {boot_port(), secondary_port(), application_port()}; }
};

// Keeps every log line, the last progress report, and hands each report on to `on_progress` when
// one is set.
class Recorded_Events : public Update_Events {
public:
    void Log(const std::string& line) override { log += line + "\n"; }
    void Progress(const Update_Progress& progress) override {
        last = progress;
        if (on_progress)
            on_progress(progress);
    }
    std::string log;
    Update_Progress last;
    std::function<void(const Update_Progress&)> on_progress;
};

struct Update_Run {
    Update_Result result;
    std::string log;
};

// Reads the job and runs it over UDP. A job that cannot be read returns a default Update_Run after
// the failed expectation. A null `cancel` is replaced by a local flag that stays false.
Update_Run Update(const std::filesystem::path& job_file, const Transfer_Timing& timing,
                  const Fault_Settings& faults = {},
                  std::function<void(const Update_Progress&)> on_progress = {},
                  const std::atomic<bool>* cancel = nullptr) {
    Result<Update_Job> job = Read_Update_Job(job_file, test::English());
    EXPECT_TRUE(job) << job.error().Describe();
    if (!job)
        return {};
    Recorded_Events events;
    events.on_progress = std::move(on_progress);
    std::atomic<bool> no_cancel{false};
    Update_Result result = Run_Update_Over_Udp(*job, timing, faults, test::English(), events,
                                               cancel ? *cancel : no_cancel);
    return {result, events.log};
}

// Replaces `from` with `to` in the file's text and writes it back; the result of the write is not
// checked.
void Edit(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string text = test::Temp_Folder::Read(file);
    Update_Workspace::Replace(text, from, to);
    Write_File_Atomically(file, text);
}

std::string Area_Text(const Device_Model& device, update::Area_Id id) {
    return test::Text_Of(device.Area(id).data);
}

// Runs of equal datagrams to one peer, shorter ones ending a run, other peers between them and
// more than one system call holds: every datagram arrives whole, once, in its order.
TEST(Transfer, BatchedSendsAndReceivesKeepEveryDatagramWholeAndInOrder) {
    Result<Udp_Socket> sender = Udp_Socket::Open({Loopback_Address, 0});
    Result<Udp_Socket> first = Udp_Socket::Open({Loopback_Address, 0});
    Result<Udp_Socket> second = Udp_Socket::Open({Loopback_Address, 0});
    ASSERT_TRUE(sender && first && second);
    std::vector<Datagram> datagrams;
    // 300 datagrams. Those with i % 97 == 50 (i = 50, 147, 244) go to `second` and break runs to
    // `first`. Those with i % 70 == 69 (i = 69, 139, 209, 279) are 300 bytes. The rest are 1064
    // bytes below 150 and 32 bytes from there on. For example, i = 139 is a 300-byte datagram
    // ending a run of 1064-byte ones.
    for (size_t i = 0; i < 300; ++i) {
        const bool to_second = i % 97 == 50;
        const size_t size = i % 70 == 69 ? 300 : i < 150 ? 1064 : 32;
        Datagram datagram{to_second ? second->Local() : first->Local(), std::vector<uint8_t>(size)};
        // Each byte is i * 31 + at cut to 8 bits, so datagrams of equal size still differ. For i =
        // 2 the first byte is 62.
        for (size_t at = 0; at < size; ++at)
            datagram.bytes[at] = static_cast<uint8_t>(i * 31 + at);
        datagrams.push_back(std::move(datagram));
    }
    ASSERT_TRUE(sender.value().Send_Many(datagrams));

    // For each receiver, the expected list is the subsequence of datagrams addressed to it, in
    // sending order.
    for (Udp_Socket* receiver : {&first.value(), &second.value()}) {
        std::vector<std::vector<uint8_t>> expected;
        for (const Datagram& datagram : datagrams)
            if (datagram.peer == receiver->Local())
                expected.push_back(datagram.bytes);
        std::vector<Datagram> received;
        Udp_Socket* waiting[] = {receiver};
        // Takes up to 300 at a time. When none are waiting and nothing arrives within 10 s, the
        // loop stops, and the size check below reports the shortfall.
        while (received.size() < expected.size())
            if (receiver->Receive_Many(received, 300) == 0 &&
                Udp_Socket::Wait(waiting, std::chrono::seconds(10)) < 0)
                break;
        ASSERT_EQ(received.size(), expected.size());
        for (size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i].bytes, expected[i]) << "datagram " << i;
            // Every datagram must come from the sender's own address.
            EXPECT_EQ(received[i].peer, sender->Local());
        }
    }
}

TEST(Transfer, CompletesThroughFaultsAndARestart) {
    // `rough` loses, duplicates and reorders one datagram in five and corrupts one in fifty. Seed
    // 7 makes the pattern repeat. Both sides get it in that case; `slow` only delays.
    Fault_Settings rough;
    rough.loss = rough.duplicate = rough.reorder = 0.2;
    rough.corrupt = 0.02;
    rough.seed = 7;
    Fault_Settings slow;
    slow.delay = 3ms;
    // Each case gives the simulator's faults, the updater's faults, the number of blocks after
    // which the device restarts (0 for none) and whether the job goes to boot before every
    // operation.
    const struct {
        const char* name;
        Fault_Settings sim_faults, updater_faults;
        size_t reboot_after;
        bool go_to_boot_before;
    } cases[] = {
        {"clean", {}, {}, 0, false},
        {"20% loss, duplication and reordering both ways, 2% corruption", rough, rough, 0, false},
        {"delayed answers", slow, {}, 0, false},
        {"a restart in the middle of the firmware", {}, {}, 100, false},
        {"go to boot before every operation", {}, {}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace and simulator for each case, so no case starts from a device another
        // one wrote.
        Update_Workspace workspace;
        Sim_Options options;
        options.faults = c.sim_faults;
        options.device.reboot_after_blocks = c.reboot_after;
        options.device.reboot_time = 20ms;
        Sim_Thread sim(options);
        const auto job = workspace.Write_Job(Update_Firmware_And_Configuration, true, sim.ports());
        if (c.go_to_boot_before)
            Edit(job, "<Ope_GoToBoot_Before>0", "<Ope_GoToBoot_Before>1");

        const Update_Run run = Update(job, test::Fast_Timing(), c.updater_faults);
        // The simulator stops before its device model and log are read.
        sim.Stop();
        EXPECT_EQ(run.result.outcome, Update_Outcome::Done) << run.log << sim.log();
        for (const auto& [id, bytes] : {std::pair{update::Area_Id::Firmware, &workspace.firmware},
                                        std::pair{update::Area_Id::Bank1, &workspace.bank1},
                                        std::pair{update::Area_Id::Bank2, &workspace.bank2}}) {
            EXPECT_TRUE(sim.device().Area(id).valid);
            EXPECT_TRUE(Area_Text(sim.device(), id) == *bytes) << update::Area_Name(id);
        }
        // The command-and-status byte the finished update leaves must be 0x02.
        EXPECT_EQ(sim.device().css(), 0x02);
        EXPECT_EQ(sim.device().mode(), update::Device_Mode::Application);
        // The update checked the application's start: the parameter block checksum 0x00000FF0 is
        // reported correct.
        EXPECT_NE(run.log.find("parameter block's checksum 0x00000FF0 is correct"),
                  std::string::npos)
            << run.log;
        if (c.reboot_after > 0) {
            EXPECT_NE(run.log.find("The operation starts again"), std::string::npos);
        }
        // The losses did happen. A restart need not cost a resend: a slow device that takes
        // in the blocks queued while it restarted only after it is back answers them at once.
        if (c.sim_faults.loss > 0) {
            // Only the simulator's loss is required to cost resends; the restart case is not, for
            // the reason given above.
            EXPECT_GT(run.result.retransmissions, 0u);
        }
    }
}

// Each case must fail before a session is opened: the simulator's log never says "opened", and
// every area on the device stays empty.
TEST(Transfer, WrongOrSilentDeviceIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::string model;
        std::function<void(Update_Workspace&, const std::filesystem::path& job)> change;
        std::string message;
    } cases[] = {
        {"another model", "ZR7", {}, "is a \"ZR7\", not a ZR9: nothing is written to it."},
        {"bank 2 too large", "ZR9",
         [](Update_Workspace& w, const std::filesystem::path&) {
             // 131073 bytes is one more than the 131072 the device's bank 2 holds.
             w.Write_Banks(w.bank1, std::string(131073, 'x'));
         },
         "Operation 3: bank2.bin (131073 bytes) does not fit the device's bank 2 (131072 "
         "bytes). Nothing was written."},
        {"bank 1 of another build", "ZR9",
         [](Update_Workspace& w, const std::filesystem::path&) {
             std::string other = w.bank1;
             // Flipping the lowest bit of byte 0x100 changes bank1.bin without changing bank2.bin,
             // so banks.crc no longer matches the pair.
             other[0x100] ^= 1;
             Write_File_Atomically(w.project / "bin" / "bank1.bin", other);
         },
         "bank1.bin was not built together with the other bank file beside it (banks.crc does "
         "not match); a build was interrupted, build the configuration again. Nothing was "
         "written."},
        {"banks without their record", "ZR9",
         [](Update_Workspace& w, const std::filesystem::path&) {
             std::filesystem::remove(w.project / "bin" / "banks.crc");
         },
         "bank1.bin has no record of the files built with it (banks.crc is missing)"},
        {"no area at the address", "ZR9",
         [](Update_Workspace&, const std::filesystem::path& job) {
             Edit(job, "<Ope_Start_Address>0x80000", "<Ope_Start_Address>0x90000");
         },
         "Operation 3: The device has no memory area of bank type 2 and memory type 0 at 0x90000"},
        {"another command-and-status address", "ZR9",
         [](Update_Workspace&, const std::filesystem::path& job) {
             Edit(job, "<Ope_Address_CSS>0x07A00", "<Ope_Address_CSS>0x07B00");
         },
         "Operation 1: The job writes the command-and-status byte at 0x07B00, but the device "
         "keeps it at 0x07A00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Update_Workspace workspace;
        Sim_Options options;
        options.device.model = c.model;
        Sim_Thread sim(options);
        const auto job = workspace.Write_Job(Update_Firmware_And_Configuration, true, sim.ports());
        if (c.change)
            c.change(workspace, job);
        const Update_Run run = Update(job, test::Fast_Timing());
        sim.Stop();
        EXPECT_EQ(run.result.outcome, Update_Outcome::Failed);
        EXPECT_NE(run.result.message.find(c.message), std::string::npos) << run.result.message;
        // No "opened" in the simulator's log means no session was opened.
        EXPECT_EQ(sim.log().find("opened"), std::string::npos) << sim.log();
        for (update::Area_Id id :
             {update::Area_Id::Firmware, update::Area_Id::Bank1, update::Area_Id::Bank2})
            EXPECT_TRUE(sim.device().Area(id).data.empty());
    }

    // Nobody answers on these ports: the socket is ours and never read.
    Update_Workspace workspace;
    // A socket that is opened but never read: datagrams sent to it get no answer. Its one port
    // stands in for all three of the job's ports.
    Result<Udp_Socket> silent = Udp_Socket::Open({Loopback_Address, 0});
    ASSERT_TRUE(silent);
    const uint16_t port = silent->Local().port;
    const auto job = workspace.Write_Job(Update_Configuration, true, {port, port, port});
    const auto start = std::chrono::steady_clock::now();
    // `Fast_Timing(4)` allows four tries, and all of them must run out in under 2 s.
    const Update_Run run = Update(job, test::Fast_Timing(4));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(run.result.outcome, Update_Outcome::Failed);
    // `rfind(..., 0) == 0` holds only when the message starts with this text.
    EXPECT_EQ(run.result.message.rfind("No answer from a device at 127.0.0.1 (UDP ports " +
                                           std::to_string(port) + ") after 4 tries in ",
                                       0),
              0u)
        << run.result.message;
}

TEST(Transfer, CancelStopsBetweenBlocksAndTheAreaStaysInvalid) {
    Update_Workspace workspace;
    // 2 MiB of firmware in the simulator, together with the 2 ms delay, keeps the transfer going
    // long enough for the cancel to land mid-way.
    const std::vector<uint8_t> large = Make_Sample_Firmware(2 * 1024 * 1024);
    Write_File_Atomically(workspace.master / "SimZR9.sim", test::Text_Of(large));
    Sim_Options options;
    options.faults.delay = 2ms; // so that the transfer is still going when Cancel comes
    Sim_Thread sim(options);
    const auto job = workspace.Write_Job(Update_Firmware, false, sim.ports());
    std::atomic<bool> cancel{false};
    const Update_Run run = Update(
        job, test::Fast_Timing(), {},
        [&](const Update_Progress& progress) { cancel = progress.operation_done > 0; }, &cancel);
    sim.Stop();
    EXPECT_EQ(run.result.outcome, Update_Outcome::Cancelled) << run.log;
    EXPECT_FALSE(sim.device().Area(update::Area_Id::Firmware).valid);
    EXPECT_NE(sim.log().find("The write of firmware is aborted; the area stays invalid."),
              std::string::npos)
        << sim.log();
}

// Hands every read-back answer on with one byte changed (and its CRCs made right again), as a
// device whose memory does not hold what it acknowledged would.
class Lying_Memory_Link : public Datagram_Link {
public:
    // Wraps another link and passes sends through unchanged. `inner` must outlive this object.
    explicit Lying_Memory_Link(Datagram_Link& inner) : inner_(inner) {}
    Status Send(const Datagram& datagram) override { return inner_.Send(datagram); }
    // Datagrams other than Read replies for `Lied_About`, and empty receives, pass through
    // unchanged. The matching reply has bit 0x40 of its 18th data byte flipped and its CRC
    // recomputed, and the message is encoded again, so its CRCs still match.
    std::optional<Datagram> Receive(Clock::time_point deadline) override {
        std::optional<Datagram> datagram = inner_.Receive(deadline);
        if (!datagram)
            return datagram;
        update::Decoded decoded = update::Decode(datagram->bytes);
        if (decoded.message && decoded.message->type == update::Message_Type::Read) {
            std::optional<update::Read_Reply> reply =
                update::Decode_Read_Reply(decoded.message->payload);
            if (reply && reply->address == Lied_About) {
                reply->data[17] ^= 0x40;
                reply->crc = Crc32(reply->data);
                decoded.message->payload = update::Encode_Payload(*reply);
                datagram->bytes = update::Encode(*decoded.message);
            }
        }
        return datagram;
    }

    // The start of the sixth block.
    static constexpr uint32_t Lied_About = 0x8000 + 5 * update::Max_Block_Size;

private:
    Datagram_Link& inner_;
};

TEST(Transfer, ReadBackThatDiffersFailsAndNothingIsMarkedValid) {
    Update_Workspace workspace;
    Sim_Thread sim({});
    Result<Update_Job> job =
        Read_Update_Job(workspace.Write_Job(Update_Firmware, true, sim.ports()), test::English());
    ASSERT_TRUE(job);
    // The socket for the in-process link is opened here, apart from the simulator's; `Run_Update`
    // then talks through `lying` instead of `Run_Update_Over_Udp`.
    Result<Udp_Socket> socket = Udp_Socket::Open({0, 0});
    ASSERT_TRUE(socket);
    Udp_Link udp(socket.value());
    Lying_Memory_Link lying(udp);
    Recorded_Events events;
    std::atomic<bool> cancel{false};
    const Update_Result result =
        Run_Update(*job, lying, test::Fast_Timing(), test::English(), events, cancel);
    sim.Stop();
    EXPECT_EQ(result.outcome, Update_Outcome::Failed);
    // The address of the changed byte. The firmware file's byte 0 sits at 0x8000, so the file byte
    // is at `lie - 0x8000`, and the device reports that byte XOR 0x40.
    const uint32_t lie = Lying_Memory_Link::Lied_About + 17;
    const auto file_byte = static_cast<uint8_t>(workspace.firmware[lie - 0x8000]);
    // 128 bytes hold the formatted message with room to spare.
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "Read-back differs at 0x%05X: the device holds 0x%02X, the file 0x%02X. The "
                  "area stays marked invalid.",
                  static_cast<unsigned>(lie), file_byte ^ 0x40, file_byte);
    EXPECT_EQ(result.message, expected);
    EXPECT_FALSE(sim.device().Area(update::Area_Id::Firmware).valid);
    // The simulator never logged a commit, so the altered area was never marked valid.
    EXPECT_EQ(sim.log().find("Committed"), std::string::npos);
}

TEST(Transfer, RunningApplicationIsBroughtToBootAndItsStartChecksBank1) {
    const struct {
        bool damage_bank1;
        Update_Outcome outcome;
        std::string message;
    } cases[] = {
        {false, Update_Outcome::Done,
         "The application started (after the operation); the parameter block's checksum "
         "0x00000FF0 is correct."},
        {true, Update_Outcome::Failed,
         "The application started, but the parameter block (bank 1) has a wrong checksum: it "
         "stores 0x00000FF0, its bytes add up to 0x00000FF1."},
    };
    for (const auto& c : cases) {
        Update_Workspace workspace;
        if (c.damage_bank1) {
            std::string bank1 = workspace.bank1;
            // Adding one to byte 0x100 raises the sum of bank1's bytes by one while its stored
            // checksum stays 0x00000FF0. The sum becomes 0x00000FF1, as the second case expects.
            ++bank1[0x100];
            workspace.Write_Banks(bank1, workspace.bank2);
        }
        Sim_Options options;
        options.firmware = workspace.master / "SimZR9.sim";
        // The device starts in its application, so the updater has to bring it to the boot loader
        // first.
        options.device.start_in_application = true;
        options.device.restart_time = 20ms;
        Sim_Thread sim(options);
        const Update_Run run = Update(workspace.Write_Job(Update_Configuration, false, sim.ports()),
                                      test::Fast_Timing());
        sim.Stop();
        EXPECT_EQ(run.result.outcome, c.outcome) << run.log;
        EXPECT_NE(run.log.find("running its application"), std::string::npos);
        EXPECT_NE(run.log.find("The boot loader answers after"), std::string::npos);
        EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
        // Bank 2 is valid in both cases: the damaged case fails only at the check of the
        // application's start, after the banks were written.
        EXPECT_TRUE(sim.device().Area(update::Area_Id::Bank2).valid);
    }
}

// The device model behind a link in this process: no socket, and a clock that moves only when
// the updater waits with nothing to receive, straight to the end of that wait.
class In_Process_Link : public Datagram_Link {
public:
    // Holds references to the device and the job, so both must outlive the link.
    In_Process_Link(Device_Model& device, const Update_Job& job) : device_(device), job_(job) {}

    Status Send(const Datagram& datagram) override {
        // Chooses the device's port role from the destination port: the job's application port,
        // else its secondary boot port, else the boot port.
        const Device_Model::Port_Role role =
            datagram.peer.port == job_.application_port ? Device_Model::Port_Role::Application
            : datagram.peer.port == job_.boot_port_sec  ? Device_Model::Port_Role::Boot_Secondary
                                                        : Device_Model::Port_Role::Boot;
        std::vector<update::Bytes> replies =
            device_.Handle(role, {Loopback_Address, 40000}, datagram.bytes, now);
        // The first request that gets any answer loses all of its answers, once. This forces
        // exactly one time-out and one resend.
        if (lose_first_answer && !replies.empty()) {
            lose_first_answer = false;
            return {};
        }
        for (update::Bytes& reply : replies)
            inbox_.push_back({datagram.peer, std::move(reply)});
        return {};
    }
    // With nothing waiting, the clock jumps to the deadline (never backwards) and nothing is
    // returned. A time-out thus passes at once in real time but counts in full on `now`.
    std::optional<Datagram> Receive(Clock::time_point deadline) override {
        if (inbox_.empty()) {
            now = std::max(now, deadline);
            return std::nullopt;
        }
        // Answers come back in the order the device produced them.
        Datagram datagram = std::move(inbox_.front());
        inbox_.pop_front();
        return datagram;
    }

    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    bool lose_first_answer = true;

private:
    Device_Model& device_;
    const Update_Job& job_;
    std::deque<Datagram> inbox_;
};

// Ports 2008, 2007 and 10000 are only numbers the link compares; no socket is opened. The updater
// reads time from `link.now`, so the default timing's real waits cost nothing.
TEST(Transfer, AWholeUpdateRunsInProcessWithTheRealBoundsWithoutWaitingThem) {
    const Update_Workspace workspace;
    const Result<Update_Job> job = Read_Update_Job(
        workspace.Write_Job(Update_Firmware_And_Configuration, true, {2008, 2007, 10000}),
        test::English());
    ASSERT_TRUE(job) << job.error().Describe();
    std::vector<std::vector<uint8_t>> files;
    for (const std::string* bytes : {&workspace.firmware, &workspace.bank1, &workspace.bank2})
        files.emplace_back(bytes->begin(), bytes->end());

    Device_Model device{Device_Config{}};
    In_Process_Link link(device, *job);
    const std::chrono::steady_clock::time_point start = link.now;
    Recorded_Events events;
    const std::atomic<bool> cancel{false};
    const Transfer_Timing timing; // 200 ms before the first round trip, up to 10 tries
    const Update_Result result = Run_Update(*job, files, link, timing, test::English(), events,
                                            cancel, 0x5E55, [&link] { return link.now; });

    // All three areas must hold the workspace's files, byte for byte.
    ASSERT_EQ(result.outcome, Update_Outcome::Done) << result.message << "\n" << events.log;
    EXPECT_EQ(Area_Text(device, update::Area_Id::Firmware), workspace.firmware);
    EXPECT_EQ(Area_Text(device, update::Area_Id::Bank1), workspace.bank1);
    EXPECT_EQ(Area_Text(device, update::Area_Id::Bank2), workspace.bank2);
    // The lost answer cost one time-out, on the clock of the link only.
    EXPECT_EQ(link.now - start, std::chrono::milliseconds(200));
    // The one dropped answer caused the one resend.
    EXPECT_EQ(result.retransmissions, 1u);
}

} // namespace
} // namespace zr9
