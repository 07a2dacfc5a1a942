// zr9cfg lint: one line per warning for a person, one JSON array for tools, and an exit code
// that only a file it cannot read makes fail.
#include "cli/json_text.h"
#include "cli/zr9cfg_commands.h"
#include "common/project_files.h"
#include "common/utf8_path.h"
#include "json_reader.h"
#include "lint/list_lint.h"
#include "run_program.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zr9::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Runs the zr9cfg lint command inside this process and captures its exit code and both streams, so
// each test can compare the text and JSON output with what Lint_Project finds directly and with
// what the built program writes. Write_Faulty_Lists gives a project with the five warnings the
// tests expect: two for each of the two variable rows, which share a byte and a name, and one for
// the receive frame. The last tests check the JSON escaper and the test's own JSON reader, because
// every JSON assertion here relies on that reader refusing what a strict tool refuses.
struct Run_Result {
    int exit_code;
    std::string out;
    std::string err;
};

// String streams stand in for stdout and stderr, so neither an executable nor the console encoding
// is involved; TheRealProgramWritesJsonAToolReads compares this path with a separate process.
Run_Result Zr9cfg(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = Run_Zr9cfg(args, out, err);
    return {code, out.str(), err.str()};
}

// Splits on '\n' with getline, which yields no empty element after a final newline: "a\nb\n" gives
// {"a", "b"}. A '\r' would stay at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Copies the shipped example project recursively into the fresh temporary folder, which holds no
// files yet.
void Copy_Example(const std::filesystem::path& project) {
    std::filesystem::copy(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", project,
                          std::filesystem::copy_options::recursive);
}

// Two variables on the same bytes under one name, a name of every kind of character a JSON
// string must escape, and a receive frame that needs the transport protocol.
void Write_Faulty_Lists(const Temp_Folder& project) {
    // Row 1 covers bytes 0 and 1 (Position 0, Length 2) and row 2 covers byte 1, and both rows
    // carry the same name. That gives each row one overlap warning and one duplicate-name warning,
    // four in all. The entities decode to quotes, a tab and angle brackets, and the backslash
    // stays literal.
    project.Write("OPC_UA_Server.xml",
                  "<OPC_UA_Server><OPC_UA_Server_Variables>"
                  "<row Enable=\"Y\" Type=\"Int16\" Position=\"0\" Length=\"2\" "
                  "Name=\"say &quot;hi&quot;\\ tab&#9;here &lt;\xC3\x96l \xE6\xB2\xB9&gt;\"/>"
                  "<row Enable=\"Y\" Type=\"Byte\" Position=\"1\" Length=\"1\" "
                  "Name=\"say &quot;hi&quot;\\ tab&#9;here &lt;\xC3\x96l \xE6\xB2\xB9&gt;\"/>"
                  "</OPC_UA_Server_Variables></OPC_UA_Server>");
    // TP_NByte is 12 while TP is "N", so the frame needs more than one 8-byte CAN frame without
    // the transport protocol; this is the fifth warning.
    project.Write("J1939_Rec_Frames.xml", "<Receive_J1939><row DP=\"0\" PGN=\"65262\" SA=\"0\" "
                                          "TP=\"N\" TP_Start=\"0\" TP_NByte=\"12\"/>"
                                          "</Receive_J1939>");
}

TEST(Zr9cfg_Lint, TheExampleHasNothingToSay) {
    Temp_Folder project;
    Copy_Example(project.path());
    // When nothing is found, text mode prints one summary line and JSON mode prints an empty
    // array, and both exit with 0.
    const Run_Result text = Zr9cfg({"lint", project.path().string()});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.out, "no warnings\n");
    EXPECT_EQ(text.err, "");
    const Run_Result json = Zr9cfg({"lint", project.path().string(), "--json"});
    EXPECT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(json.out, "[]\n");
}

TEST(Zr9cfg_Lint, EachWarningIsALineWithFileRowColumnAndCodeAndNoneFailsTheCommand) {
    Temp_Folder project;
    Write_Faulty_Lists(project);
    const Run_Result run = Zr9cfg({"lint", project.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Each warning line names its file by full path in UTF-8, so the expected lines are built from
    // the same spelling.
    const std::string variables = Utf8_From_Path(project / "OPC_UA_Server.xml");
    const std::string receive = Utf8_From_Path(project / "J1939_Rec_Frames.xml");
    // The attribute after entity decoding. Text output shows the name raw inside quotes, with no
    // escaping.
    const std::string name = "say \"hi\"\\ tab\there <\xC3\x96l \xE6\xB2\xB9>";
    EXPECT_THAT(
        Lines(run.out),
        ElementsAre(variables + ", row 1, Position: Byte 1 is also used by the variable in row 2 "
                                "[variable-overlap]",
                    variables + ", row 1, Name: The name \"" + name +
                        "\" is also used by the variable in row 2; OPC UA names in one folder must "
                        "differ [variable-duplicate-name]",
                    variables + ", row 2, Position: Byte 1 is also used by the variable in row 1 "
                                "[variable-overlap]",
                    variables + ", row 2, Name: The name \"" + name +
                        "\" is also used by the variable in row 1; OPC UA names in one folder must "
                        "differ [variable-duplicate-name]",
                    receive + ", row 1, N Byte: 12 bytes do not fit one CAN frame of 8 bytes: tick "
                              "Transport Protocol, or keep 8 bytes or fewer [frame-needs-tp]",
                    "5 warnings"));
}

// What a tool reads from --json is exactly what the program found, field by field.
TEST(Zr9cfg_Lint, JsonIsOneArrayOfTheWarningsAsAStrictReaderReadsIt) {
    Temp_Folder project;
    Write_Faulty_Lists(project);
    const Run_Result run = Zr9cfg({"lint", project.path().string(), "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err;

    // A successful read here means the output is valid JSON, since this reader rejects what strict
    // parsers reject.
    const std::optional<Json> json = Json_Reader::Read(run.out);
    ASSERT_TRUE(json.has_value()) << run.out;
    const Json_Array* array = json->Array();
    ASSERT_NE(array, nullptr);
    // Running the linter directly over the same folder, with a default Text_Table, gives the
    // reference warnings. The array must match them one to one and in the same order.
    const Project_Lint found = Lint_Project(Project_Files::In_Folder(project.path()), Text_Table());
    ASSERT_EQ(array->size(), found.warnings.size());
    ASSERT_EQ(array->size(), 5u);
    for (size_t i = 0; i < array->size(); ++i) {
        const Json& object = (*array)[i];
        const Lint_Warning& warning = found.warnings[i];
        ASSERT_NE(object.Object(), nullptr);
        // The key set must be exactly these five, so an extra or misspelled key fails the test.
        std::set<std::string> keys;
        for (const auto& [key, value] : *object.Object())
            keys.insert(key);
        EXPECT_EQ(keys, (std::set<std::string>{"code", "file", "row", "column", "message"}));
        const Json* code = object.Member("code");
        const Json* file = object.Member("file");
        const Json* row = object.Member("row");
        const Json* column = object.Member("column");
        const Json* message = object.Member("message");
        ASSERT_TRUE(code && code->String() && file && file->String() && message &&
                    message->String());
        // Row and column must be whole numbers before their values are compared with the warning's
        // integers.
        ASSERT_TRUE(row && row->Number() && row->Number()->Whole());
        ASSERT_TRUE(column && column->Number() && column->Number()->Whole());
        EXPECT_EQ(*code->String(), warning.code);
        // The file field is decoded from UTF-8 and compared as a path with the project folder
        // joined with the list's file name.
        EXPECT_EQ(Path_From_Utf8(*file->String()), project / List_File_Name(warning.list));
        EXPECT_EQ(row->Number()->Value(), warning.row);
        EXPECT_EQ(column->Number()->Value(), warning.column);
        EXPECT_EQ(*message->String(), warning.message);
    }
    // The name with its quotes, backslash, tab and letters of three scripts came through.
    EXPECT_THAT(*(*array)[1].Member("message")->String(),
                HasSubstr("\"say \"hi\"\\ tab\there <\xC3\x96l \xE6\xB2\xB9>\""));
    // Index 4 is the receive-frame warning, which comes last after the four variable warnings; 6
    // is the column the linter reports for its N Byte field.
    EXPECT_EQ(*(*array)[4].Member("code")->String(), "frame-needs-tp");
    EXPECT_EQ((*array)[4].Member("row")->Number()->Value(), 1);
    EXPECT_EQ((*array)[4].Member("column")->Number()->Value(), 6);
}

TEST(Zr9cfg_Lint, AFileThatCannotBeReadFailsTheCommandAndTheOthersAreStillLookedAt) {
    Temp_Folder project;
    Write_Faulty_Lists(project);
    project.Write("J1939_Send_Frames.xml", "<Transmit_J1939>\n<row PGN=\"1\"\n</Transmit_J1939>");
    const Run_Result run = Zr9cfg({"lint", project.path().string(), "--json"});
    // One unreadable file makes the exit code 1, yet stdout still holds a well-formed array with
    // the five warnings from the other two files.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("zr9cfg: " + Utf8_From_Path(project / "J1939_Send_Frames.xml") +
                                   ", line 3, column 1: "));
    const std::optional<Json> json = Json_Reader::Read(run.out);
    ASSERT_TRUE(json && json->Array());
    EXPECT_EQ(json->Array()->size(), 5u);

    // A folder that does not exist also fails, with its own message on stderr.
    const Run_Result missing = Zr9cfg({"lint", (project / "nowhere").string()});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_THAT(missing.err, HasSubstr("no such configuration folder"));
}

TEST(Zr9cfg_Lint, WarningsFollowTheChosenLanguage) {
    Temp_Folder workspace;
    // A .lng file in the workspace's LANGUAGE folder maps string numbers to texts. Here STR3950 is
    // the layout of a warning line (file, row, column label, message), STR3962 is the
    // frame-needs-tp message and STR3320 is the label of the N Byte column.
    workspace.Write("LANGUAGE/Deutsch.lng", "STR3950 = %s, Zeile %d, %s: %s\n"
                                            "STR3962 = %d Bytes passen in keinen CAN-Rahmen\n"
                                            "STR3320 = Anzahl Bytes\n");
    Temp_Folder project;
    project.Write("J1939_Rec_Frames.xml", "<Receive_J1939><row DP=\"0\" PGN=\"65262\" SA=\"0\" "
                                          "TP=\"N\" TP_Start=\"0\" TP_NByte=\"12\"/>"
                                          "</Receive_J1939>");
    const Run_Result run = Zr9cfg({"lint", project.path().string(), "--workspace",
                                   workspace.path().string(), "--language", "Deutsch"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Only the texts are translated; the warning code in brackets stays the same.
    EXPECT_THAT(run.out, HasSubstr(", Zeile 1, Anzahl Bytes: 12 Bytes passen in keinen "
                                   "CAN-Rahmen [frame-needs-tp]\n"));
}

// The escaper on its own, read back by the strict reader: every text comes back as it was,
// bytes that are not UTF-8 as U+FFFD.
TEST(Zr9cfg_Lint, JsonStringsCarryAnyTextAStrictReaderAccepts) {
    const struct {
        std::string text;
        std::string json;
        std::string read_back;
    } cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"", "\"\"", ""},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
        {"C:\\PROJECTS", "\"C:\\\\PROJECTS\"", "C:\\PROJECTS"},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\"", "a\nb\rc\td"},
        {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\x7F\"", std::string("\x01\x1F\x7F", 3)},
        {std::string("nul\0!", 5), "\"nul\\u0000!\"", std::string("nul\0!", 5)},
        {"\xC3\x96l \xE6\xB2\xB9 \xF0\x9F\x9A\x9B", "\"\xC3\x96l \xE6\xB2\xB9 \xF0\x9F\x9A\x9B\"",
         "\xC3\x96l \xE6\xB2\xB9 \xF0\x9F\x9A\x9B"},
        {"Windows-1252 \xD6l", "\"Windows-1252 \xEF\xBF\xBDl\"", "Windows-1252 \xEF\xBF\xBDl"},
        {"cut \xE6\xB2", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\"", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // Json_String returns the whole JSON string literal, surrounding quotes included.
        const std::string json = cli::Json_String(c.text);
        EXPECT_EQ(json, c.json);
        const std::optional<Json> read = Json_Reader::Read(json);
        ASSERT_TRUE(read && read->String()) << json;
        EXPECT_EQ(*read->String(), c.read_back);
    }
}

// The reader the tests trust refuses what strict tools refuse.
TEST(Zr9cfg_Lint, TheTestsJsonReaderIsStrict) {
    // Each input breaks one rule: a raw tab inside a string, a lone high-surrogate escape, an
    // unknown escape, a trailing comma, two top-level values, a missing colon, a leading zero, a
    // byte that is not UTF-8, and an unterminated string.
    for (const char* refused : {"[\"a\tb\"]", "[\"\\ud800\"]", "[\"\\x41\"]", "[1,]", "[] []",
                                "{\"a\" 1}", "[01]", "[\"\xFF\"]", "[\"open]"})
        EXPECT_FALSE(Json_Reader::Read(refused).has_value()) << refused;
    // Surrounding whitespace is accepted, a surrogate-pair escape decodes to one four-byte UTF-8
    // character, "\/" decodes to '/', and a number written as -1.5e3 does not count as whole.
    const std::optional<Json> pair = Json_Reader::Read(" [\"\\ud83d\\ude9b\\/\", -1.5e3] ");
    ASSERT_TRUE(pair && pair->Array() && pair->Array()->size() == 2);
    EXPECT_EQ(*(*pair->Array())[0].String(), "\xF0\x9F\x9A\x9B/");
    EXPECT_FALSE((*pair->Array())[1].Number()->Whole());
}

// The real program, in a folder whose name no ANSI code page holds: the JSON arrives byte for
// byte (no "\r\n" on Windows) and still reads.
TEST(Zr9cfg_Lint, TheRealProgramWritesJsonAToolReads) {
    Temp_Folder workspace;
    // The folder name is non-ASCII UTF-8 followed by a space, created under the temporary
    // workspace.
    const std::filesystem::path project = workspace / "\xE7\xB7\x9A 1";
    std::filesystem::create_directories(project);
    Temp_Folder faulty;
    Write_Faulty_Lists(faulty);
    // Write_Faulty_Lists writes into a Temp_Folder, so the two lists are made in one folder and
    // then copied into the subfolder.
    for (const char* name : {"OPC_UA_Server.xml", "J1939_Rec_Frames.xml"})
        std::filesystem::copy_file(faulty / name, project / name);

    // Run_Program starts the built executable at ZR9CFG_PATH as a separate process and captures
    // its streams, and the path is passed as UTF-8.
    const Program_Run run = Run_Program(ZR9CFG_PATH, {"lint", Utf8_From_Path(project), "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The separate process must write byte for byte what the in-process call writes.
    EXPECT_EQ(run.out, Zr9cfg({"lint", Utf8_From_Path(project), "--json"}).out);
    // The closing bracket sits on its own line followed by a bare "\n", so no "\r\n" was written.
    EXPECT_THAT(run.out, EndsWith("\n]\n"));
    const std::optional<Json> json = Json_Reader::Read(run.out);
    ASSERT_TRUE(json && json->Array());
    EXPECT_EQ(json->Array()->size(), 5u);
    // The file field decodes from UTF-8 back to the non-ASCII folder path.
    EXPECT_EQ(Path_From_Utf8(*(*json->Array())[0].Member("file")->String()),
              project / "OPC_UA_Server.xml");
}

} // namespace
} // namespace zr9::test
