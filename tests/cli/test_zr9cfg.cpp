// zr9cfg as a user runs it: in process through Run_Zr9cfg, and once as the real program.
#include "cli/zr9cfg_commands.h"
#include "temp_folder.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace zr9::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Run_Result {
    int exit_code;
    std::string out;
    std::string err;
};

Run_Result Zr9cfg(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = Run_Zr9cfg(args, out, err);
    return {code, out.str(), err.str()};
}

std::string Bank(const Temp_Folder& project, const char* name) {
    return Temp_Folder::Read(project / "bin" / name);
}

void Copy_Example(const Temp_Folder& project) {
    std::filesystem::copy(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", project.path(),
                          std::filesystem::copy_options::recursive);
}

TEST(Zr9cfg_Build, BuildsTheExampleAndSummarisesIt) {
    Temp_Folder project;
    Copy_Example(project);
    Run_Result run = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("6 variables, 4 receive frames (44 data bytes), 2 transmit "
                                   "frames (16 data bytes); bank1 2048 bytes, bank2 32971 bytes"));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    EXPECT_EQ(Bank(project, "bank1.bin").size(), 2048u);
    EXPECT_EQ(Bank(project, "bank2.bin").size(), 32971u);
}

TEST(Zr9cfg_Build, EmptyFolderGivesTheResetImage) {
    Temp_Folder project;
    Run_Result run = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_THAT(run.out, HasSubstr("checksum 3674 (0x00000E5A)"));
    EXPECT_EQ(Bank(project, "bank2.bin").size(), 32785u);
}

TEST(Zr9cfg_Build, AnErrorKeepsTheEarlierBanks) {
    Temp_Folder project;
    Copy_Example(project);
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    const std::string bank1 = Bank(project, "bank1.bin");
    const std::string bank2 = Bank(project, "bank2.bin");

    project.Write("OPC_UA_Server.xml", "<OPC_UA_Server>\n<OPC_UA_Server_Variables>\n");
    Run_Result run = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr((project / "OPC_UA_Server.xml").string() + ", line 2: "));
    EXPECT_EQ(Bank(project, "bank1.bin"), bank1);
    EXPECT_EQ(Bank(project, "bank2.bin"), bank2);
}

TEST(Zr9cfg_Build, AMissingFolderIsAnError) {
    Temp_Folder parent;
    Run_Result run = Zr9cfg({"build", (parent / "nowhere").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("no such configuration folder"));
    EXPECT_FALSE(std::filesystem::exists(parent / "nowhere"));
}

TEST(Zr9cfg_Dump, ShowsBothBanksOfABuild) {
    Temp_Folder project;
    Copy_Example(project);
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    Run_Result run = Zr9cfg(
        {"dump", (project / "bin/bank1.bin").string(), (project / "bin/bank2.bin").string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Server_IP             192.168.2.205"));
    EXPECT_THAT(run.out, HasSubstr("matches the byte sum"));
    EXPECT_THAT(run.out, HasSubstr("PGN 65280 (0xFF00), SA 39"));
    EXPECT_THAT(run.out, HasSubstr("name \"SpeedSetpoint\""));
}

TEST(Zr9cfg_Dump, BadFilesAreReportedAndTheOthersStillShown) {
    Temp_Folder project;
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    std::string bank1 = Bank(project, "bank1.bin");
    bank1[0x28] ^= 1;
    const auto tampered = project.Write("tampered.bin", bank1);
    const auto short_file = project.Write("short.bin", std::string(100, '\0'));

    Run_Result run =
        Zr9cfg({"dump", tampered.string(), short_file.string(),
                (project / "bin/bank2.bin").string(), (project / "missing.bin").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(tampered.string() + ": "));
    EXPECT_THAT(run.err, HasSubstr("checksum"));
    EXPECT_THAT(run.err, HasSubstr(short_file.string() + ": has 100 bytes"));
    EXPECT_THAT(run.err, HasSubstr("missing.bin"));
    EXPECT_THAT(run.out, HasSubstr("OPC UA block at 0x88000: 17 bytes"));
}

struct Usage_Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
};

TEST(Zr9cfg_Usage, WrongArgumentsGetAClearMessage) {
    const Usage_Case cases[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"build"}, 2, "build takes exactly one configuration folder"},
        {{"build", "a", "b"}, 2, "build takes exactly one configuration folder"},
        {{"dump"}, 2, "dump takes one or more bank files"},
    };
    for (const Usage_Case& c : cases) {
        Run_Result run = Zr9cfg(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_THAT(run.err, StartsWith(std::string("zr9cfg: ") + c.message));
        EXPECT_THAT(run.err, HasSubstr("Usage:"));
    }
    Run_Result help = Zr9cfg({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out, HasSubstr("zr9cfg build PROJECT_DIR"));
}

TEST(Zr9cfg_Program, ExitCodesAndStreamsOfTheRealProgram) {
    Temp_Folder project;
    project.Write("J1939_Send_Frames.xml", "<Transmit_J1939><row PGN=\"1\"</Transmit_J1939>");
    const std::string command = std::string(ZR9CFG_PATH) + " build " + project.path().string() +
                                " >" + (project / "out.txt").string() + " 2>" +
                                (project / "err.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1);
#ifndef _WIN32
    EXPECT_EQ(WEXITSTATUS(status), 1);
#endif
    EXPECT_EQ(Temp_Folder::Read(project / "out.txt"), "");
    EXPECT_THAT(Temp_Folder::Read(project / "err.txt"), HasSubstr("J1939_Send_Frames.xml, line 1"));
    EXPECT_FALSE(std::filesystem::exists(project / "bin/bank1.bin"));
}

} // namespace
} // namespace zr9::test
