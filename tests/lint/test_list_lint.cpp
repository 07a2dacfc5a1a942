// The warnings about the lists: each rule fires on the lists made for it, stays silent just
// short of it and on the example configuration, and says where and why.
#include "common/project_files.h"
#include "j1939/receive_frames.h"
#include "lint/list_lint.h"
#include "opcua/opcua_variables.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zr9 {

// Failures show the warnings in full.
void PrintTo(const Lint_Warning& w, std::ostream* out) {
    *out << "{" << w.code << ", list " << static_cast<int>(w.list) << ", row " << w.row
         << ", column " << w.column << ", \"" << w.message << "\"}";
}

namespace {

using test::Temp_Folder;

// The cells of one variable row, in the order the cases list them: Enable, Type, Position, Length,
// Name.
struct Variable {
    std::string enable, type, position, length, name;
};

// The defaults make a three-value initializer a frame without transport protocol and with empty
// Start and N bytes. The order matches cases such as {"0", "65260", "0", "Y", "1000", "785"}.
struct Receive_Frame {
    std::string dp, pgn, sa, tp = "N", start = "", bytes = "";
};

struct Transmit_Frame {
    // Four values make a frame of 8 bytes, so only TransmitFramesNeedNoTransportProtocolBox gives
    // a byte count.
    std::string priority, dp, pgn, sa, bytes = "8";
};

// Puts the value between quotes as given, without escaping. The values the cases pass hold no
// quote, ampersand or angle bracket.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

// ReadWrite and Mnemonic are the same on every row, because no case varies them.
std::string Variables_File(const std::vector<Variable>& rows) {
    std::string text = "<OPC_UA_Server><OPC_UA_Server_Variables>";
    for (const Variable& v : rows)
        text += "<row" + Attribute("Enable", v.enable) + Attribute("Type", v.type) +
                Attribute("Position", v.position) + Attribute("Length", v.length) +
                Attribute("Name", v.name) + " ReadWrite=\"Read Only\" Mnemonic=\"\"/>";
    return text + "</OPC_UA_Server_Variables></OPC_UA_Server>";
}

// Delete, OnRequest, OnReq_Time and Mnemonic are the same on every row, because no case varies
// them.
std::string Receive_File(const std::vector<Receive_Frame>& rows) {
    std::string text = "<Receive_J1939>";
    for (const Receive_Frame& f : rows)
        text += "<row" + Attribute("DP", f.dp) + Attribute("PGN", f.pgn) + Attribute("SA", f.sa) +
                Attribute("TP", f.tp) + Attribute("TP_Start", f.start) +
                Attribute("TP_NByte", f.bytes) +
                " Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\"/>";
    return text + "</Receive_J1939>";
}

// Every transmit row has the same triggers, ticked On Request only with no timer, so its fixed
// attributes stay the same from case to case.
std::string Transmit_File(const std::vector<Transmit_Frame>& rows) {
    std::string text = "<Transmit_J1939>";
    for (const Transmit_Frame& f : rows)
        text += "<row" + Attribute("Priority", f.priority) + Attribute("DP", f.dp) +
                Attribute("PGN", f.pgn) + Attribute("SA", f.sa) + Attribute("TP_NByte", f.bytes) +
                " On_Request=\"Y\" On_Data_Change=\"N\" On_Timer=\"N\" SendTimer=\"\" "
                "Mnemonic=\"\"/>";
    return text + "</Transmit_J1939>";
}

// The grid columns the warnings name.
constexpr int Type = 2, Position = 3, Length = 4, Name = 5; // OPC UA variables
// The columns in the grid's numbering, with 0 as the row-number column. Transmit PGN is 3 after N,
// Priority and Data Page, the title order the transmit-frame test checks.
constexpr int Receive_PGN = 2, Receive_N_Byte = 6, Transmit_PGN = 3;

// Short aliases keep each expected warning on one line.
constexpr Lint_List Variables = Lint_List::Variables;
constexpr Lint_List Receive = Lint_List::Receive;
constexpr Lint_List Transmit = Lint_List::Transmit;

struct Lint_Case {
    const char* name;
    std::vector<Variable> variables;
    std::vector<Receive_Frame> receive;
    std::vector<Transmit_Frame> transmit;
    // A list left empty is still written as a file holding only its root element.
    std::vector<Lint_Warning> expected; // in list, row and column order
};

void PrintTo(const Lint_Case& c, std::ostream* out) {
    *out << c.name;
}

// Lints whatever files the folder holds, with a default Text_Table, so the messages compare
// against the English texts below.
Project_Lint Lint_Folder(const Temp_Folder& folder) {
    return Lint_Project(Project_Files::In_Folder(folder.path()), Text_Table());
}

// Worked examples: Int32 at 0 with length 4 takes bytes 0 to 3, and Int16 at 2 takes bytes 2 to 3,
// so both rows name bytes 2 to 3. Int16 at 1999 ends at byte 2000, while a String at 1000 of
// length 1000 ends on byte 1999. 65262 is 0xFEEE, so the first two receive rows are one frame. For
// transmit, 0x0100 on Data Page 1 and 0x10100 on Data Page 0 give the same identifier. Priorities
// 6 and 3 do not keep 65280 and 0xFF00 apart. Name matching is case-sensitive, and blanks alone
// count as no name.
const Lint_Case Lint_Cases[] = {
    // ---- variables on the same bytes ----
    {"OverlapNamesTheSharedBytes",
     {{"Y", "Int32", "0", "4", "A"}, {"Y", "Int16", "2", "2", "B"}},
     {},
     {},
     {{lint_code::Variable_Overlap, Variables, 1, Position,
       "Bytes 2 to 3 are also used by the variable in row 2"},
      {lint_code::Variable_Overlap, Variables, 2, Position,
       "Bytes 2 to 3 are also used by the variable in row 1"}}},
    {"OverlapOfOneByte",
     {{"Y", "Int32", "0", "4", "A"}, {"Y", "Byte", "3", "1", "B"}},
     {},
     {},
     {{lint_code::Variable_Overlap, Variables, 1, Position,
       "Byte 3 is also used by the variable in row 2"},
      {lint_code::Variable_Overlap, Variables, 2, Position,
       "Byte 3 is also used by the variable in row 1"}}},
    {"OverlapNamesTheFirstOtherVariableOnly",
     {{"Y", "Byte", "7", "1", "A"}, {"Y", "Byte", "7", "1", "B"}, {"Y", "Byte", "7", "1", "C"}},
     {},
     {},
     {{lint_code::Variable_Overlap, Variables, 1, Position,
       "Byte 7 is also used by the variable in row 2"},
      {lint_code::Variable_Overlap, Variables, 2, Position,
       "Byte 7 is also used by the variable in row 1"},
      {lint_code::Variable_Overlap, Variables, 3, Position,
       "Byte 7 is also used by the variable in row 1"}}},
    // The image reads a Length that is no number as 1: the variable takes byte 4 only.
    {"OverlapTakesTheLengthAsTheImageReadsIt",
     {{"Y", "String", "4", "abc", "A"}, {"Y", "Byte", "5", "1", "B"}},
     {},
     {},
     {}},
    {"TouchingVariablesDoNotOverlap",
     {{"Y", "Int16", "0", "2", "A"}, {"Y", "Int16", "2", "2", "B"}},
     {},
     {},
     {}},
    {"DisabledVariablesAreNotBuiltSoSayNothing",
     {{"Y", "Int16", "0", "2", "A"},
      {"N", "Int16", "0", "3", "A"},
      {"N", "SByte", "1999", "9", ""}},
     {},
     {},
     {}},
    // A Position outside the array is refused by the check; it shares no bytes here.
    {"PositionOutsideTheArrayIsTheChecks",
     {{"Y", "Int16", "2000", "2", "A"}, {"Y", "Int16", "-1", "2", "B"}},
     {},
     {},
     {}},

    // ---- names ----
    {"DuplicateNames",
     {{"Y", "Int16", "0", "2", "Speed"},
      {"Y", "Int16", "2", "2", "speed"},
      {"Y", "Int16", "4", "2", "Speed"}},
     {},
     {},
     {{lint_code::Variable_Duplicate_Name, Variables, 1, Name,
       "The name \"Speed\" is also used by the variable in row 3; OPC UA names in one folder "
       "must differ"},
      {lint_code::Variable_Duplicate_Name, Variables, 3, Name,
       "The name \"Speed\" is also used by the variable in row 1; OPC UA names in one folder "
       "must differ"}}},
    {"EmptyNamesAreEmptyNotDuplicates",
     {{"Y", "Int16", "0", "2", ""}, {"Y", "Int16", "2", "2", "  "}},
     {},
     {},
     {{lint_code::Variable_Empty_Name, Variables, 1, Name,
       "The variable has no name; the OPC UA server publishes every variable by its name"},
      {lint_code::Variable_Empty_Name, Variables, 2, Name,
       "The variable has no name; the OPC UA server publishes every variable by its name"}}},

    // ---- types and lengths ----
    {"LengthOfAFixedSizeType",
     {{"Y", "Int16", "0", "3", "A"},
      {"Y", "Double", "10", "0x8", "B"},
      {"Y", "String", "20", "3", "C"},
      {"Y", "UInt32", "30", "", "D"}},
     {},
     {},
     {{lint_code::Variable_Length_Type, Variables, 1, Length,
       "The type Int16 is 2 bytes long, but the Length is \"3\""},
      {lint_code::Variable_Length_Type, Variables, 4, Length,
       "The type UInt32 is 4 bytes long, but the Length is \"\""}}},
    {"UnknownTypeNamesWhatItResembles",
     {{"Y", "SByte", "0", "1", "A"}, {"Y", "int16", "2", "2", "B"}, {"Y", "Text", "4", "2", "C"}},
     {},
     {},
     {{lint_code::Variable_Unknown_Type, Variables, 1, Type,
       "\"SByte\" is not a type of the list; the image would take it as Boolean. Did you mean "
       "\"Signed Byte\"?"},
      {lint_code::Variable_Unknown_Type, Variables, 2, Type,
       "\"int16\" is not a type of the list; the image would take it as Boolean. Did you mean "
       "\"Int16\"?"},
      {lint_code::Variable_Unknown_Type, Variables, 3, Type,
       "\"Text\" is not a type of the list; the image would take it as Boolean"}}},
    {"EndingOnTheLastByteOfTheArray", {{"Y", "String", "1000", "1000", "A"}}, {}, {}, {}},
    {"PastTheLastByteOfTheArray",
     {{"Y", "Int16", "1999", "2", "A"}},
     {},
     {},
     {{lint_code::Variable_Past_End, Variables, 1, Position,
       "The variable ends at byte 2000, past byte 1999, the last of the data array"}}},

    // ---- receive frames ----
    {"DuplicateReceiveFramesHoweverTyped",
     {},
     {{"0", "65262", "0"}, {"0", "0xFEEE", "0"}, {"1", "65262", "0"}, {"0", "65262", "1"}},
     {},
     {{lint_code::Frame_Duplicate, Receive, 1, Receive_PGN,
       "The same frame (Data Page 0, PGN 0xFEEE, Source Address 0) is also in row 2"},
      {lint_code::Frame_Duplicate, Receive, 2, Receive_PGN,
       "The same frame (Data Page 0, PGN 0xFEEE, Source Address 0) is also in row 1"}}},
    // The list ends at the first empty PGN: what lies below is neither checked nor saved.
    {"FramesBelowTheEndOfTheListAreNotLookedAt",
     {},
     {{"0", "65262", "0"}, {"0", "", "0"}, {"0", "65262", "0"}},
     {},
     {}},
    {"PDU1GroupWithADestinationAddress",
     {},
     {{"0", "0xEF05", "3"}, {"0", "0xEF00", "3"}, {"0", "0xF005", "3"}},
     {},
     {{lint_code::Frame_PDU1_Destination, Receive, 1, Receive_PGN,
       "PGN 0xEF05 has the PDU format 239, below 240 (PDU1): its low byte is the destination "
       "address 5, and the group itself is 0xEF00"}}},
    {"TransportProtocolPast1785Bytes",
     {},
     {{"0", "65260", "0", "Y", "1000", "785"}, {"0", "65259", "0", "Y", "1000", "786"}},
     {},
     {{lint_code::Frame_TP_Too_Long, Receive, 2, Receive_N_Byte,
       "Start Byte 1000 plus 786 bytes make 1786, more than the 1785 bytes a transport "
       "protocol message carries"}}},
    {"MoreThan8BytesWithoutTransportProtocol",
     {},
     {{"0", "65260", "0", "N", "0", "8"},
      {"0", "65259", "0", "N", "0", "9"},
      {"0", "65258", "0", "Y", "0", "9"}},
     {},
     {{lint_code::Frame_Needs_TP, Receive, 2, Receive_N_Byte,
       "9 bytes do not fit one CAN frame of 8 bytes: tick Transport Protocol, or keep 8 bytes "
       "or fewer"}}},

    // ---- transmit frames ----
    // The identifier decides: the priority is not part of the group, and a PGN above 0xFFFF
    // holds the data page itself.
    {"DuplicateTransmitFramesByTheirIdentifier",
     {},
     {},
     {{"6", "0", "65280", "39"},
      {"3", "0", "0xFF00", "39"},
      {"6", "1", "0x0100", "39"},
      {"6", "0", "0x10100", "39"}},
     {{lint_code::Frame_Duplicate, Transmit, 1, Transmit_PGN,
       "The same frame (Data Page 0, PGN 0xFF00, Source Address 39) is also in row 2"},
      {lint_code::Frame_Duplicate, Transmit, 2, Transmit_PGN,
       "The same frame (Data Page 0, PGN 0xFF00, Source Address 39) is also in row 1"},
      {lint_code::Frame_Duplicate, Transmit, 3, Transmit_PGN,
       "The same frame (Data Page 1, PGN 0x0100, Source Address 39) is also in row 4"},
      {lint_code::Frame_Duplicate, Transmit, 4, Transmit_PGN,
       "The same frame (Data Page 0, PGN 0x10100, Source Address 39) is also in row 3"}}},
    {"PDU1TransmitGroupOnEitherDataPage",
     {},
     {},
     {{"6", "1", "0xEF05", "39"}, {"6", "0", "0x1EF06", "39"}, {"6", "0", "0", "39"}},
     {{lint_code::Frame_PDU1_Destination, Transmit, 1, Transmit_PGN,
       "PGN 0xEF05 has the PDU format 239, below 240 (PDU1): its low byte is the destination "
       "address 5, and the group itself is 0xEF00"},
      {lint_code::Frame_PDU1_Destination, Transmit, 2, Transmit_PGN,
       "PGN 0x1EF06 has the PDU format 239, below 240 (PDU1): its low byte is the destination "
       "address 6, and the group itself is 0x1EF00"}}},
    // The image sends a transmit frame of more than 8 bytes through the transport protocol
    // by itself.
    {"TransmitFramesNeedNoTransportProtocolBox", {}, {}, {{"6", "0", "65280", "39", "512"}}, {}},
};

// The fixture only carries the case, and each test sets up its own folder.
class Lint_Rules : public testing::TestWithParam<Lint_Case> {};

TEST_P(Lint_Rules, SayWhatTheirListsHold) {
    const Lint_Case& c = GetParam();
    Temp_Folder project;
    // All three files are written in every case, so a case with empty lists still lints three
    // readable files.
    project.Write(OPC_UA_Server_File_Name, Variables_File(c.variables));
    project.Write(J1939_Rec_Frames_File_Name, Receive_File(c.receive));
    project.Write(J1939_Send_Frames_File_Name, Transmit_File(c.transmit));
    const Project_Lint lint = Lint_Folder(project);
    // Every file built here parses, so an entry in unreadable would mean a generated file the
    // linter cannot read.
    EXPECT_TRUE(lint.unreadable.empty());
    // Comparing whole vectors also pins the order of the warnings and that no other warning fires.
    EXPECT_EQ(lint.warnings, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lint, Lint_Rules, testing::ValuesIn(Lint_Cases),
                         [](const testing::TestParamInfo<Lint_Case>& info) {
                             return std::string(info.param.name);
                         });

// Ties the case table to the rule codes. A new code in lint_code needs both an entry in this set
// and a case whose expected warnings hold it. A code in the cases that is missing from the set
// also fails the comparison.
TEST(Lint, EveryRuleHasACaseThatFiresIt) {
    std::set<std::string_view> fired;
    for (const Lint_Case& c : Lint_Cases)
        for (const Lint_Warning& warning : c.expected)
            fired.insert(warning.code);
    // These are the ten codes the linter is expected to emit.
    const std::set<std::string_view> rules = {
        lint_code::Variable_Overlap,      lint_code::Variable_Duplicate_Name,
        lint_code::Variable_Empty_Name,   lint_code::Variable_Length_Type,
        lint_code::Variable_Unknown_Type, lint_code::Variable_Past_End,
        lint_code::Frame_Duplicate,       lint_code::Frame_PDU1_Destination,
        lint_code::Frame_TP_Too_Long,     lint_code::Frame_Needs_TP};
    EXPECT_EQ(fired, rules);
}

// Lints the Demo_Truck folder under ZR9_EXAMPLES_DIR. Any change to that example, or any new rule
// that fires on it, shows up here.
TEST(Lint, TheExampleConfigurationRaisesNoWarning) {
    const Project_Lint lint = Lint_Project(
        Project_Files::In_Folder(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck"),
        Text_Table());
    EXPECT_TRUE(lint.unreadable.empty());
    EXPECT_EQ(lint.warnings, std::vector<Lint_Warning>{});
}

TEST(Lint, AMissingFileIsAnEmptyListAndAnUnreadableOneIsNamedWhileTheOthersAreLookedAt) {
    Temp_Folder project;
    // A folder with no files gives neither warnings nor unreadable files, so a missing list reads
    // as an empty one.
    EXPECT_TRUE(Lint_Folder(project).warnings.empty());
    EXPECT_TRUE(Lint_Folder(project).unreadable.empty());

    project.Write(OPC_UA_Server_File_Name, "<OPC_UA_Server>\n<OPC_UA_Server_Variables>\n");
    // Two rows of the same frame give one Frame_Duplicate warning each.
    project.Write(J1939_Rec_Frames_File_Name,
                  Receive_File({{"0", "65262", "0"}, {"0", "65262", "0"}}));
    const Project_Lint lint = Lint_Folder(project);
    ASSERT_EQ(lint.unreadable.size(), 1u);
    EXPECT_EQ(lint.unreadable[0].file, project / OPC_UA_Server_File_Name);
    EXPECT_EQ(lint.unreadable[0].line, 2);
    // Both receive warnings still arrive, so one unreadable file does not stop the others from
    // being linted.
    EXPECT_EQ(lint.warnings.size(), 2u);
}

// The grid marks a cell once, with every warning about it.
TEST(Lint, GridMarksJoinTheWarningsOfOneCell) {
    Temp_Folder project;
    // 61189 is 0xEF05, so both rows are the same PDU1 frame with destination 5 (239 is below 240).
    // Row 2 also holds 9 bytes without transport protocol.
    project.Write(J1939_Rec_Frames_File_Name,
                  Receive_File({{"0", "0xEF05", "3"}, {"0", "61189", "3", "N", "0", "9"}}));
    // The list is loaded through Frame_List_Editor, so the table has the same form the grid uses.
    Frame_List_Editor list(receive_j1939::List_Kind());
    ASSERT_TRUE(list.Load(project / J1939_Rec_Frames_File_Name).ok());
    // Grid_Warnings gives one mark per cell and joins its messages with a newline, the PDU1
    // message before the duplicate one.
    const std::vector<Cell_Warning> marks =
        Grid_Warnings(Lint_List::Receive, list.Table(), Text_Table());
    const std::string pdu1 = "PGN 0xEF05 has the PDU format 239, below 240 (PDU1): its low byte "
                             "is the destination address 5, and the group itself is 0xEF00";
    const std::string twin = "The same frame (Data Page 0, PGN 0xEF05, Source Address 3) is also "
                             "in row ";
    // The marks come in row, then column order. Row 2 has two marked cells, PGN and N Byte.
    EXPECT_EQ(marks, (std::vector<Cell_Warning>{
                         {1, Receive_PGN, pdu1 + "\n" + twin + "2"},
                         {2, Receive_PGN, pdu1 + "\n" + twin + "1"},
                         {2, Receive_N_Byte,
                          "9 bytes do not fit one CAN frame of 8 bytes: tick Transport Protocol, "
                          "or keep 8 bytes or fewer"}}));
}

// The warnings speak the user's language, and the places name the columns in it.
TEST(Lint, WarningsAndPlacesFollowTheTextTable) {
    Text_Table texts;
    // The expected result shows what these texts fill. 3950 is the place format of file, row,
    // column and message, 3954 is the empty-name message, and 1419 is the title of the Name
    // column.
    texts.Set_Text(3950, "%s, Zeile %d, %s: %s");
    texts.Set_Text(3954, "Ohne Namen");
    texts.Set_Text(1419, "Bezeichnung");
    OPC_UA_Variable_List list;
    // A Byte at position 0 with length 1 and no name breaks only the empty-name rule, so exactly
    // one warning follows.
    list.Table().Set_Text(1, Col_Type, "Byte");
    list.Table().Set_Text(1, Col_Position, "0");
    list.Table().Set_Text(1, Col_Length, "1");
    // Only the variables table is given, so only that list is linted.
    const std::vector<Lint_Warning> warnings = Lint_Lists({.variables = &list.Table()}, texts);
    ASSERT_EQ(warnings.size(), 1u);
    // The file name is passed in by the caller, while the row, column title and message come
    // through the text table.
    EXPECT_EQ(Describe(warnings[0], "OPC_UA_Server.xml", texts),
              "OPC_UA_Server.xml, Zeile 1, Bezeichnung: Ohne Namen");
}

// With 14 warnings and a limit of 12, the question lists rows 1 to 12 and counts the other 2.
TEST(Lint, TheQuestionOfStep6ShowsTheFirstWarningsAndCountsTheRest) {
    std::vector<Lint_Warning> warnings;
    for (int row = 1; row <= 14; ++row)
        warnings.push_back({lint_code::Frame_Needs_TP, Lint_List::Receive, row, Receive_N_Byte,
                            "w" + std::to_string(row)});
    const std::string question = Build_Anyway_Question(warnings, Text_Table(), 12);
    // The first line counts every warning, not only the ones shown.
    EXPECT_EQ(question.substr(0, question.find('\n')),
              "Before the image is built, note these warnings (14):");
    // The place names the receive list by its file name and the column by its title, N Byte. A
    // blank line separates the count of the rest from the question.
    EXPECT_NE(question.find("\nJ1939_Rec_Frames.xml, row 12, N Byte: w12\n... and 2 more\n\n"
                            "Build the image anyway?"),
              std::string::npos)
        << question;
    EXPECT_EQ(question.find("w13"), std::string::npos);
    // That is 1 newline after the heading, 12 after the listed warnings, 1 after "... and 2 more"
    // and 1 for the blank line, so 15, with none after the question.
    EXPECT_EQ(std::count(question.begin(), question.end(), '\n'), 1 + 12 + 2);
}

} // namespace
} // namespace zr9
