// zr9cfg as a user runs it: in process through Run_Zr9cfg, and once as the real program.
#include "cli/zr9cfg_commands.h"
#include "common/utf8_path.h"
#include "run_program.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/updater/job_reader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zr9::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Holds the exit code and each stream of one in-process run separately, so a test can check that a
// message went to stderr and nothing went to stdout, or the other way round.
struct Run_Result {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs the command with string streams in place of stdout and stderr, so the exit code and both
// captured streams come back together. The arguments are taken by value so that callers can pass a
// brace list directly.
Run_Result Zr9cfg(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = Run_Zr9cfg(args, out, err);
    return {code, out.str(), err.str()};
}

// Reads a whole bank file from the project's bin folder, where build writes its banks, so that
// tests can compare both its size and its bytes.
std::string Bank(const Temp_Folder& project, const char* name) {
    return Temp_Folder::Read(project / "bin" / name);
}

// Copying a directory recursively into an existing directory puts its contents there, so the
// example's XML files sit directly in the project folder, where build, check and the CSV commands
// look for them.
void Copy_Example(const Temp_Folder& project) {
    std::filesystem::copy(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", project.path(),
                          std::filesystem::copy_options::recursive);
}

// A successful build prints exactly one summary line and nothing on stderr, and the sizes it
// reports are the sizes of the files it wrote.
TEST(Zr9cfg_Build, BuildsTheExampleAndSummarisesIt) {
    Temp_Folder project;
    Copy_Example(project);
    Run_Result run = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("6 variables, 4 receive frames (44 data bytes), 2 transmit "
                                   "frames (16 data bytes); bank1 2048 bytes, bank2 32971 bytes"));
    // Exactly one newline means the summary is the whole of stdout.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    EXPECT_EQ(Bank(project, "bank1.bin").size(), 2048u);
    EXPECT_EQ(Bank(project, "bank2.bin").size(), 32971u);
}

// A folder with no list files still builds. Its checksum is printed both in decimal and in hex
// (3674 = 0xE5A), and its bank2 is 186 bytes shorter than the example's (32971 - 32785).
TEST(Zr9cfg_Build, EmptyFolderGivesTheResetImage) {
    Temp_Folder project;
    Run_Result run = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_THAT(run.out, HasSubstr("checksum 3674 (0x00000E5A)"));
    EXPECT_EQ(Bank(project, "bank2.bin").size(), 32785u);
}

// A failed build must leave the banks of the last good build untouched rather than removing them
// or writing them partly.
TEST(Zr9cfg_Build, AnErrorKeepsTheEarlierBanks) {
    Temp_Folder project;
    Copy_Example(project);
    // ASSERT stops the test here if the first build fails, because the bank files read below would
    // not exist.
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    const std::string bank1 = Bank(project, "bank1.bin");
    const std::string bank2 = Bank(project, "bank2.bin");

    // This document is cut off inside its open elements, so parsing it fails. The error must name
    // the file and the line and column where reading stopped.
    project.Write("OPC_UA_Server.xml", "<OPC_UA_Server>\n<OPC_UA_Server_Variables>\n");
    Run_Result run = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err,
                HasSubstr((project / "OPC_UA_Server.xml").string() + ", line 2, column 1: "));
    // The banks are equal byte for byte to those of the earlier build, which shows that the failed
    // run did not touch bin.
    EXPECT_EQ(Bank(project, "bank1.bin"), bank1);
    EXPECT_EQ(Bank(project, "bank2.bin"), bank2);
}

// Build refuses a folder that does not exist instead of creating it; the exists check below shows
// that no folder was made.
TEST(Zr9cfg_Build, AMissingFolderIsAnError) {
    Temp_Folder parent;
    Run_Result run = Zr9cfg({"build", (parent / "nowhere").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("no such configuration folder"));
    EXPECT_FALSE(std::filesystem::exists(parent / "nowhere"));
}

// Dump decodes both banks of one build and prints the example's values, the checksum result and
// the frame and variable details in one output.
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

// Dump reports each bad file on stderr and keeps going, so the good file among them is still
// printed; any failure makes the exit code 1.
TEST(Zr9cfg_Dump, BadFilesAreReportedAndTheOthersStillShown) {
    Temp_Folder project;
    // A build of an empty folder is enough here; only bank2's block is checked on stdout.
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    std::string bank1 = Bank(project, "bank1.bin");
    // Flipping the low bit of one byte in a copy of bank1 makes the checksum check fail without
    // changing the file's length.
    bank1[0x28] ^= 1;
    const auto tampered = project.Write("tampered.bin", bank1);
    // 100 zero bytes is far shorter than a bank (bank1 is 2048 bytes), so this file fails on its
    // length before any decoding.
    const auto short_file = project.Write("short.bin", std::string(100, '\0'));

    // The order mixes the cases: a tampered file, a short file, a good bank2 and a file that does
    // not exist. Each is handled independently of the ones before it.
    Run_Result run =
        Zr9cfg({"dump", tampered.string(), short_file.string(),
                (project / "bin/bank2.bin").string(), (project / "missing.bin").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(tampered.string() + ": "));
    EXPECT_THAT(run.err, HasSubstr("checksum"));
    EXPECT_THAT(run.err, HasSubstr(short_file.string() + ": has 100 bytes"));
    EXPECT_THAT(run.err, HasSubstr("missing.bin"));
    // bank2 of the empty-folder build is still decoded, even though every other file in the list
    // failed.
    EXPECT_THAT(run.out, HasSubstr("OPC UA block at 0x88000: 17 bytes"));
}

TEST(Zr9cfg_Dump, APairThatWasNotBuiltTogetherIsShownAndRefused) {
    Temp_Folder project;
    Copy_Example(project);
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    // Bank 1 of another build, as a build killed between its two renames leaves it.
    const std::string other = Temp_Folder::Read(project / "bin/bank1.bin");
    // Without ParGen.xml the second build writes a new pair. The bank1 saved above, from the first
    // build, is then put beside the new bank2.
    std::filesystem::remove(project / "ParGen.xml");
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    project.Write("bin/bank1.bin", other);

    Run_Result run = Zr9cfg(
        {"dump", (project / "bin/bank1.bin").string(), (project / "bin/bank2.bin").string()});
    EXPECT_EQ(run.exit_code, 1);
    // The mismatched bank1 is still decoded and printed, showing the example's address, even
    // though it is refused.
    EXPECT_THAT(run.out, HasSubstr("Server_IP             192.168.2.205"));
    EXPECT_THAT(run.err, HasSubstr((project / "bin/bank1.bin").string() +
                                   ": bank1.bin was not built together with the other bank file "
                                   "beside it (banks.crc does not match)"));
    // Only bank1 is blamed for the mismatch; bank2 gets no error line of its own.
    EXPECT_THAT(run.err, Not(HasSubstr("bank2.bin:")));
}

// Gives the arguments of one wrong command line, its expected exit code, and the text that must
// open stderr right after the "zr9cfg: " prefix.
struct Usage_Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
};

// Every wrong command line exits with 2, prints its own reason first and then the usage text. The
// cases also show that export-csv takes --separator but import-csv does not, and that --language
// is refused without --workspace.
TEST(Zr9cfg_Usage, WrongArgumentsGetAClearMessage) {
    const Usage_Case cases[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"build"}, 2, "build takes exactly one configuration folder"},
        {{"build", "a", "b"}, 2, "build takes exactly one configuration folder"},
        {{"dump"}, 2, "dump takes one or more bank files"},
        {{"lint"}, 2, "lint takes exactly one configuration folder"},
        {{"lint", ".", "--sarif"}, 2, "unknown option --sarif"},
        {{"lint", ".", "--language", "Deutsch"}, 2, "--language and --workspace go together"},
        {{"export-csv", ".", "opcua"},
         2,
         "export-csv takes a configuration folder, a list (opcua, receive or transmit) and a CSV "
         "file"},
        {{"import-csv", ".", "opcua", "a.csv", "b.csv"},
         2,
         "import-csv takes a configuration folder, a list (opcua, receive or transmit) and a CSV "
         "file"},
        {{"export-csv", ".", "variables", "a.csv"},
         2,
         "the list is opcua, receive or transmit, not \"variables\""},
        {{"export-csv", ".", "opcua", "a.csv", "--separator", "pipe"},
         2,
         "--separator is comma, semicolon or tab"},
        {{"import-csv", ".", "opcua", "a.csv", "--separator", "tab"},
         2,
         "unknown option --separator"},
        {{"import-csv", ".", "opcua", "a.csv", "--language", "Deutsch"},
         2,
         "--language and --workspace go together"},
    };
    for (const Usage_Case& c : cases) {
        Run_Result run = Zr9cfg(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_THAT(run.err, StartsWith(std::string("zr9cfg: ") + c.message));
        EXPECT_THAT(run.err, HasSubstr("Usage:"));
    }
    // --help is not an error: it exits with 0 and prints the usage on stdout rather than stderr.
    Run_Result help = Zr9cfg({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out, HasSubstr("zr9cfg build PROJECT_DIR"));
}

// Check prints one "name: ok" line per list file, always in this fixed order, and exits with 0
// only when every file passes.
TEST(Zr9cfg_Check, TheExamplePassesEveryWindowsChecks) {
    Temp_Folder project;
    Copy_Example(project);
    Run_Result run = Zr9cfg({"check", project.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "ParGen.xml: ok\nOPC_UA_Server.xml: ok\nJ1939_Rec_Frames.xml: ok\n"
                       "J1939_Send_Frames.xml: ok\n");
}

// Each of the four files gets one line with its own result, so one bad file does not hide the
// results of the others.
TEST(Zr9cfg_Check, EachFileSaysWhatItsWindowWouldSay) {
    Temp_Folder project;
    // A single enabled row whose Position the check refuses. The message names it "row 1",
    // counting from one.
    project.Write("OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" "
                                       "Type=\"Byte\" Position=\"2000\"/></OPC_UA_Server_Variables>"
                                       "</OPC_UA_Server>");
    project.Write("J1939_Rec_Frames.xml", "<Receive_J1939>\n<row PGN=\"1\"\n</Receive_J1939>");
    // 65 rows of 8 bytes each make 520 bytes of data, which is more than the 512-byte limit that
    // the message names.
    std::string rows;
    for (int i = 0; i < 65; ++i)
        rows += "<row Priority=\"6\" DP=\"0\" PGN=\"1\" SA=\"0\" TP_NByte=\"8\"/>";
    project.Write("J1939_Send_Frames.xml", "<Transmit_J1939>" + rows + "</Transmit_J1939>");

    Run_Result run = Zr9cfg({"check", project.path().string()});
    EXPECT_EQ(run.exit_code, 1);
    // Without ParGen.xml the window shows the defaults, whose poll time is empty.
    EXPECT_THAT(run.out, HasSubstr("ParGen.xml: Error NTP!! Poll Time must be between 0 and "
                                   "10000000 seconds\n"));
    EXPECT_THAT(run.out, HasSubstr("OPC_UA_Server.xml: Error row 1!! Position Must be Between 0 "
                                   "and 2000\n"));
    EXPECT_THAT(run.out,
                HasSubstr("J1939_Rec_Frames.xml: " + (project / "J1939_Rec_Frames.xml").string() +
                          ", line 3, column 1: "));
    EXPECT_THAT(run.out, HasSubstr("J1939_Send_Frames.xml: Error!! Too many bytes of data, the max "
                                   "number is 512\n"));
}

// STR1092 in the chosen language replaces the poll-time message. An unknown language falls back to
// English and prints a warning on stderr, and --language without --workspace is a usage error.
TEST(Zr9cfg_Check, MessagesFollowTheChosenLanguage) {
    Temp_Folder workspace;
    workspace.Write("LANGUAGE/Deutsch.lng",
                    "STR1092 = Fehler NTP!! Abfragezeit 0 bis 10000000 s\n");
    Temp_Folder project;

    // The empty project has no ParGen.xml, so the defaults' poll-time error is the message being
    // translated.
    Run_Result run = Zr9cfg({"check", project.path().string(), "--workspace",
                             workspace.path().string(), "--language", "Deutsch"});
    EXPECT_THAT(run.out, HasSubstr("ParGen.xml: Fehler NTP!! Abfragezeit 0 bis 10000000 s\n"));

    run = Zr9cfg({"check", project.path().string(), "--workspace", workspace.path().string(),
                  "--language", "Klingon"});
    EXPECT_THAT(run.out, HasSubstr("ParGen.xml: Error NTP!!"));
    EXPECT_THAT(run.err, HasSubstr("no language file for \"Klingon\"; messages in English"));

    run = Zr9cfg({"check", project.path().string(), "--language", "Deutsch"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_THAT(run.err, HasSubstr("--language and --workspace go together"));
}

// The lists of the example, typed by hand, go out as CSV files in each separator and come back
// through import-csv in place of their files: the files come back byte for byte, and so do the
// banks built from them.
TEST(Zr9cfg_Csv, ImportThenBuildGivesTheBanksOfTheListsTypedByHand) {
    // Builds the handwritten lists first, then removes bin, so the banks compared at the end can
    // only come from the rebuild.
    Temp_Folder project;
    Copy_Example(project);
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    const std::string bank1 = Bank(project, "bank1.bin");
    const std::string bank2 = Bank(project, "bank2.bin");
    std::filesystem::remove_all(project / "bin");

    // Holds each list's command-line name, the file it is stored in, a different separator per
    // list, and the row count that appears in the export and import messages.
    const struct {
        const char* list;
        const char* file;
        const char* separator;
        const char* rows;
    } lists[] = {
        {"opcua", "OPC_UA_Server.xml", "comma", "7 rows"},
        {"receive", "J1939_Rec_Frames.xml", "semicolon", "4 rows"},
        {"transmit", "J1939_Send_Frames.xml", "tab", "2 rows"},
    };
    // The CSV files go into a folder of their own, outside the project, so removing the list files
    // does not touch them.
    Temp_Folder sheets;
    std::vector<std::string> typed;
    // Each list is exported and its file then removed, so that every import below has to create
    // the list file anew.
    for (const auto& l : lists) {
        const std::string csv = Utf8_From_Path(sheets / (std::string(l.list) + ".csv"));
        Run_Result run = Zr9cfg(
            {"export-csv", project.path().string(), l.list, csv, "--separator", l.separator});
        ASSERT_EQ(run.exit_code, 0) << l.list << ": " << run.err;
        EXPECT_EQ(run.out, csv + ": " + l.rows + " written\n");
        // The handwritten text is kept before the file is removed, for the byte-for-byte
        // comparison after import.
        typed.push_back(Temp_Folder::Read(project / l.file));
        std::filesystem::remove(project / l.file);
    }
    // import-csv accepts no --separator, so the comma, semicolon and tab files are each read back
    // without being told their separator.
    for (size_t i = 0; i < std::size(lists); ++i) {
        const std::string csv = Utf8_From_Path(sheets / (std::string(lists[i].list) + ".csv"));
        Run_Result run = Zr9cfg({"import-csv", project.path().string(), lists[i].list, csv});
        ASSERT_EQ(run.exit_code, 0) << lists[i].list << ": " << run.err;
        EXPECT_EQ(run.out, Utf8_From_Path(project / lists[i].file) + ": " + lists[i].rows +
                               " imported from " + csv + "\n");
        // The imported file must equal the handwritten one byte for byte, not only hold the same
        // rows.
        EXPECT_EQ(Temp_Folder::Read(project / lists[i].file), typed[i]) << lists[i].list;
    }
    ASSERT_EQ(Zr9cfg({"build", project.path().string()}).exit_code, 0);
    EXPECT_EQ(Bank(project, "bank1.bin"), bank1);
    EXPECT_EQ(Bank(project, "bank2.bin"), bank2);
}

TEST(Zr9cfg_Csv, ARefusedRowExitsOneAndLeavesTheListFileAsItWas) {
    Temp_Folder project;
    Copy_Example(project);
    const std::filesystem::path file = project / "J1939_Rec_Frames.xml";
    const std::string before = Temp_Folder::Read(file);
    const std::string csv =
        Utf8_From_Path(project.Write("frames.csv", "PGN;DP;SA\r\n1;0;0\r\n2;5;0\r\n3;0;240\r\n"));

    Run_Result run = Zr9cfg({"import-csv", project.path().string(), "receive", csv});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zr9cfg: " + csv +
                           ": Line 3: Row 2, column \"Data Page\": \"5\" is not one of its "
                           "choices: 0, 1.\n"
                           "zr9cfg: " +
                           csv +
                           ": Line 3: Error in row 2!! Data Page must be 0 or 1, not \"5\"\n"
                           "zr9cfg: " +
                           csv +
                           ": Line 4: Error in row 3!! Source Address must be between 0 and "
                           "239\n"
                           "zr9cfg: nothing imported; " +
                           Utf8_From_Path(file) + " is left as it was\n");
    // A refused import rewrites nothing: the list file keeps its earlier bytes.
    EXPECT_EQ(Temp_Folder::Read(file), before);

    // Without a list file, a refused import makes none.
    std::filesystem::remove(file);
    // The same refused CSV, with no list file present, exits with 1 and does not create one.
    EXPECT_EQ(Zr9cfg({"import-csv", project.path().string(), "receive", csv}).exit_code, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Covers a missing CSV on import, a missing project on export, and a CSV target in a folder that
// does not exist. Each exits with 1 and creates nothing: no list file, no CSV, and export makes no
// folders.
TEST(Zr9cfg_Csv, MissingFilesAndFoldersAreErrors) {
    Temp_Folder project;
    const std::string missing = Utf8_From_Path(project / "none.csv");
    Run_Result run = Zr9cfg({"import-csv", project.path().string(), "opcua", missing});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(missing));
    EXPECT_FALSE(std::filesystem::exists(project / "OPC_UA_Server.xml"));

    run = Zr9cfg({"export-csv", Utf8_From_Path(project / "nowhere"), "opcua", missing});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("no such configuration folder"));
    EXPECT_FALSE(std::filesystem::exists(project / "none.csv"));

    run = Zr9cfg({"export-csv", project.path().string(), "opcua",
                  Utf8_From_Path(project / "no folder" / "x.csv")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot be written"));
}

TEST(Zr9cfg_Csv, TitlesFollowTheChosenLanguage) {
    Temp_Folder workspace;
    // STR3415 and STR3423 replace two column titles. The export below shows that every other title
    // stays English.
    workspace.Write("LANGUAGE/Deutsch.lng",
                    "STR3415 = Priorit\xC3\xA4t\r\nSTR3423 = Sendetakt\r\n");
    Temp_Folder project;
    Copy_Example(project);
    const std::string csv = Utf8_From_Path(project / "frames.csv");
    const std::vector<std::string> german = {"--workspace", Utf8_From_Path(workspace.path()),
                                             "--language", "Deutsch"};
    // Copies the given arguments and appends the four language options, so the same command can
    // run with and without the language.
    auto with_german = [&](std::vector<std::string> args) {
        args.insert(args.end(), german.begin(), german.end());
        return args;
    };

    ASSERT_EQ(
        Zr9cfg(with_german({"export-csv", project.path().string(), "transmit", csv})).exit_code, 0);
    // The exported file opens with three fixed bytes, then the title line, with CRLF line ends.
    EXPECT_THAT(Temp_Folder::Read(project / "frames.csv"),
                StartsWith("\xEF\xBB\xBFPriorit\xC3\xA4t,Data Page,PGN,Source Address,N Bytes,"
                           "Request,Data Change,On Timer,Sendetakt,Mnemonic\r\n"));
    // Without the language, import looks for English titles, so the translated first title is
    // refused as an unknown column.
    Run_Result english = Zr9cfg({"import-csv", project.path().string(), "transmit", csv});
    EXPECT_EQ(english.exit_code, 1);
    EXPECT_THAT(english.err, HasSubstr("\"Priorit\xC3\xA4t\" is not a column of this list"));
    Run_Result run = Zr9cfg(with_german({"import-csv", project.path().string(), "transmit", csv}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

// texts prints a language file's entries in the same "STRn = text" form with CRLF line ends.
// Reading that output back must give the same text for every entry as loading the file itself.
TEST(Zr9cfg_Texts, IsALanguageFileThatReadsBackToTheSameTable) {
    Temp_Folder folder;
    const auto lng =
        folder.Write("Deutsch.lng", "STR0 = Anfang\r\nSTR305 = \xC2\xB6Seite \xC2\xB6\r\n");
    Run_Result run = Zr9cfg({"texts", lng.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("STR0 = Anfang\r\n"));
    EXPECT_THAT(run.out, HasSubstr("STR305 = \xC2\xB6Seite \xC2\xB6\r\n"));

    // The file is loaded by path and the output is parsed from a string; the two tables are then
    // compared over all Text_Count entries.
    Text_Table expected;
    ASSERT_TRUE(expected.Load_Lng_File(lng));
    Text_Table read_back;
    read_back.Apply_Lng_Text(run.out);
    for (int n = 0; n < Text_Count; ++n)
        ASSERT_EQ(read_back.Get_Text(n), expected.Get_Text(n)) << "entry " << n;

    // A missing language file exits with 1 and names the file it could not find.
    Run_Result missing = Zr9cfg({"texts", (folder / "none.lng").string()});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_THAT(missing.err, HasSubstr("none.lng: no such language file"));
}

TEST(Zr9cfg_Texts, MissingListsTheEntriesLeftEnglishWithTheirDefaults) {
    Temp_Folder folder;
    // Entry 0 translated, 305 translated to its own English, 4199 a reserved slot, one line
    // that is skipped; every other entry with a text stays English.
    const auto lng = folder.Write("Deutsch.lng", "\xEF\xBB\xBFSTR0 = Anfang\r\n"
                                                 "STR305 = \xC2\xB6Page \xC2\xB6\r\n"
                                                 "STR4199 = x\r\nSTR7 =\r\n");
    // --missing prints the default English text of each entry the file leaves untranslated, with
    // "\n" line ends where plain texts uses CRLF.
    Run_Result run = Zr9cfg({"texts", "--missing", lng.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("STR0 =")));
    EXPECT_THAT(run.out, Not(HasSubstr("STR305 =")));
    // STR0 is translated, so the output starts with entry 1.
    EXPECT_THAT(run.out, StartsWith("STR1 = Step 1\n"));
    EXPECT_THAT(run.out, HasSubstr("\nSTR9 = \xC2\xB6None Configuration Opened \xC2\xB6\n"));
    EXPECT_THAT(run.err, HasSubstr("Deutsch.lng, line 4: skipped"));

    // Counts every entry that has a default text. The output must have two lines fewer, one each
    // for STR0 and STR305, while the reserved STR4199 and the skipped STR7 change nothing.
    size_t lines = 0;
    for (int n = 0; n < Text_Count; ++n)
        lines += Has_Default_Text(n) ? 1 : 0;
    EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n')), lines - 2);

    // The template is what a file that translates nothing leaves missing, and reads as English.
    Run_Result template_run = Zr9cfg({"texts", "--template"});
    ASSERT_EQ(template_run.exit_code, 0);
    Text_Table english;
    const Lng_Report report = english.Apply_Lng_Text(template_run.out);
    EXPECT_TRUE(report.rejected.empty());
    EXPECT_TRUE(Untranslated_Entries(report).empty());
    for (int n = 0; n < Text_Count; ++n)
        ASSERT_EQ(english.Get_Text(n), Default_Text(n)) << "entry " << n;

    // --missing with no language file to compare is a usage error.
    EXPECT_EQ(Zr9cfg({"texts", "--missing"}).exit_code, 2);
}

// Writes Ethernet_Update.xml into the workspace. With option 2 and --no-read-back, the job names
// no SimZR9.sim and sets no read-back flag to 1.
TEST(Zr9cfg_Job, WritesTheJobAsTheUpdateWindowWould) {
    Temp_Folder workspace;
    Run_Result run = Zr9cfg({"job", "--workspace", workspace.path().string(), "--project",
                             (workspace / "PROJECTS/Line 1").string(), "--ip", "127.0.0.1",
                             "--option", "2", "--no-read-back"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string job = Temp_Folder::Read(workspace / "Ethernet_Update.xml");
    EXPECT_THAT(job, StartsWith("<Ethernet_Update><Version>1000</Version>"));
    EXPECT_THAT(job, HasSubstr("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
    // The folder was given with "/"; the job names every file with the platform's separator.
    const std::string bank2 =
        Utf8_From_Path(std::filesystem::path("Line 1/bin/bank2.bin").make_preferred());
    EXPECT_THAT(job, HasSubstr(bank2 + "</Ope_FileName>"));
    // The separator that is not the platform's own: a backslash on systems that use "/", and "/"
    // on Windows.
    const char foreign = std::filesystem::path::preferred_separator == '/' ? '\\' : '/';
    // Each pass takes the text from one opening Ope_FileName tag up to its closing tag and checks
    // that it holds no foreign separator.
    for (size_t at = job.find("<Ope_FileName>"); at != std::string::npos;
         at = job.find("<Ope_FileName>", at + 1))
        EXPECT_EQ(job.substr(at, job.find("</Ope_FileName>", at) - at).find(foreign),
                  std::string::npos);
    EXPECT_THAT(job, Not(HasSubstr("SimZR9.sim")));
    EXPECT_THAT(job, Not(HasSubstr("<Ope_Read_Back>1")));

    // An option number of 3, a missing --project and an unknown --verbose are usage errors, with
    // exit code 2. A workspace that does not exist is exit code 1 instead.
    const std::vector<std::vector<std::string>> wrong = {
        {"job", "--workspace", workspace.path().string(), "--project", "p", "--ip", "1.2.3.4",
         "--option", "3"},
        {"job", "--workspace", workspace.path().string(), "--ip", "1.2.3.4", "--option", "0"},
        {"job", "--workspace", workspace.path().string(), "--project", "p", "--ip", "1.2.3.4",
         "--option", "0", "--verbose"},
    };
    for (const auto& args : wrong)
        EXPECT_EQ(Zr9cfg(args).exit_code, 2);
    EXPECT_EQ(Zr9cfg({"job", "--workspace", (workspace / "none").string(), "--project", "p", "--ip",
                      "1.2.3.4", "--option", "0"})
                  .exit_code,
              1);
}

// The updater takes a relative name from the job file's folder: given relative folders, the job
// still names every file absolutely, and the updater's reader finds them all.
TEST(Zr9cfg_Job, RelativeFoldersGiveAJobOfAbsolutePaths) {
    // Only ParGen.xml is moved into W/PROJECTS; the other example lists stay in the root and are
    // not part of the build below.
    Temp_Folder root;
    root.Write("W/MASTER/SimZR9.sim", "firmware");
    Copy_Example(root);
    std::filesystem::create_directories(root / "W/PROJECTS");
    std::filesystem::rename(root / "ParGen.xml", root / "W/PROJECTS/ParGen.xml");
    // The working directory is restored before any ASSERT. An ASSERT returns from the test early,
    // and that would leave later tests running in the temporary folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    const Run_Result built = Zr9cfg({"build", "W/PROJECTS"});
    const Run_Result run = Zr9cfg({"job", "--workspace", "W", "--project", "W/PROJECTS", "--ip",
                                   "127.0.0.1", "--option", "0"});
    std::filesystem::current_path(before);
    ASSERT_EQ(built.exit_code, 0) << built.err;
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // Reads the job the way the updater does, with an empty Text_Table. Every one of its three
    // operations must name an absolute path to a file that exists.
    Result<Update_Job> job = Read_Update_Job(root / "W/Ethernet_Update.xml", Text_Table{});
    ASSERT_TRUE(job) << job.error().Describe();
    ASSERT_EQ(job->operations.size(), 3u);
    for (const Job_Operation& operation : job->operations) {
        EXPECT_TRUE(operation.file.is_absolute()) << operation.file;
        EXPECT_TRUE(std::filesystem::exists(operation.file)) << operation.file;
    }
}

TEST(Zr9cfg_Job, AnAddressTheUpdaterWouldRefuseWritesNoJob) {
    Temp_Folder workspace;
    // The list covers an octet out of range, the all-zero address, an empty string, XML markup and
    // only three parts. Each is quoted back in the message exactly as it was given.
    for (const char* address : {"999.1.1.1", "0.0.0.0", "", "<IP_Address_Dev/>", "10.0.0"}) {
        SCOPED_TRACE(address);
        const Run_Result run = Zr9cfg({"job", "--workspace", workspace.path().string(), "--project",
                                       "p", "--ip", address, "--option", "2"});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_THAT(run.err, HasSubstr("\"" + std::string(address) + "\" is not a device address"));
        // A refused address leaves no job file behind in the workspace.
        EXPECT_FALSE(std::filesystem::exists(workspace / "Ethernet_Update.xml"));
    }
}

#ifndef _WIN32
// A named pipe where a project file belongs: opening it would wait for a writer for ever.
TEST(Zr9cfg_Check, AProjectFileThatIsAPipeIsRefusedAtOnce) {
    // mkfifo puts a named pipe where ParGen.xml belongs. Check reports it on its stdout line for
    // that file, build reports it on stderr, and both exit with 1.
    Temp_Folder project;
    ASSERT_EQ(mkfifo((project / "ParGen.xml").c_str(), 0600), 0);
    const Run_Result check = Zr9cfg({"check", project.path().string()});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_THAT(check.out, HasSubstr("ParGen.xml: " + (project / "ParGen.xml").string() +
                                     ": cannot be read: it is not a regular file"));
    const Run_Result build = Zr9cfg({"build", project.path().string()});
    EXPECT_EQ(build.exit_code, 1);
    EXPECT_THAT(build.err, HasSubstr("it is not a regular file"));
}
#endif

// The real executable, run as a separate process, must show the same streams and exit code as the
// in-process runs.
TEST(Zr9cfg_Program, ExitCodesAndStreamsOfTheRealProgram) {
    Temp_Folder project;
    project.Write("J1939_Send_Frames.xml", "<Transmit_J1939><row PGN=\"1\"</Transmit_J1939>");
    const Program_Run run = Run_Program(ZR9CFG_PATH, {"build", Utf8_From_Path(project.path())});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("J1939_Send_Frames.xml, line 1"));
    EXPECT_FALSE(std::filesystem::exists(project / "bin/bank1.bin"));
}

// Folder and language names that no ANSI code page of Windows holds whole reach the program as
// they are, and what it prints arrives byte for byte (no "\r\r\n" on Windows).
TEST(Zr9cfg_Program, TakesAnyFolderNameAndPrintsExactBytes) {
    // The language file's name and its single entry contain multi-byte UTF-8. Each argument is
    // passed as UTF-8 through Utf8_From_Path.
    Temp_Folder workspace;
    const std::string language_file = Utf8_From_Path(workspace.Write("LANGUAGE/Fran\xC3\xA7"
                                                                     "ais.lng",
                                                                     "STR0 = D\xC3\xA9"
                                                                     "but\r\n"));
    // Two project folder names with non-ASCII bytes, each built, checked and put into a job by the
    // real program.
    for (const std::string name : {"\xE7\xB7\x9A 1", "Linea \xC3\x9F 1"}) {
        const std::filesystem::path project = workspace / ("PROJECTS/" + name);
        std::filesystem::create_directories(project);
        std::filesystem::copy(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", project,
                              std::filesystem::copy_options::recursive);
        const std::string folder = Utf8_From_Path(project);

        const Program_Run built = Run_Program(ZR9CFG_PATH, {"build", folder});
        EXPECT_EQ(built.exit_code, 0) << name << ": " << built.err;
        // The build summary repeats the folder name, so the name has to survive both on the way in
        // and on the way out.
        EXPECT_THAT(built.out, HasSubstr(name));
        EXPECT_EQ(Temp_Folder::Read(project / "bin" / "bank1.bin").size(), 2048u);

        const Program_Run checked =
            Run_Program(ZR9CFG_PATH, {"check", folder, "--workspace",
                                      Utf8_From_Path(workspace.path()), "--language",
                                      "Fran\xC3\xA7"
                                      "ais"});
        EXPECT_EQ(checked.exit_code, 0) << name << ": " << checked.err;
        // The in-process run has no language options, so equality requires that the real program's
        // bytes match the stream's bytes exactly, and that the single translated entry does not
        // appear in check's lines.
        EXPECT_EQ(checked.out, Zr9cfg({"check", folder}).out);

        const Program_Run job =
            Run_Program(ZR9CFG_PATH, {"job", "--workspace", Utf8_From_Path(workspace.path()),
                                      "--project", folder, "--ip", "127.0.0.1", "--option", "2"});
        EXPECT_EQ(job.exit_code, 0) << name << ": " << job.err;
        // The job names bank1 inside the non-ASCII folder, written with the platform's separator.
        EXPECT_THAT(Temp_Folder::Read(workspace / "Ethernet_Update.xml"),
                    HasSubstr(Utf8_From_Path((project / "bin" / "bank1.bin").make_preferred()) +
                              "</Ope_FileName>"));
    }
    const Program_Run texts = Run_Program(ZR9CFG_PATH, {"texts", language_file});
    EXPECT_EQ(texts.exit_code, 0) << texts.err;
    EXPECT_THAT(texts.out, HasSubstr("STR0 = D\xC3\xA9"
                                     "but\r\n"));
    // The real program's texts output must equal the in-process output byte for byte, CRLF
    // included.
    EXPECT_EQ(texts.out, Zr9cfg({"texts", language_file}).out);
}

// CSV files of any name, in folders of any name, through the real program.
TEST(Zr9cfg_Program, CsvFilesOfAnyNameGoOutAndComeBack) {
    // Both the project folder and the CSV file have non-ASCII names. The semicolon export has to
    // come back through import with no separator given.
    Temp_Folder workspace;
    const std::filesystem::path project = workspace / "\xE7\xB7\x9A 1";
    std::filesystem::create_directories(project);
    std::filesystem::copy(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", project,
                          std::filesystem::copy_options::recursive);
    const std::string folder = Utf8_From_Path(project);
    const std::string csv = Utf8_From_Path(workspace / "Variablen \xC3\x9F \xE6\xB2\xB9.csv");
    const std::string typed = Temp_Folder::Read(project / "OPC_UA_Server.xml");

    const Program_Run exported =
        Run_Program(ZR9CFG_PATH, {"export-csv", folder, "opcua", csv, "--separator", "semicolon"});
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
    EXPECT_EQ(exported.out, csv + ": 7 rows written\n");
    std::filesystem::remove(project / "OPC_UA_Server.xml");

    const Program_Run imported = Run_Program(ZR9CFG_PATH, {"import-csv", folder, "opcua", csv});
    EXPECT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_THAT(imported.out, HasSubstr(" imported from " + csv + "\n"));
    // The re-imported list equals the original file byte for byte.
    EXPECT_EQ(Temp_Folder::Read(project / "OPC_UA_Server.xml"), typed);
}

} // namespace
} // namespace zr9::test
