// Every way an update can fail, each with the words the user reads, and the updater against a
// hostile device: the simulated ZR9 behind a scripted link that loses, damages, delays or
// rewrites its answers. The link's clock moves only when the updater waits, so the real bounds
// (10 s for the boot loader, 2 s time-outs) cost no time.
#include "common/crc32.h"
#include "common/project_files.h"
#include "image/image_builder.h"
#include "support/scripted_link.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/protocol/exchange.h"
#include "update/protocol/updater_texts.h"
#include "update/update_job.h"
#include "update/updater/job_reader.h"
#include "update/updater/run_update.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace zr9 {
namespace {

using namespace update;
using test::Fate;
using test::Scripted_Link;
using Sent = Scripted_Link::Sent;
using std::chrono::milliseconds;

// An unloaded text table, used as the English source of words for both the job reader and the
// updater.
const Text_Table English;

// Collects each log line followed by a newline, and ignores progress.
struct Logged : Update_Events {
    void Log(const std::string& line) override { log += line + "\n"; }
    void Progress(const Update_Progress&) override {}
    std::string log;
};

// Byte i is i * 13 + seed, kept to its low 8 bits. With seed 1 this gives 1, 14, 27, and so on.
// The same arguments always give the same bytes, so a preloaded firmware can be compared with the
// job's firmware.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + seed);
    return bytes;
}

// Built once, on the first call, from the Demo_Truck example. A build failure is reported as a
// test failure, and an empty image is returned so that later comparisons fail instead of crashing.
const Config_Image& Example_Image() {
    static const Config_Image image = [] {
        Result<Config_Image> built = Build_Image(
            Project_Files::In_Folder(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck"));
        EXPECT_TRUE(built) << built.error().Describe();
        return built ? std::move(built).value() : Config_Image{};
    }();
    return image;
}

// The job the update window writes, read as the updater reads it, with the bytes of its files.
struct Job_And_Files {
    Update_Job job;
    // One byte vector per operation of the job, in the same order.
    std::vector<std::vector<uint8_t>> files;
};

// Builds the document the update window writes, then parses it as the updater does. The lambda
// answers 1 for any path it is asked about, whatever is on disk. Bank files get the example
// image's banks. Any other file gets Pattern(5000, 1), the same bytes Preload_Firmware uses below.
Job_And_Files Window_Job(int option) {
    const std::string document =
        Build_Job_Document("MASTER", "PROJECTS/Demo_Truck", "127.0.0.1", option, false);
    Result<Update_Job> job = Parse_Update_Job(
        document, "Ethernet_Update.xml",
        [](const std::filesystem::path&) { return std::optional<uintmax_t>(1); }, English);
    EXPECT_TRUE(job) << job.error().Describe();
    Job_And_Files result{std::move(job).value(), {}};
    for (const Job_Operation& operation : result.job.operations) {
        const std::string name = operation.file.filename().string();
        if (name == Bank1_File_Name)
            result.files.push_back(Example_Image().bank1);
        else if (name == Bank2_File_Name)
            result.files.push_back(Example_Image().bank2);
        else
            result.files.push_back(Pattern(5000, 1));
    }
    return result;
}

// One run of the updater against the simulated device behind the scripted link.
struct Scripted_Run {
    Device_Config config;
    bool firmware_installed = false;
    std::function<Fate(const Sent&)> script;
    // Configuration alone unless a case changes it. Cases change this and `config` before calling
    // Go.
    int option = Update_Configuration;
    const Text_Source* texts = &English;
    // Set by a script while the run is in progress to make the updater cancel.
    std::atomic<bool> cancel{false};

    Update_Result result;
    std::string log;
    std::unique_ptr<Device_Model> device;
    // Measured on the link's clock, which moves only when the updater waits.
    milliseconds took{0}; // on the link's clock

    // Each call builds a fresh device, with a fixed session seed so that runs repeat. It puts the
    // device behind a scripted link and runs the updater. The updater reads the time through the
    // lambda returning link.now, so every wait advances the link's clock instead of real time.
    Scripted_Run& Go() {
        config.session_seed = 7;
        device = std::make_unique<Device_Model>(config);
        if (firmware_installed) {
            // The preloaded firmware has the same bytes as the job's firmware file.
            EXPECT_TRUE(device->Preload_Firmware(Pattern(5000, 1)));
        }
        Job_And_Files job = Window_Job(option);
        Scripted_Link link(*device, job.job);
        link.script = script;
        link.record_sends = false;
        Logged events;
        // Taken from the link's clock so that `took` counts only the time the link moved.
        const auto start = link.now;
        result = Run_Update(job.job, job.files, link, Transfer_Timing{}, *texts, events, cancel,
                            0x5E55, [&link] { return link.now; });
        took = std::chrono::duration_cast<milliseconds>(link.now - start);
        log = events.log;
        return *this;
    }
};

// Rewrites every answer to requests of `type`.
std::function<Fate(const Sent&)> Rewrite(Message_Type type, std::function<void(Message&)> change) {
    // Requests of any other type get the default fate and pass unchanged.
    return [type, change](const Sent& sent) {
        return sent.message.type == type ? Fate::Rewritten(change) : Fate{};
    };
}

// Someone else tries `guesses` wrong protection codes just before the updater's first request.
std::function<Fate(const Sent&)> Guessed_Before(Scripted_Run& run, int guesses) {
    // The mutable `done` makes the guesses happen only on the updater's first send. Each guess is
    // an Open_Session from another address, at Loopback_Address + 9 port 3000, with sequences 1 to
    // `guesses`. For three guesses the codes are 0x5E7, 0x5E8 and 0x5E9.
    return [&run, guesses, done = false](const Sent& sent) mutable {
        for (int i = 0; !done && i < guesses; ++i) {
            Message open;
            open.type = Message_Type::Open_Session;
            open.session = 0x6E55;
            open.sequence = static_cast<uint32_t>(i + 1);
            open.payload = Encode_Payload(Unlock{0x07800, 0x5E6 + 1 + static_cast<uint32_t>(i)});
            // Handled directly by the device at the request's own time, so the guesses arrive just
            // before the updater's request does.
            run.device->Handle(Device_Model::Port_Role::Boot, {Loopback_Address + 9, 3000},
                               Encode(open), sent.at);
        }
        done = true;
        return Fate{};
    };
}

// Each case changes a fresh run. The expected words must stand at the very start of the result
// message, and the run must end within 5 minutes on the link's clock.
TEST(UpdaterFailures, EachFailureEndsTheRunWithWordsThatSayWhatHappened) {
    const Bytes bank2 = Example_Image().bank2;
    const struct {
        const char* name;
        std::function<void(Scripted_Run&)> set_up;
        std::string message; // what the user reads, from its start
    } cases[] = {
        {"a protocol version the device refuses",
         [](Scripted_Run& run) {
             // Every answer is rewritten as a refusal of version 1, with no payload.
             run.script = [](const Sent&) {
                 return Fate::Rewritten([](Message& answer) {
                     answer.version = 1;
                     answer.status = Status_Code::Unsupported_Version;
                     answer.payload.clear();
                 });
             };
         },
         "the device at 127.0.0.1 speaks version 1 of the update protocol; this updater speaks "
         "version 2. Its boot loader is older than the protection of writes by the job's code: "
         "update it with the updater that came with it, then use this one"},
        {"a boot loader that never comes back",
         [](Scripted_Run& run) {
             // The device starts in its application and needs an hour to restart, far beyond the
             // 10 s the boot loader is given.
             run.firmware_installed = true;
             run.config.start_in_application = true;
             run.config.restart_time = std::chrono::hours(1);
         },
         "The device at 127.0.0.1 did not come back in its boot loader within 10.0 s after its "
         "application accepted the go-to-boot request."},
        {"no firmware when the application is started", [](Scripted_Run&) {},
         "The device holds no valid firmware, so its application cannot start: write the firmware "
         "first (update option \"Firmware\")."},
        {"a commit that reports missing blocks, every time",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             run.script = Rewrite(Message_Type::Commit, [](Message& answer) {
                 // Keeps the write id from the device's own answer so that the updater takes the
                 // answer as its own. Only the status and the block number are changed.
                 const Write_Ref ref = Decode_Write_Ref(answer.payload).value_or(Write_Ref{});
                 answer.status = Status_Code::Missing_Blocks;
                 answer.payload = Encode_Payload(Write_Ref{ref.write_id, 1});
             });
         },
         "Operation 1 failed: the device misses block 1 at the commit, 4 times."},
        {"a commit that reports a CRC mismatch, every time",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             // The expected message stops before the file's CRC, so only the device's false value
             // is checked.
             run.script = Rewrite(Message_Type::Commit, [](Message& answer) {
                 const Write_Ref ref = Decode_Write_Ref(answer.payload).value_or(Write_Ref{});
                 answer.status = Status_Code::Crc_Mismatch;
                 answer.payload = Encode_Payload(Write_Ref{ref.write_id, 0x0BADC0DE});
             });
         },
         "Operation 1 failed: the device's CRC-32 of the written bytes is 0x0BADC0DE, the "
         "file's "},
        {"restarts used up",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             // Every block is answered as if the device had no session.
             run.script = Rewrite(Message_Type::Write_Block, [](Message& answer) {
                 answer.status = Status_Code::No_Session;
                 answer.payload.clear();
             });
         },
         "Operation 1 failed: the device has no session with this updater (it restarted), 4 "
         "times."},
        {"a stranger refused: the job's code does not open this device",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             // A device code that differs from the job's, so every code the job holds is refused.
             run.config.protection_code = 0x1234;
         },
         "The device at 127.0.0.1 refused every protection code of the job (<Protections>, for "
         "the protected area 0x07800): it writes, erases, reads and restarts only for an updater "
         "that knows its code. Nothing was written."},
        {"another updater opens a session in the middle of the write",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             // Fires once the updater's block sequence passes 5, and only for a block of the
             // device's current session. After the intruder's session opens, the updater's session
             // no longer matches, so the intruder opens only once.
             run.script = [&run](const Sent& sent) {
                 if (sent.message.type == Message_Type::Write_Block &&
                     run.device->session().has_value() && sent.message.sequence > 5) {
                     Message open;
                     open.type = Message_Type::Open_Session;
                     open.sequence = 1;
                     open.payload = Encode_Payload(Unlock{0x07800, 0x5E6});
                     if (sent.message.session == run.device->session())
                         run.device->Handle(Device_Model::Port_Role::Boot,
                                            {Loopback_Address + 1, 2000}, Encode(open), sent.at);
                 }
                 return Fate{};
             };
         },
         "The device at 127.0.0.1 refused the blocks of the file: it no longer takes this "
         "updater's requests, because another updater opened a session with it since. An area "
         "whose write was begun stays marked invalid."},
        {"someone's wrong codes hold back sessions longer than the updater waits",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             // The hold of 10 min exceeds the updater's 2 min wait, so the updater gives up
             // instead of waiting.
             run.config.first_hold = std::chrono::minutes(10);
             run.script = Guessed_Before(run, 3);
         },
         "The device at 127.0.0.1 takes no session for another 10 min 00 s after wrong "
         "protection codes, longer than the updater waits (2 min 00 s). Someone on the network "
         "may be trying codes on it: find out who, then start the update again."},
        {"a device that says \"try later\" without end, each time at once",
         [](Scripted_Run& run) {
             run.firmware_installed = true;
             // Each hold is zero, so the updater retries at once. The expected words stop at "0."
             // because the rest of the duration's wording follows.
             run.script = Rewrite(Message_Type::Open_Session, [](Message& answer) {
                 answer.status = Status_Code::Try_Later;
                 answer.payload = Encode_Payload(Session_Hold{0});
             });
         },
         "The device at 127.0.0.1 takes no session for another 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted_Run run;
        c.set_up(run);
        run.Go();
        EXPECT_EQ(run.result.outcome, Update_Outcome::Failed) << run.log;
        EXPECT_EQ(run.result.message.find(c.message), 0u) << run.result.message;
        EXPECT_LT(run.took, std::chrono::minutes(5)) << "on the link's clock";
    }
}

// Someone else's wrong codes made the device hold back sessions for a while: the updater says
// so, waits it out on the device's word, and writes.
TEST(UpdaterFailures, AfterSomeoneElsesWrongCodesTheUpdaterWaitsAndThenWrites) {
    // A 30 s hold fits within the updater's wait. The run must log the hold, spend at least 30 s
    // on the link's clock, and still write bank 2.
    Scripted_Run run;
    run.firmware_installed = true;
    run.config.first_hold = std::chrono::seconds(30);
    run.script = Guessed_Before(run, 3);
    run.Go();
    EXPECT_EQ(run.result.outcome, Update_Outcome::Done) << run.result.message << "\n" << run.log;
    EXPECT_NE(run.log.find("The device at 127.0.0.1 takes no session for 30.0 s after wrong "
                           "protection codes; the updater waits and tries again."),
              std::string::npos)
        << run.log;
    EXPECT_GE(run.took, std::chrono::seconds(30)) << "on the link's clock";
    EXPECT_TRUE(run.device->Area(Area_Id::Bank2).valid);
    EXPECT_EQ(run.device->Area(Area_Id::Bank2).data, Example_Image().bank2);
}

TEST(UpdaterFailures, ACancelWhileTheDeviceHoldsBackSessionsEndsTheWaitAtOnce) {
    Scripted_Run run;
    run.firmware_installed = true;
    run.config.first_hold = std::chrono::seconds(60);
    const auto guess = Guessed_Before(run, 3);
    // Sets the cancel flag at the updater's first Open_Session, then lets the guesses start the
    // hold. Ending in under 1 s shows that the 60 s hold was not waited out.
    run.script = [&](const Sent& sent) {
        if (sent.message.type == Message_Type::Open_Session)
            run.cancel = true;
        return guess(sent);
    };
    run.Go();
    EXPECT_EQ(run.result.outcome, Update_Outcome::Cancelled) << run.result.message;
    EXPECT_LT(run.took, std::chrono::seconds(1)) << "on the link's clock";
}

TEST(UpdaterFailures, AStrangerRefusedChangesNothingOnTheDevice) {
    // With firmware and configuration asked for, a refused code must leave the preloaded firmware
    // valid and unchanged. The device must count at least one refusal.
    Scripted_Run run;
    run.firmware_installed = true;
    run.config.protection_code = 0x1234;
    run.option = Update_Firmware_And_Configuration;
    run.Go();
    EXPECT_EQ(run.result.outcome, Update_Outcome::Failed);
    EXPECT_TRUE(run.device->Area(Area_Id::Firmware).valid);
    EXPECT_EQ(run.device->Area(Area_Id::Firmware).data, Pattern(5000, 1));
    EXPECT_GE(run.device->refused(), 1u);
}

TEST(UpdaterFailures, AFirmwareFileThatCannotBeReadStopsTheUpdateBeforeAnythingIsSent) {
    test::Temp_Folder folder;
    Job_And_Files job = Window_Job(Update_Firmware);
    // Points the firmware operation at a file that was never written in the temporary folder.
    job.job.operations[0].file = folder / "MASTER" / "missing.sim";
    Device_Model device(Device_Config{});
    Scripted_Link link(device, job.job);
    Logged events;
    const std::atomic<bool> cancel{false};
    // This overload is not given the bytes of the files, so the updater reads the firmware file
    // itself and fails before sending.
    const Update_Result result =
        Run_Update(job.job, link, Transfer_Timing{}, English, events, cancel);
    EXPECT_EQ(result.outcome, Update_Outcome::Failed);
    EXPECT_NE(result.message.find("missing.sim"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Nothing was written."), std::string::npos) << result.message;
    EXPECT_TRUE(link.sent.empty());
}

// A firmware image is read from its file as its blocks go out, after one pass for its CRC-32.
// A file that changes or is cut short in between ends the update with the file's name, and the
// device keeps no part of the write.
TEST(UpdaterFailures, AFirmwareFileThatChangesWhileItIsSentEndsTheUpdateSayingSo) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        std::string message;
    } cases[] = {
        {"changed",
         [](const std::filesystem::path& file) {
             // Overwrites two bytes at offset 150000 of the 200000-byte file, after the CRC pass
             // has read it.
             std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
             out.seekp(150000);
             out.put('\x5A').put('\x5A');
         },
         "SimZR9.sim changed on disk while it was being written; the device keeps none of it."},
        {"cut short",
         [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 100000); },
         "cannot be read to its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Temp_Folder folder;
        const std::filesystem::path firmware = folder / "SimZR9.sim";
        const Bytes image = Pattern(200000, 3);
        {
            // The scope closes the stream, so the whole image is on disk before the job points at
            // it.
            std::ofstream out(firmware, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<std::streamsize>(image.size()));
        }
        Job_And_Files job = Window_Job(Update_Firmware);
        job.job.operations[0].file = firmware;
        Device_Model device(Device_Config{});
        Scripted_Link link(device, job.job);
        // Makes the change happen only once, at the first block sent.
        bool changed = false;
        link.script = [&](const Sent& sent) {
            if (sent.message.type == Message_Type::Write_Block && !changed) {
                changed = true;
                c.change(firmware);
            }
            return Fate{};
        };
        Logged events;
        const std::atomic<bool> cancel{false};
        const Update_Result result =
            Run_Update(job.job, link, Transfer_Timing{}, English, events, cancel);
        EXPECT_EQ(result.outcome, Update_Outcome::Failed) << events.log;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("SimZR9.sim"), std::string::npos) << result.message;
        // The device must not keep the write as valid, and the updater must have sent at least one
        // Abort.
        EXPECT_FALSE(device.Area(Area_Id::Firmware).valid);
        EXPECT_GT(link.Sends_Of(Message_Type::Abort), 0u) << "the write was abandoned";
    }
}

// A device whose every answer is damaged in one way: the updater gives up within its bounds
// and never says done.
TEST(UpdaterFailures, AHostileDeviceNeverMakesTheUpdaterHangOrSucceed) {
    // Each script damages every answer in one way. The run must fail with the given words, end
    // within 5 minutes on the link's clock, and leave bank 2 invalid.
    const struct {
        const char* name;
        std::function<Fate(const Sent&)> script;
        std::string message;
    } cases[] = {
        {"truncated", [](const Sent&) { return Fate::Of(Fate::Truncate, 3); },
         "No answer from a device at 127.0.0.1 (UDP ports 2008 and 2007) after 6 tries"},
        {"oversized", [](const Sent&) { return Fate::Of(Fate::Extend, 7); },
         "No answer from a device at 127.0.0.1"},
        {"wrong CRC", [](const Sent&) { return Fate::Of(Fate::Corrupt, 25); },
         "No answer from a device at 127.0.0.1"},
        {"wrong sequence",
         [](const Sent&) { return Fate::Rewritten([](Message& answer) { ++answer.sequence; }); },
         "No answer from a device at 127.0.0.1"},
        {"another type",
         [](const Sent&) {
             return Fate::Rewritten([](Message& answer) { answer.type = Message_Type::Read; });
         },
         "No answer from a device at 127.0.0.1"},
        {"blocks never acknowledged",
         [](const Sent& sent) {
             return sent.message.type == Message_Type::Write_Block ? Fate::Of(Fate::Lose_Answer)
                                                                   : Fate{};
         },
         "no answer from the device at 127.0.0.1 to the blocks of the file after 10 tries"},
        {"blocks acknowledged as others",
         Rewrite(Message_Type::Write_Block,
                 [](Message& answer) {
                     // Acknowledges block 99 instead of the one sent.
                     answer.payload = Encode_Payload(Block_Ack{answer.sequence, 99});
                 }),
         "the blocks of the file: the device acknowledges other blocks than were sent"},
        {"an identity of garbage",
         Rewrite(Message_Type::Hello, [](Message& answer) { answer.payload.resize(10, 0xEE); }),
         "the first contact: the device at 127.0.0.1 answers with an identity too short to read"},
        {"a session granted without an id",
         Rewrite(Message_Type::Open_Session, [](Message& answer) { answer.payload.clear(); }),
         "the opening of the session: the device grants a session without an id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted_Run run;
        run.firmware_installed = true;
        run.script = c.script;
        run.Go();
        EXPECT_EQ(run.result.outcome, Update_Outcome::Failed) << run.log;
        EXPECT_EQ(run.result.message.find(c.message), 0u) << run.result.message;
        EXPECT_LT(run.took, std::chrono::minutes(5)) << "on the link's clock";
        EXPECT_FALSE(run.device->Area(Area_Id::Bank2).valid);
    }
}

// Random damage of every kind, answers made up with refusals among them: every run ends within
// its bounds, and a run reported done left every file in its area, valid.
TEST(UpdaterFailures, RandomDamageNeverEndsInAFalseSuccess) {
    // Counts the runs reported done, so that the success path is known to have been checked at
    // least once.
    int done = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        size_t sends = 0;
        Scripted_Run run;
        // The seed varies the setup. Even seeds preload the firmware. Multiples of 4 start in the
        // application. The seed modulo 3 picks the option.
        run.firmware_installed = seed % 2 == 0;
        run.config.start_in_application = seed % 4 == 0;
        run.option = static_cast<int>(seed % 3);
        // After 50000 sends, every request is lost, so a run that never ends on its own still runs
        // out of tries. Otherwise draws of 16 and above pass unharmed, which is 84 of 100. Draws 0
        // to 15 pick a kind by their value modulo 8, so each kind comes up twice, or 2%. For
        // example, a draw of 13 gives 13 % 8 = 5, a late answer.
        run.script = [&](const Sent&) -> Fate {
            if (++sends > 50000)
                return Fate::Of(Fate::Lose_Request); // a run this long hangs: silence ends it
            const uint32_t draw = random() % 100;
            if (draw >= 16)
                return Fate{};
            switch (draw % 8) {
            case 0:
                return Fate::Of(Fate::Lose_Request);
            case 1:
                return Fate::Of(Fate::Lose_Answer);
            case 2:
                return Fate::Of(Fate::Corrupt, random());
            case 3:
                return Fate::Of(Fate::Truncate, 1 + random() % 30);
            case 4:
                return Fate::Of(Fate::Extend, 1 + random() % 30);
            case 5:
                // Delays an answer by up to 2999 ms on the link's clock.
                return Fate::Late(milliseconds(random() % 3000));
            case 6:
                return Fate::Rewritten(
                    [shift = random() % 3 + 1](Message& answer) { answer.sequence += shift; });
            default:
                return Fate::Rewritten(
                    [status = 1 + random() % 13, size = random() % 40](Message& answer) {
                        answer.status = static_cast<Status_Code>(status);
                        answer.payload.resize(size, 0xA5);
                    });
            }
        };
        run.Go();
        // A count above 50000 means the run needed the forced silence to end.
        EXPECT_LE(sends, 50000u) << "the run did not end by itself";
        EXPECT_LT(run.took, std::chrono::hours(1)) << "on the link's clock";
        EXPECT_FALSE(run.result.message.empty());
        if (run.result.outcome != Update_Outcome::Done)
            continue;
        ++done;
        // Rebuilt to get the expected bytes. Each operation's area is found from its file name,
        // and any file that is not a bank counts as firmware.
        const Job_And_Files job = Window_Job(run.option);
        for (size_t i = 0; i < job.job.operations.size(); ++i) {
            const std::string name = job.job.operations[i].file.filename().string();
            const Area_Id id = name == Bank1_File_Name   ? Area_Id::Bank1
                               : name == Bank2_File_Name ? Area_Id::Bank2
                                                         : Area_Id::Firmware;
            EXPECT_TRUE(run.device->Area(id).valid) << name;
            EXPECT_EQ(run.device->Area(id).data, job.files[i]) << name;
        }
    }
    EXPECT_GT(done, 0) << "no run got through: the damage is too dense to test success";
}

// The fixed words of a text up to its first value: what any line made from it starts with.
std::string Lead_Of(const std::string& text) {
    // Everything before the first '%'. A text without '%' is returned whole, and one that starts
    // with '%' gives an empty lead.
    return text.substr(0, text.find('%'));
}

TEST(UpdaterFailures, InGermanTheLogAndTheFailureSpeakGerman) {
    Text_Table german;
    const Status loaded =
        german.Load_Lng_File(std::filesystem::path(ZR9_LANGUAGE_DIR) / "Deutsch.lng");
    ASSERT_TRUE(loaded) << loaded.error().Describe();
    using namespace updater_text;

    // The run must succeed in German. The final message must start with the German lead of
    // Complete_Many, and the log must hold the German leads of four of its lines.
    Scripted_Run done;
    done.texts = &german;
    done.firmware_installed = true;
    done.option = Update_Firmware_And_Configuration;
    done.Go();
    ASSERT_EQ(done.result.outcome, Update_Outcome::Done) << done.log;
    EXPECT_EQ(done.result.message.find(Lead_Of(german.Get_Text(Complete_Many))), 0u)
        << done.result.message;
    for (int line : {Operation_Start, Session_Opened, Written, Started_Checksum_Ok})
        EXPECT_NE(done.log.find(Lead_Of(german.Get_Text(line))), std::string::npos)
            << german.Get_Text(line) << "\n"
            << done.log;
    // No line of the log is left in English.
    for (int n = 0; n < Text_Count; ++n) {
        // Only the ids in these two ranges count as the updater's texts. Leads shorter than 10
        // characters are skipped, because an empty lead is found in any log and short ones can
        // match German lines by chance.
        const bool updater =
            (n >= Title && n <= Block_Missing) || (n >= Commit_Crc && n <= Operation_Prefix);
        const std::string english = Lead_Of(std::string(Default_Text(n)));
        if (updater && english.size() >= 10) {
            EXPECT_EQ(done.log.find(english), std::string::npos) << english << "\n" << done.log;
        }
    }

    Scripted_Run refused;
    refused.texts = &german;
    refused.firmware_installed = true;
    refused.config.protection_code = 0x1234;
    refused.Go();
    EXPECT_EQ(refused.result.outcome, Update_Outcome::Failed);
    // The refusal must equal the German wording exactly, and must differ from the English one so
    // that the comparison proves a translation.
    EXPECT_EQ(refused.result.message, Worded(german, Every_Code_Refused, {"127.0.0.1", "0x07800"}));
    EXPECT_NE(refused.result.message,
              Worded(English, Every_Code_Refused, {"127.0.0.1", "0x07800"}));
}

} // namespace
} // namespace zr9
