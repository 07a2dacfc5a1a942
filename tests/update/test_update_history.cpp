// The history through whole updates against the simulator in this process, on 127.0.0.1: each
// successful update keeps its banks, the project files and the address, with the clock the test
// gives; zr9cfg lists the entries, compares the configuration with one and brings one back.
#include "cli/zr9cfg_commands.h"
#include "common/crc32.h"
#include "common/utf8_path.h"
#include "history/update_history.h"
#include "sim_thread.h"
#include "update/updater/keep_history.h"
#include "update_test_support.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Update_Workspace;
using ::testing::HasSubstr;

struct Cli_Run {
    int exit_code;
    std::string out, err;
};

Cli_Run Zr9cfg(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = Run_Zr9cfg(args, out, err);
    return {code, out.str(), err.str()};
}

class Quiet_Events : public Update_Events {
public:
    void Log(const std::string& line) override { log += line + "\n"; }
    void Progress(const Update_Progress&) override {}
    std::string log;
};

std::string Crc_Text(const std::string& bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X",
                  static_cast<unsigned>(
                      Crc32({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})));
    return text;
}

// One update of the workspace's banks into the simulator, as Ethernet_Update runs it, and the
// history it keeps at `now`.
std::optional<Result<History_Entry>> Update_And_Keep(const Update_Workspace& workspace,
                                                     test::Sim_Thread& sim,
                                                     std::chrono::system_clock::time_point now,
                                                     std::string& log) {
    const fs::path job_file =
        workspace.Write_Job(Update_Configuration, true,
                            {sim.boot_port(), sim.secondary_port(), sim.application_port()});
    Result<Update_Job> job = Read_Update_Job(job_file, test::English());
    EXPECT_TRUE(job) << job.error().Describe();
    if (!job)
        return std::nullopt;
    EXPECT_EQ(job->project_folder, fs::absolute(workspace.project));
    Quiet_Events events;
    std::atomic<bool> cancel{false};
    const Update_Result result =
        Run_Update_Over_Udp(*job, test::Fast_Timing(), {}, test::English(), events, cancel);
    EXPECT_EQ(result.outcome, Update_Outcome::Done) << events.log << sim.log();
    auto kept = Keep_Update_History(*job, result, test::English(), events, [now] { return now; });
    log = events.log;
    return kept;
}

void Set_Port(const Update_Workspace& workspace, const std::string& port) {
    const fs::path file = workspace.project / "ParGen.xml";
    std::string text = test::Temp_Folder::Read(file);
    Update_Workspace::Replace(text, "<OPC_UA_Server_Port>4840<",
                              "<OPC_UA_Server_Port>" + port + "<");
    Write_File_Atomically(file, text);
}

TEST(Update_History, KeptByEachUpdateListedComparedAndRestored) {
    Update_Workspace workspace;
    const std::string project = Utf8_From_Path(workspace.project);
    const std::string example_settings = test::Temp_Folder::Read(workspace.project / "ParGen.xml");
    Sim_Options options;
    options.firmware = workspace.master / "SimZR9.sim"; // the configuration needs one to run
    test::Sim_Thread sim(options);
    ASSERT_TRUE(sim.started()) << sim.error();
    const auto first_time = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + 10h;

    // The example, written into the device.
    std::string log;
    auto first = Update_And_Keep(workspace, sim, first_time, log);
    ASSERT_TRUE(first && *first) << log;
    EXPECT_EQ((*first)->name, "2026-12-13_10-00-00Z");
    EXPECT_THAT(log, HasSubstr("Kept in the configuration's history as 2026-12-13_10-00-00Z."));
    const std::string first_bank1 = workspace.bank1, first_bank2 = workspace.bank2;

    // Another port, built and written an hour later.
    Set_Port(workspace, "4841");
    Result<Config_Image> rebuilt = Build_Image(Project_Files::In_Folder(workspace.project));
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(Write_Bank_Files(workspace.project, *rebuilt));
    const std::string second_bank2(rebuilt->bank2.begin(), rebuilt->bank2.end());
    auto second = Update_And_Keep(workspace, sim, first_time + 1h, log);
    ASSERT_TRUE(second && *second) << log;
    sim.Stop();
    // The device holds what the last entry keeps.
    EXPECT_TRUE(test::Text_Of(sim.device().Area(update::Area_Id::Bank2).data) == second_bank2);

    const Cli_Run history = Zr9cfg({"history", project});
    ASSERT_EQ(history.exit_code, 0) << history.err;
    EXPECT_EQ(history.out, "2026-12-13_10-00-00Z  127.0.0.1  bank1.bin " + Crc_Text(first_bank1) +
                               "  bank2.bin " + Crc_Text(first_bank2) + "\n" +
                               "2026-12-13_11-00-00Z  127.0.0.1  bank1.bin " +
                               Crc_Text(first_bank1) + "  bank2.bin " + Crc_Text(second_bank2) +
                               "\n");

    // What writing the configuration would change in a device that holds the first image.
    const fs::path kept = History_Folder(workspace.project) / "2026-12-13_10-00-00Z";
    const Cli_Run diff = Zr9cfg(
        {"diff", project, Utf8_From_Path(kept / "bank1.bin"), Utf8_From_Path(kept / "bank2.bin")});
    EXPECT_EQ(diff.exit_code, 1) << diff.err;
    EXPECT_EQ(diff.out, "bank2.bin, Port: 4840 becomes 4841\n");
    // The kept project files are a configuration folder of their own.
    const Cli_Run folders = Zr9cfg({"diff", Utf8_From_Path(kept), project});
    EXPECT_EQ(folders.exit_code, 1) << folders.err;
    EXPECT_EQ(folders.out, "ParGen.xml, OPC_UA_Server_Port: \"4840\" becomes \"4841\"\n");

    // The first configuration back, and the restore undone.
    const Cli_Run restore = Zr9cfg({"restore", project, "2026-12-13_10-00-00Z"});
    ASSERT_EQ(restore.exit_code, 0) << restore.err;
    EXPECT_THAT(restore.out, HasSubstr("Restored ParGen.xml, OPC_UA_Server.xml, "
                                       "J1939_Rec_Frames.xml, J1939_Send_Frames.xml from "
                                       "2026-12-13_10-00-00Z."));
    EXPECT_EQ(test::Temp_Folder::Read(workspace.project / "ParGen.xml"), example_settings);
    // zr9cfg keeps the files it replaced with the system's clock: that entry is found by its
    // words, wherever its time sorts it.
    const Cli_Run listed = Zr9cfg({"history", project});
    std::istringstream lines(listed.out);
    std::string line, kept_before;
    int count = 0;
    for (; std::getline(lines, line); ++count)
        if (line.find("  before restoring 2026-12-13_10-00-00Z") != std::string::npos)
            kept_before = line;
    ASSERT_EQ(count, 3) << listed.out;
    ASSERT_FALSE(kept_before.empty()) << listed.out;
    const std::string undo = kept_before.substr(0, kept_before.find(' '));
    EXPECT_THAT(restore.out, HasSubstr("zr9cfg restore " + project + " " + undo + " undoes this"));
    EXPECT_EQ(Zr9cfg({"restore", project, undo}).exit_code, 0);
    EXPECT_THAT(test::Temp_Folder::Read(workspace.project / "ParGen.xml"),
                HasSubstr("<OPC_UA_Server_Port>4841<"));
    // The configuration is again the one the second update wrote.
    EXPECT_EQ(Zr9cfg({"diff", Utf8_From_Path((*second)->folder), project}).exit_code, 0);
}

TEST(Update_History, NothingIsKeptWithoutAConfigurationOrAfterAFailure) {
    Update_Workspace workspace;
    Sim_Options options;
    test::Sim_Thread sim(options);
    ASSERT_TRUE(sim.started()) << sim.error();
    const test::Sim_Ports ports{sim.boot_port(), sim.secondary_port(), sim.application_port()};
    Quiet_Events events;
    std::atomic<bool> cancel{false};
    const auto now = [] { return std::chrono::system_clock::time_point{}; };

    // The firmware alone: the job names no configuration.
    Result<Update_Job> firmware =
        Read_Update_Job(workspace.Write_Job(Update_Firmware, false, ports), test::English());
    ASSERT_TRUE(firmware);
    EXPECT_TRUE(firmware->project_folder.empty());
    const Update_Result done =
        Run_Update_Over_Udp(*firmware, test::Fast_Timing(), {}, test::English(), events, cancel);
    EXPECT_EQ(done.outcome, Update_Outcome::Done) << events.log;
    EXPECT_FALSE(Keep_Update_History(*firmware, done, test::English(), events, now));

    // A failed update keeps nothing.
    Result<Update_Job> banks =
        Read_Update_Job(workspace.Write_Job(Update_Configuration, false, ports), test::English());
    ASSERT_TRUE(banks);
    Update_Result failed;
    failed.outcome = Update_Outcome::Failed;
    failed.bank1 = workspace.bank1;
    failed.bank2 = workspace.bank2;
    EXPECT_FALSE(Keep_Update_History(*banks, failed, test::English(), events, now));
    sim.Stop();
    EXPECT_FALSE(fs::exists(History_Folder(workspace.project)));
}

} // namespace
} // namespace zr9
