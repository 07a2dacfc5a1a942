/*
 * Tests the J1939 transmit-frame list: its column titles and hints, the validation that
 * Controllo_Dati runs over the rows, that saving stops where validation stops, and how Load_Frames
 * fills a row from each form of row element. Rows are written as Transmit_Row designated
 * initializers and wrapped into a Rule_Table by Transmit_List. A default-constructed row passes
 * every check, so each validation case sets only the fields it tests. The validation and reading
 * cases each run as a parameterized suite whose test names come from the case names.
 */
#include "frame_rows.h"
#include "j1939/transmit_frames.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {
namespace {

using test::Row_Cells;
using test::Temp_Folder;
using test::Transmit_List;
using test::Transmit_Row;

// Builds count copies of one row. With 8 bytes a row, as the case names have it, 64 rows make the
// 512 bytes the checks allow and 65 rows make 520.
std::vector<Transmit_Row> Repeat(int count, const Transmit_Row& row) {
    return std::vector<Transmit_Row>(static_cast<size_t>(count), row);
}

// Runs the check over the rows with a default Text_Table, so the messages come out in its texts.
// The result is nullopt when every row passes, and otherwise only the first failure's message.
std::optional<std::string> Check(const std::vector<Transmit_Row>& rows) {
    return transmit_j1939::Controllo_Dati(Transmit_List(rows), Text_Table());
}

TEST(Transmit_Frames, ColumnsShowTheirTitlesAndHints) {
    const Text_Table texts;
    // The layout belongs to the list kind, so this test needs no table or file.
    const Table_Layout& layout = transmit_j1939::List_Kind().layout;
    std::vector<std::string> titles;
    std::vector<std::string> hints;
    for (const Column_Layout& column : layout.columns) {
        titles.push_back(texts.Get_Text(column.title_text));
        // A column without a hint_text still pushes an empty string, so hints keeps the same
        // indexes as titles.
        hints.push_back(column.hint_text ? texts.Get_Text(column.hint_text) : "");
    }
    // The grid holds 512 rows, whatever number of them a list fills.
    EXPECT_EQ(layout.rows, 512);
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "N", "Priority", "Data Page", "PGN", "Source Address", "N Bytes",
                          "Request", "Data Change", "On Timer", "Send Timer", "Mnemonic"}));
    // Index 1 is Priority, because index 0 is the row-number column "N".
    EXPECT_EQ(hints[1], "Select the Priority of J1939 Frame, from 0 to 7");
    EXPECT_EQ(hints[10], "Insert a description of the CAN Frame");
}

struct Validation_Case {
    const char* name;
    std::vector<Transmit_Row> rows;
    // A null message means Check must return nullopt.
    const char* message; // none: the list passes
};

// Failures name the case.
void PrintTo(const Validation_Case& c, std::ostream* out) {
    *out << c.name;
}

// Each case sets one field at, just inside or just past a limit. The cases from ErrorNamesItsRow
// on pin the order of the checks within a row: Priority, Data Page, PGN, Source Address, then N
// bytes. The list total is reported before the timer of the row that pushes it over. DataPageHex1
// passes while "1 " fails, so hex is read but blanks are not. With DP 1 and PGN 131072, the PGN
// range error comes before the data page rule.
const Validation_Case Validation_Cases[] = {
    {"EmptyPgnEndsTheList", {{}, {.PGN = ""}, {.Priority = "x", .PGN = "x"}}, nullptr},
    {"Priority7", {{.Priority = "7"}}, nullptr},
    {"Priority8", {{.Priority = "8"}}, "Error in row 1!! Priority must be between 0 and 7"},
    {"EmptyPriorityWithPgn",
     {{.Priority = ""}},
     "Error in row 1!! Priority must be between 0 and 7"},
    {"EmptyDataPage", {{.DP = ""}}, "Error in row 1!! Data Page must be 0 or 1"},
    // The image adds DP x 65536 to the PGN: a page other than 0 or 1 would set the reserved
    // extended data page bit, or a priority bit, of the identifier.
    {"DataPage2", {{.DP = "2"}}, "Error in row 1!! Data Page must be 0 or 1, not \"2\""},
    {"DataPageNotANumber", {{.DP = "1 "}}, "Error in row 1!! Data Page must be 0 or 1, not \"1 \""},
    {"DataPageHex1", {{.DP = "0x1"}}, nullptr},
    // A PGN above 0xFFFF holds the data page bit itself; Data Page 1 on top carries into the
    // extended data page.
    {"DataPage1Pgn0xFFFF", {{.DP = "1", .PGN = "0xFFFF"}}, nullptr},
    {"DataPage1Pgn0x10000",
     {{.DP = "1", .PGN = "0x10000"}},
     "Error in row 1!! With Data Page 1 the PGN must be between 0x0000 and 0xFFFF; a PGN above "
     "0xFFFF holds the data page itself, so give it with Data Page 0"},
    {"DataPage0Pgn0x1FFFF", {{.DP = "0", .PGN = "0x1FFFF"}}, nullptr},
    {"PgnRangeBeforeTheCarry",
     {{.DP = "1", .PGN = "131072"}},
     "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
    {"Pgn131071", {{.PGN = "131071"}}, nullptr},
    {"Pgn131072", {{.PGN = "131072"}}, "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
    {"PgnHex0x1FFFF", {{.PGN = "0x1FFFF"}}, nullptr},
    {"Sa255", {{.SA = "255"}}, nullptr},
    {"Sa256", {{.SA = "256"}}, "Error in row 1!! Source Address must be between 0 and 255"},
    // The message names 0, yet a frame needs one byte at least.
    {"Bytes0", {{.TP_NByte = "0"}}, "Error in row 1!! Num Byte must be between 0 and 512"},
    {"Bytes1", {{.TP_NByte = "1"}}, nullptr},
    {"Bytes512", {{.TP_NByte = "512"}}, nullptr},
    {"Bytes513", {{.TP_NByte = "513"}}, "Error in row 1!! Num Byte must be between 0 and 512"},
    {"BytesEmpty", {{.TP_NByte = ""}}, "Error in row 1!! Num Byte must be between 0 and 512"},
    {"Frames64Of8", Repeat(64, {}), nullptr},
    {"Frame65Of8", Repeat(65, {}), "Error!! Too many bytes of data, the max number is 512"},
    {"TimerPeriod0",
     {{.On_Timer = "Y", .SendTimer = "0"}},
     "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
    {"TimerPeriod1", {{.On_Timer = "Y", .SendTimer = "1"}}, nullptr},
    {"TimerPeriod65535", {{.On_Timer = "Y", .SendTimer = "0xFFFF"}}, nullptr},
    {"TimerPeriod65536",
     {{.On_Timer = "Y", .SendTimer = "65536"}},
     "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
    {"NoTimerIgnoresEmptyPeriod", {{.On_Timer = "N", .SendTimer = ""}}, nullptr},
    {"LowerCaseTimerIsNotTicked", {{.On_Timer = "y", .SendTimer = "0"}}, nullptr},
    {"NoTriggerAtAll", {{.On_Request = "N", .On_Data_Change = "N", .On_Timer = "N"}}, nullptr},
    // Only the first failure is reported.
    {"ErrorNamesItsRow",
     {{}, {.SA = "256"}, {.DP = ""}},
     "Error in row 2!! Source Address must be between 0 and 255"},
    {"PriorityBeforeDataPage",
     {{.Priority = "8", .DP = ""}},
     "Error in row 1!! Priority must be between 0 and 7"},
    {"DataPageBeforePgn",
     {{.DP = "", .PGN = "131072"}},
     "Error in row 1!! Data Page must be 0 or 1"},
    {"PgnBeforeSa",
     {{.PGN = "131072", .SA = "256"}},
     "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
    {"SaBeforeBytes",
     {{.SA = "256", .TP_NByte = "0"}},
     "Error in row 1!! Source Address must be between 0 and 255"},
    {"BytesBeforeTimer",
     {{.TP_NByte = "0", .On_Timer = "Y", .SendTimer = "0"}},
     "Error in row 1!! Num Byte must be between 0 and 512"},
    {"TotalBeforeTimer",
     {{.TP_NByte = "512"}, {.TP_NByte = "1", .On_Timer = "Y", .SendTimer = "0"}},
     "Error!! Too many bytes of data, the max number is 512"},
};

class Transmit_Validation : public testing::TestWithParam<Validation_Case> {};

TEST_P(Transmit_Validation, FirstFailureOnly) {
    const Validation_Case& c = GetParam();
    // Maps the case's null message to nullopt, so a passing case and a failing one compare the
    // same way.
    EXPECT_EQ(Check(c.rows), c.message ? std::optional<std::string>(c.message) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transmit_Validation, testing::ValuesIn(Validation_Cases),
                         [](const testing::TestParamInfo<Validation_Case>& info) {
                             // gtest takes this string as the test name, so each case name must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// A row with a Priority but no PGN ends the list for the checks; it must end the file too,
// or rows nobody checked would reach the device.
TEST(Transmit_Frames, WritingEndsWhereTheChecksEnd) {
    Temp_Folder folder;
    const auto file = folder / "J1939_Send_Frames.xml";
    // The middle row would fail on Priority 9 and Source Address 999, but with no PGN it ends the
    // list, so neither the checks nor the writer reach it or the row below it.
    const Rule_Table table = Transmit_List({{.Mnemonic = "checked"},
                                            {.Priority = "9", .PGN = "", .SA = "999"},
                                            {.Mnemonic = "after"}});

    // The checks see only row 1 and pass.
    EXPECT_EQ(transmit_j1939::Controllo_Dati(table, Text_Table()), std::nullopt);
    // This is an ASSERT because rereading a file that was never written would report a load error
    // rather than the rows.
    ASSERT_TRUE(transmit_j1939::Save_Frames(file, table).ok());

    // The table is built fresh from the list's layout, so whatever it holds after loading comes
    // from the file alone.
    Rule_Table reread(transmit_j1939::List_Kind().layout);
    Result<Frame_File_Load> loaded = transmit_j1939::Load_Frames(file, reread);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    // Only the checked row was written, so "after" is not in the file.
    EXPECT_EQ(loaded->rows, 1);
    EXPECT_EQ(reread.Text(1, transmit_j1939::column::Mnemonic), "checked");
}

struct Reading_Case {
    const char* name;
    const char* row_element;
    // The cells follow the grid order, as ValuesAsTyped shows: Priority, Data Page, PGN, Source
    // Address, N bytes, Request, Data Change, On Timer, Send Timer, Mnemonic.
    Row_Cells expected;
};

// Failures name the case.
void PrintTo(const Reading_Case& c, std::ostream* out) {
    *out << c.name;
}

// An absent TP_NByte or an empty one reads as "8", and absent triggers read as "N". Triggers that
// are present but empty stay empty. Values are kept as typed ("$FF", lowercase "y"), and only XML
// entities are decoded. When T_Type is present, only "On Timer" or "On Data Change" in any letter
// case ticks its own box and clears the others. Any other value, including an empty one or one
// with a leading blank, ticks none of them.
const Reading_Case Reading_Cases[] = {
    {"MissingAttributes", "<row/>", {"", "", "", "", "8", "N", "N", "N", "", ""}},
    {"EmptyBytesRead8", "<row TP_NByte=\"\"/>", {"", "", "", "", "8", "N", "N", "N", "", ""}},
    {"ValuesAsTyped",
     "<row Priority=\"3\" DP=\"1\" PGN=\"0x1FFFF\" SA=\"$FF\" TP_NByte=\"16\" On_Request=\"N\" "
     "On_Data_Change=\"Y\" On_Timer=\"y\" SendTimer=\"100\" Mnemonic=\"&lt;out&gt;\"/>",
     {"3", "1", "0x1FFFF", "$FF", "16", "N", "Y", "y", "100", "<out>"}},
    {"PresentButEmptyTriggersStayEmpty",
     "<row On_Request=\"\" On_Data_Change=\"\" On_Timer=\"\"/>",
     {"", "", "", "", "8", "", "", "", "", ""}},
    // The older form: T_Type alone decides, whatever the On_* attributes say.
    {"TypeOnTimerOverridesFlags",
     "<row T_Type=\"On Timer\" On_Request=\"Y\" On_Data_Change=\"Y\" On_Timer=\"N\"/>",
     {"", "", "", "", "8", "N", "N", "Y", "", ""}},
    {"TypeOnDataChangeInAnyCase",
     "<row T_Type=\"on data CHANGE\"/>",
     {"", "", "", "", "8", "N", "Y", "N", "", ""}},
    {"UnknownTypeTicksNothing",
     "<row T_Type=\"On Request\" On_Request=\"Y\" On_Data_Change=\"Y\" On_Timer=\"Y\"/>",
     {"", "", "", "", "8", "N", "N", "N", "", ""}},
    {"EmptyTypeTicksNothing",
     "<row T_Type=\"\" On_Timer=\"Y\"/>",
     {"", "", "", "", "8", "N", "N", "N", "", ""}},
    {"TypeIsNotTrimmed",
     "<row T_Type=\" On Timer\"/>",
     {"", "", "", "", "8", "N", "N", "N", "", ""}},
};

class Transmit_Reading : public testing::TestWithParam<Reading_Case> {};

TEST_P(Transmit_Reading, FillsTheRow) {
    Temp_Folder folder;
    // Wraps the case's element in the root element the loader reads, so each case states only its
    // row.
    const auto file =
        folder.Write("J1939_Send_Frames.xml", std::string("<Transmit_J1939>") +
                                                  GetParam().row_element + "</Transmit_J1939>");
    Rule_Table table(transmit_j1939::List_Kind().layout);
    Result<Frame_File_Load> loaded = transmit_j1939::Load_Frames(file, table);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    // rows counts the rows read from the file, here the one element.
    EXPECT_EQ(loaded->rows, 1);
    EXPECT_EQ(test::Cells_Of(table, 1), GetParam().expected);
}

// Same naming as the validation suite, with the same limits on the characters a name may hold.
INSTANTIATE_TEST_SUITE_P(Cases, Transmit_Reading, testing::ValuesIn(Reading_Cases),
                         [](const testing::TestParamInfo<Reading_Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zr9
