// zr9cfg diff: one line per difference between two configuration folders or between a
// configuration and bank files; exit 0 the same, 1 different, 2 something cannot be read.
#include "cli/zr9cfg_commands.h"
#include "common/little_endian.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "image/memory_layout.h"
#include "run_program.h"
#include "temp_folder.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zr9::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Gives the exit code and each stream of one in-process run separately.
struct Run_Result {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs the command with string streams in place of stdout and stderr, and returns the exit code
// together with both captured streams.
Run_Result Zr9cfg(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = Run_Zr9cfg(args, out, err);
    return {code, out.str(), err.str()};
}

// Two copies of the example, A and B, and the banks A builds.
struct Two_Configurations {
    // Copies the example into both folders but builds only A, so only A has a bin folder with
    // bank1.bin and bank2.bin.
    Two_Configurations() {
        for (const Temp_Folder* folder : {&a, &b})
            fs::copy(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", folder->path(),
                     fs::copy_options::recursive);
        const Run_Result built = Zr9cfg({"build", a.path().string()});
        EXPECT_EQ(built.exit_code, 0) << built.err;
    }
    // Replaces the first match of from in B's copy of the file. ASSERT_NE ends Edit, and fails the
    // test, when the text is not found.
    void Edit(const char* file, const std::string& from, const std::string& to) const {
        std::string text = Temp_Folder::Read(b / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        b.Write(file, text);
    }
    std::string A() const { return a.path().string(); }
    std::string B() const { return b.path().string(); }
    // Gives the path of one of A's banks, for comparing a configuration against bank files.
    std::string Bank(const char* name) const { return (a / "bin" / name).string(); }

    Temp_Folder a, b;
};

// Each case gets a fresh pair of folders, so a change made for one case never reaches the next.
// Every expected line ends in a newline, and stderr must stay empty even when the folders differ.
TEST(Zr9cfg_Diff, ExactlyTheDifferencesOneLineEach) {
    const struct {
        const char* name;
        std::function<void(const Two_Configurations&)> change;
        // The arguments after "diff"; A and B stand for the folders, bank1 and bank2 for A's banks.
        std::vector<std::string> args;
        int exit_code;
        std::string out;
    } cases[] = {
        {"the same folders", {}, {"A", "B"}, 0, ""},
        {"an inserted row",
         [](const Two_Configurations& t) {
             t.Edit(J1939_Send_Frames_File_Name, "<Transmit_J1939>",
                    "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"65281\" SA=\"39\" "
                    "TP_NByte=\"8\" On_Request=\"N\" On_Data_Change=\"N\" On_Timer=\"Y\" "
                    "SendTimer=\"1000\" Mnemonic=\"status\"/>");
         },
         {"A", "B"},
         1,
         "J1939_Send_Frames.xml, row 1: inserted, Priority \"6\", Data Page \"0\", PGN \"65281\", "
         "Source Address \"39\", N Bytes \"8\", Request N, Data Change N, On Timer Y, Send Timer "
         "\"1000\", Mnemonic \"status\"\n"},
        {"a changed setting",
         [](const Two_Configurations& t) {
             t.Edit(ParGen_File_Name, "<J1939_Device_ID>0x27<", "<J1939_Device_ID>0x28<");
         },
         {"A", "B"},
         1,
         "ParGen.xml, J1939_Device_ID: \"0x27\" becomes \"0x28\"\n"},
        {"the configuration against its own banks", {}, {"A", "bank1", "bank2"}, 0, ""},
        {"a bank file differing in one frame",
         [](const Two_Configurations& t) {
             // Sets the first send-table entry's Send_Timer to 500 in a copy of A's bank2, written
             // into B. The line gives the bank's 500 before the configuration's 100.
             std::string bank2 = Temp_Folder::Read(t.Bank("bank2.bin"));
             Put_U32(reinterpret_cast<uint8_t*>(bank2.data()) + layout::Send_Table_Offset +
                         layout::frame::Send_Timer,
                     500);
             t.b.Write("bank2.bin", bank2);
         },
         {"A", "bank1", "B/bank2.bin"},
         1,
         "bank2.bin, send[0], Send_Timer: 500 ms becomes 100 ms\n"},
        {"bank 2 alone", {}, {"B", "bank2"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Two_Configurations t;
        if (c.change)
            c.change(t);
        // The placeholders become real paths; any other argument is passed through unchanged.
        std::vector<std::string> args = {"diff"};
        for (const std::string& arg : c.args)
            args.push_back(arg == "A"             ? t.A()
                           : arg == "B"           ? t.B()
                           : arg == "bank1"       ? t.Bank("bank1.bin")
                           : arg == "bank2"       ? t.Bank("bank2.bin")
                           : arg == "B/bank2.bin" ? (t.b / "bank2.bin").string()
                                                  : arg);
        const Run_Result run = Zr9cfg(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

// Anything that cannot be read or decoded exits with 2 and leaves stdout empty, so no partial
// difference lines are printed.
TEST(Zr9cfg_Diff, WhatCannotBeReadExitsTwo) {
    Two_Configurations t;
    t.b.Write("J1939_Rec_Frames.xml", "<Receive_J1939><row PGN=\"1\"></Receive_J1939>");
    // "too short for a bank" is 20 characters, hence the "has 20 bytes" expected below.
    t.b.Write("short.bin", "too short for a bank");
    std::string bad_bank1 = Temp_Folder::Read(t.Bank("bank1.bin"));
    bad_bank1[0x40] ^= 1; // the parameter block's checksum no longer matches
    t.b.Write("bad/bank1.bin", bad_bank1);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"a list that is not well-formed", {t.A(), t.B()}, "J1939_Rec_Frames.xml, line 1"},
        {"a missing folder", {(t.a / "none").string(), t.B()}, "no such configuration folder"},
        {"a missing bank file", {t.A(), (t.a / "none.bin").string()}, "none.bin"},
        {"a file that is no bank",
         {t.A(), (t.b / "short.bin").string()},
         "short.bin: has 20 bytes"},
        {"a bank the decoder refuses",
         {t.A(), (t.b / "bad" / "bank1.bin").string()},
         "the parameter block is not trusted"},
        {"two files of one bank",
         {t.A(), t.Bank("bank1.bin"), t.Bank("bank1.bin")},
         "is a second bank 1"},
        {"one argument", {t.A()}, "diff takes two configuration folders"},
        {"two folders and more", {t.A(), t.B(), t.Bank("bank1.bin")}, "not more"},
        {"--language without --workspace",
         {t.A(), t.B(), "--language", "Deutsch"},
         "--language and --workspace go together"},
    };
    // Each case adds its own arguments after "diff" and is traced by name, so a failure shows
    // which case it came from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run_Result run = Zr9cfg(args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_THAT(run.err, HasSubstr(c.err));
        EXPECT_EQ(run.out, "");
    }
}

// STR4020 is a format with three %s: the file and setting, then the old and new values in their
// quotes.
TEST(Zr9cfg_Diff, LinesFollowTheChosenLanguage) {
    Two_Configurations t;
    t.Edit(ParGen_File_Name, "<J1939_Device_ID>0x27<", "<J1939_Device_ID>0x28<");
    Temp_Folder workspace;
    workspace.Write("LANGUAGE/Deutsch.lng", "STR4020 = %s: %s wird %s\n");
    const Run_Result run = Zr9cfg(
        {"diff", t.A(), t.B(), "--workspace", workspace.path().string(), "--language", "Deutsch"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, "ParGen.xml, J1939_Device_ID: \"0x27\" wird \"0x28\"\n");
}

// The real executable must keep the three exit codes: 0 when the folders are the same, 1 with the
// same line when they differ, and 2 when a bank file does not exist.
TEST(Zr9cfg_Diff, TheRealProgramExitsAsDiffDoes) {
    Two_Configurations t;
    const Program_Run same = Run_Program(ZR9CFG_PATH, {"diff", t.A(), t.B()});
    EXPECT_EQ(same.exit_code, 0);
    t.Edit(ParGen_File_Name, "<J1939_Device_ID>0x27<", "<J1939_Device_ID>0x28<");
    const Program_Run different = Run_Program(ZR9CFG_PATH, {"diff", t.A(), t.B()});
    EXPECT_EQ(different.exit_code, 1);
    EXPECT_EQ(different.out, "ParGen.xml, J1939_Device_ID: \"0x27\" becomes \"0x28\"\n");
    const Program_Run unreadable =
        Run_Program(ZR9CFG_PATH, {"diff", t.A(), (t.a / "x.bin").string()});
    EXPECT_EQ(unreadable.exit_code, 2);
}

} // namespace
} // namespace zr9::test
