/*
 * Tests the receive frame list: its column titles and hints, the checks and messages of
 * Controllo_Dati, and how Load_Frames fills a row from a row element. Validation cases build rows
 * from Receive_Row with designated initializers, and fields left out keep Receive_Row's defaults,
 * which pass on their own, as the cases made only of {} rows show. Each case expects no message or
 * exactly the first failing message, in the English of a default Text_Table.
 * MessagesFollowTheLanguage shows that the message parts are looked up in the Text_Table that is
 * passed in.
 */
#include "frame_rows.h"
#include "j1939/receive_frames.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {
namespace {

using test::Receive_List;
using test::Receive_Row;
using test::Row_Cells;
using test::Temp_Folder;

// Returns count copies of the same row, used to reach the byte limit.
std::vector<Receive_Row> Repeat(int count, const Receive_Row& row) {
    return std::vector<Receive_Row>(static_cast<size_t>(count), row);
}

// Takes the rows by value, appends last and returns the longer list.
std::vector<Receive_Row> Then(std::vector<Receive_Row> rows, const Receive_Row& last) {
    rows.push_back(last);
    return rows;
}

// Validates with a default Text_Table; nullopt means the list passes.
std::optional<std::string> Check(const std::vector<Receive_Row>& rows) {
    return receive_j1939::Controllo_Dati(Receive_List(rows), Text_Table());
}

TEST(Receive_Frames, ColumnsShowTheirTitlesAndHints) {
    const Text_Table texts;
    const Table_Layout& layout = receive_j1939::List_Kind().layout;
    std::vector<std::string> titles;
    std::vector<std::string> hints;
    // The layout has eleven columns, index 0 included, so hints[1] belongs to Data Page and
    // hints[10] to Mnemonic; a column without hint_text gets "".
    for (const Column_Layout& column : layout.columns) {
        titles.push_back(texts.Get_Text(column.title_text));
        hints.push_back(column.hint_text ? texts.Get_Text(column.hint_text) : "");
    }
    EXPECT_EQ(layout.rows, 512);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"N", "Data Page", "PGN", "Source Address",
                                        "Transport Protocol", "Start Byte", "N Byte", "Cancel Data",
                                        "On Request", "Time(ms)", "Mnemonic"}));
    EXPECT_EQ(hints[1], "Select the Data Page of J1939 Frame, 0 or 1");
    EXPECT_EQ(hints[10], "Insert a description of the CAN Frame");
}

struct Validation_Case {
    const char* name;
    std::vector<Receive_Row> rows;
    const char* message; // none: the list passes
};

// Failures name the case.
void PrintTo(const Validation_Case& c, std::ostream* out) {
    *out << c.name;
}

// In EmptyPgnEndsTheList, row 4 has an empty DP and garbage PGN and would fail if it were checked.
// The TP bounds work out as 1000 + 785 = 1785, which passes, and 1000 + 786 = 1786, which fails.
// In TpSumDoesNotWrapAround, 1785 + 2147483647 exceeds a 32-bit int and must still be reported as
// out of range.
const Validation_Case Validation_Cases[] = {
    // The first empty PGN ends the list: what follows is never looked at.
    {"EmptyPgnEndsTheList", {{}, {}, {.PGN = ""}, {.DP = "", .PGN = "garbage"}}, nullptr},
    {"BlanksInPgnAreContent",
     {{.PGN = " "}},
     "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
    {"EmptyDataPage", {{.DP = ""}}, "Error in row 1!! Data Page must be 0 or 1"},
    // The image adds DP x 65536 to the PGN: page 2 would set the reserved extended data page.
    {"DataPage2", {{.DP = "2"}}, "Error in row 1!! Data Page must be 0 or 1, not \"2\""},
    {"DataPage1", {{.DP = "1", .PGN = "0xFFFF"}}, nullptr},
    {"Pgn65535", {{.PGN = "65535"}}, nullptr},
    {"Pgn65536", {{.PGN = "65536"}}, "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
    {"PgnHex0xFFFF", {{.PGN = "0xFFFF"}}, nullptr},
    {"Sa239", {{.SA = "239"}}, nullptr},
    {"Sa240", {{.SA = "240"}}, "Error in row 1!! Source Address must be between 0 and 239"},
    // Transport protocol.
    {"TpStart1000Bytes785", {{.TP = "Y", .TP_Start = "1000", .TP_NByte = "785"}}, nullptr},
    {"TpStart1000Bytes786",
     {{.TP = "Y", .TP_Start = "1000", .TP_NByte = "786"}},
     "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
    {"TpEmptyStart",
     {{.TP = "Y", .TP_Start = "", .TP_NByte = "8"}},
     "Error in row 1!! Start Byte must be between 0 and 1785"},
    {"TpStart1786",
     {{.TP = "Y", .TP_Start = "1786", .TP_NByte = "0"}},
     "Error in row 1!! Start Byte must be between 0 and 1785"},
    {"TpNegativeBytes",
     {{.TP = "Y", .TP_Start = "0", .TP_NByte = "-1"}},
     "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
    {"TpSumDoesNotWrapAround",
     {{.TP = "Y", .TP_Start = "1785", .TP_NByte = "2147483647"}},
     "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
    // Only "Y" ticks the box: a lower-case y is a single CAN frame, bound to 8 bytes.
    {"TpLowerCaseIsNotTicked",
     {{.TP = "y", .TP_Start = "1000", .TP_NByte = "785"}},
     "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
    // One CAN frame.
    {"BothEmpty", {{.TP_Start = "", .TP_NByte = ""}}, nullptr},
    {"OnlyStart",
     {{.TP_Start = "0", .TP_NByte = ""}},
     "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
    {"OnlyBytes",
     {{.TP_Start = "", .TP_NByte = "8"}},
     "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
    {"BlankStartIsEmpty",
     {{.TP_Start = "   ", .TP_NByte = "8"}},
     "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
    {"Start5Bytes4",
     {{.TP_Start = "5", .TP_NByte = "4"}},
     "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
    {"Start4Bytes4", {{.TP_Start = "4", .TP_NByte = "4"}}, nullptr},
    {"Start0Bytes8", {{.TP_Start = "0", .TP_NByte = "8"}}, nullptr},
    {"Start0Bytes0", {{.TP_Start = "0", .TP_NByte = "0"}}, nullptr},
    // Each value on its own before the sum, so that a negative one cannot lower the sum.
    {"StartMinus5Bytes8",
     {{.TP_Start = "-5", .TP_NByte = "8"}},
     "Error in row 1!! The Start Byte must be between 1 and 8"},
    {"UnreadableStart",
     {{.TP_Start = "abc", .TP_NByte = "8"}},
     "Error in row 1!! The Start Byte must be between 1 and 8"},
    {"Start0BytesMinus1",
     {{.TP_Start = "0", .TP_NByte = "-1"}},
     "Error in row 1!! The Number Bytes must be between 1 and 8"},
    {"UnreadableBytes",
     {{.TP_Start = "0", .TP_NByte = "8 "}},
     "Error in row 1!! The Number Bytes must be between 1 and 8"},
    {"StartBeforeBytes",
     {{.TP_Start = "-5", .TP_NByte = "abc"}},
     "Error in row 1!! The Start Byte must be between 1 and 8"},
    {"StartMinus5Bytes20",
     {{.TP_Start = "-5", .TP_NByte = "20"}},
     "Error in row 1!! The Start Byte must be between 1 and 8"},
    // On Request.
    {"RequestTime1",
     {{.OnRequest = "Y", .OnReq_Time = "1"}},
     "Error in row 1!! Time(ms) must be between 0 and 10000000"},
    {"RequestTime2", {{.OnRequest = "Y", .OnReq_Time = "2"}}, nullptr},
    {"RequestTime10000000", {{.OnRequest = "Y", .OnReq_Time = "10000000"}}, nullptr},
    {"RequestTime10000001",
     {{.OnRequest = "Y", .OnReq_Time = "10000001"}},
     "Error in row 1!! Time(ms) must be between 0 and 10000000"},
    {"NoRequestIgnoresEmptyTime", {{.OnRequest = "N", .OnReq_Time = ""}}, nullptr},
    {"NeverTickedRequestIgnoresTime", {{.OnRequest = "", .OnReq_Time = "1"}}, nullptr},
    // Only the first failure is reported: the first faulty row, its first failing check.
    {"ErrorNamesItsRow",
     {{}, {}, {.SA = "240"}},
     "Error in row 3!! Source Address must be between 0 and 239"},
    {"FirstFaultyRowWins",
     {{}, {.SA = "240"}, {.DP = ""}},
     "Error in row 2!! Source Address must be between 0 and 239"},
    {"DataPageBeforePgn",
     {{.DP = "", .PGN = "70000"}},
     "Error in row 1!! Data Page must be 0 or 1"},
    {"PgnBeforeSa",
     {{.PGN = "70000", .SA = "240"}},
     "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
    {"SaBeforeBytes",
     {{.SA = "240", .TP_Start = "5"}},
     "Error in row 1!! Source Address must be between 0 and 239"},
    {"BytesBeforeRequestTime",
     {{.TP_Start = "5", .TP_NByte = "4", .OnRequest = "Y", .OnReq_Time = "1"}},
     "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
    // The total of kept bytes.
    {"Frames180Of8", Repeat(180, {}), nullptr},
    {"Frame181Of8", Repeat(181, {}), "Error!! Too many bytes of data, the max number is 1440"},
    // A frame with start and count given counts its count, not 8.
    {"Frames360Of4", Repeat(360, {.TP_Start = "4", .TP_NByte = "4"}), nullptr},
    {"Frame361Of4", Repeat(361, {.TP_Start = "4", .TP_NByte = "4"}),
     "Error!! Too many bytes of data, the max number is 1440"},
    {"OneTpFrameOf1441",
     {{.TP = "Y", .TP_Start = "0", .TP_NByte = "1441"}},
     "Error!! Too many bytes of data, the max number is 1440"},
    {"TotalBeforeRequestTime", Then(Repeat(180, {}), {.OnRequest = "Y", .OnReq_Time = "1"}),
     "Error!! Too many bytes of data, the max number is 1440"},
};

class Receive_Validation : public testing::TestWithParam<Validation_Case> {};

TEST_P(Receive_Validation, FirstFailureOnly) {
    const Validation_Case& c = GetParam();
    // A null message means the expected result is nullopt.
    EXPECT_EQ(Check(c.rows), c.message ? std::optional<std::string>(c.message) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, Receive_Validation, testing::ValuesIn(Validation_Cases),
                         [](const testing::TestParamInfo<Validation_Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(Receive_Frames, MessagesFollowTheLanguage) {
    Text_Table texts;
    texts.Set_Text(3335, "Errore nella riga ");
    texts.Set_Text(3338, ": indirizzo sorgente fuori campo");
    texts.Set_Text(3345, "Troppi byte, al massimo ");
    // The expected output is the row text, the row number and the address text joined with nothing
    // added; the total message is its text followed by the limit 1440.
    EXPECT_EQ(receive_j1939::Controllo_Dati(Receive_List({{}, {.SA = "240"}}), texts),
              "Errore nella riga 2: indirizzo sorgente fuori campo");
    EXPECT_EQ(receive_j1939::Controllo_Dati(Receive_List(Repeat(181, {})), texts),
              "Troppi byte, al massimo 1440");
}

struct Reading_Case {
    const char* name;
    const char* row_element;
    Row_Cells expected;
};

// Failures name the case.
void PrintTo(const Reading_Case& c, std::ostream* out) {
    *out << c.name;
}

// Missing attributes give empty DP, SA, start, count and mnemonic, "N" in the three boxes and 1000
// for OnReq_Time. Present attributes keep their text exactly, blanks and lower-case y included,
// whatever their order. Cells run DP, PGN, SA, TP, TP_Start, TP_NByte, Delete, OnRequest,
// OnReq_Time, Mnemonic.
const Reading_Case Reading_Cases[] = {
    {"MissingAttributesTakeTheirDefaults",
     "<row PGN=\"61444\"/>",
     {"", "61444", "", "N", "", "", "N", "N", "1000", ""}},
    {"EmptyAttributesStayEmpty",
     "<row DP=\"\" PGN=\"\" SA=\"\" TP=\"\" TP_Start=\"\" TP_NByte=\"\" Delete=\"\" OnRequest=\"\" "
     "OnReq_Time=\"\" Mnemonic=\"\"/>",
     {"", "", "", "", "", "", "", "", "", ""}},
    {"ValuesAsTypedInAnyOrder",
     "<row Mnemonic=\" VI \" OnReq_Time=\"$2710\" OnRequest=\"y\" Delete=\"Y\" TP_NByte=\"20\" "
     "TP_Start=\"007\" TP=\"Y\" SA=\"0x00\" PGN=\"0xFEEC\" DP=\"1\"/>",
     {"1", "0xFEEC", "0x00", "Y", "007", "20", "Y", "y", "$2710", " VI "}},
};

class Receive_Reading : public testing::TestWithParam<Reading_Case> {};

TEST_P(Receive_Reading, FillsTheRow) {
    Temp_Folder folder;
    const auto file =
        folder.Write("J1939_Rec_Frames.xml",
                     std::string("<Receive_J1939>") + GetParam().row_element + "</Receive_J1939>");
    Rule_Table table(receive_j1939::List_Kind().layout);
    // Load_Frames reads the file into a table built from the receive layout, and the single row
    // element lands in row 1.
    Result<Frame_File_Load> loaded = receive_j1939::Load_Frames(file, table);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(loaded->rows, 1);
    EXPECT_EQ(test::Cells_Of(table, 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Receive_Reading, testing::ValuesIn(Reading_Cases),
                         [](const testing::TestParamInfo<Reading_Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zr9
