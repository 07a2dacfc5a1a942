// The two frame lists as CSV files: exported, edited in a spreadsheet and imported through the
// lists' own reading rules and checks.
#include "common/text_encoding.h"
#include "frame_rows.h"
#include "j1939/frame_list_common.h"
#include "j1939/j1939_texts.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {

// Google Test prints refusals through this when an expectation on a vector of them fails, so a
// mismatch shows each refusal's file line, list row and reason instead of raw bytes.
inline void PrintTo(const Csv_Refusal& refusal, std::ostream* out) {
    *out << "{line " << refusal.line << ", row " << refusal.row << ": " << refusal.reason << "}";
}

namespace {

using test::All_Rows;
using test::List;
using test::List_Name;
using test::Lists;
using test::Row_Cells;

// The UTF-8 byte-order mark. The export begins with it, as the expected text below shows, and the
// spreadsheet file is given it too.
constexpr const char* Bom = "\xEF\xBB\xBF";

// Each text holds something a CSV field must carry intact: comma, semicolon, tab, quotes, a CR LF
// inside the field, leading and trailing blanks, and letters beyond ASCII. The last one mixes
// several of these.
const char* const Awkward_Texts[] = {"EEC1",     "a,b",     "a;b", "say \"hi\"", "two\r\nlines",
                                     " blanks ", "油温 °C", "\"",  "tab\there",  "Öl; \"T\", °C"};

// Cycles through a table by row number. For example, row 7 over the five PGN forms takes index 7 %
// 5 = 2, which is "$FF00". Rows here are never negative.
template <size_t N> const char* Pick(const char* const (&values)[N], int row) {
    return values[static_cast<size_t>(row) % N];
}

// Row `row` of a full list that passes the list's check: numbers in every form the cells take,
// check boxes ticked, unticked and never set, descriptions full of what CSV must carry.
Row_Cells Valid_Row(const List& list, int row) {
    // The three boxes are picked at row, row + 1 and row + 2, so within one row the box columns
    // never share a value, and across three rows each column takes all three.
    const char* const boxes[] = {"Y", "N", ""};
    // The row number is appended so that no two mnemonics are alike, even where the ten awkward
    // texts repeat.
    const std::string mnemonic = Pick(Awkward_Texts, row) + std::to_string(row);
    if (list.kind().root == std::string(frame_file::Receive_Root)) {
        // PGNs in decimal, 0x hex, $ hex, with a leading blank and with a plus sign. The
        // round-trip test asserts that the whole list still passes the check, so every form must
        // be accepted.
        const char* const pgns[] = {"61444", "0xFEEC", "$FF00", " 65262", "+7"};
        const char* const times[] = {"1000", "0x10", " 250"};
        // Two kept bytes each: 512 frames keep 1024 bytes of the 1440.
        return {std::to_string(row % 2),
                Pick(pgns, row),
                std::to_string(row % 240),
                Pick(boxes, row),
                "0",
                "2",
                Pick(boxes, row + 1),
                Pick(boxes, row + 2),
                Pick(times, row),
                mnemonic};
    }
    // The transmit forms also reach the extremes: 0x1FFFF as the largest PGN and 0 as the
    // smallest.
    const char* const pgns[] = {"65280", "0x1FFFF", "$FF", "0", " 12"};
    const char* const timers[] = {"100", "0xFFFF", " 1"};
    // The PGN is kept as text so that the next line can pair the 0x1FFFF spelling with Data Page
    // 0.
    const std::string pgn = Pick(pgns, row);
    // A PGN above 0xFFFF holds the data page itself: it goes with Data Page 0.
    const std::string page = pgn == "0x1FFFF" ? "0" : std::to_string(row % 2);
    // One data byte each: 512 frames fill the 512 bytes.
    return {std::to_string(row % 8),
            page,
            pgn,
            std::to_string(row % 256),
            "1",
            Pick(boxes, row),
            Pick(boxes, row + 1),
            Pick(boxes, row + 2),
            Pick(timers, row),
            mnemonic};
}

// A list that an import must not touch when it refuses.
Frame_List_Editor Earlier_List(const List& list) {
    // A single row marked "earlier". Tests compare against it to show that a refused import leaves
    // the list as it was, and that a taken import replaces it.
    Frame_List_Editor editor(list.kind());
    test::Set_Row(editor.Table(), 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "earlier"});
    return editor;
}

// Each test of this suite runs once per entry of Lists, receive and transmit.
class Frame_Csv : public testing::TestWithParam<List> {};

TEST_P(Frame_Csv, AnExportReadBackIsTheSameList) {
    const Text_Table texts;
    Frame_List_Editor list(GetParam().kind());
    for (int row = 1; row <= Frame_List_Rows; ++row)
        test::Set_Row(list.Table(), row, Valid_Row(GetParam(), row));
    // The list must pass first. Otherwise a failed round trip could come from the rows themselves
    // rather than from the export or import.
    ASSERT_EQ(list.Check_Rows(texts), std::nullopt);

    for (Csv_Separator separator :
         {Csv_Separator::Comma, Csv_Separator::Semicolon, Csv_Separator::Tab}) {
        // Importing over a list that already holds a row shows that the import replaces the old
        // contents rather than merging with them.
        Frame_List_Editor reread = Earlier_List(GetParam());
        const Csv_Import imported = reread.Import_Csv(list.Export_Csv(texts, separator), texts);
        ASSERT_TRUE(imported) << Describe(imported.refused.front(), texts);
        EXPECT_EQ(imported.rows, Frame_List_Rows);
        // The separator is streamed as its character, so a failure names the separator that lost
        // data.
        EXPECT_EQ(All_Rows(reread.Table()), All_Rows(list.Table())) << static_cast<char>(separator);
    }
}

// Row 2 is left without a PGN, so the export stops there and row 3 never appears. The header holds
// the default titles, the separator is a comma and every line ends in CR LF.
TEST_P(Frame_Csv, ExportHoldsTheRowsOfTheListAsTheFileDoes) {
    const Text_Table texts;
    Frame_List_Editor list(GetParam().kind());
    test::Set_Row(list.Table(), 1, {"0", "1", "2", "Y", "", "", "N", "", "", "x"});
    // The list ends at the first row without a PGN.
    test::Set_Row(list.Table(), 3, {"0", "1", "2", "Y", "", "", "N", "", "", "after the end"});
    const std::string csv = list.Export_Csv(texts);
    const bool receive = list.Kind().root == std::string(frame_file::Receive_Root);
    EXPECT_EQ(csv, std::string(Bom) +
                       (receive ? "Data Page,PGN,Source Address,Transport Protocol,Start Byte,N "
                                  "Byte,Cancel Data,On Request,Time(ms),Mnemonic\r\n"
                                : "Priority,Data Page,PGN,Source Address,N Bytes,Request,Data "
                                  "Change,On Timer,Send Timer,Mnemonic\r\n") +
                       "0,1,2,Y,,,N,,,x\r\n");
}

// As a German spreadsheet saves it, with the titles of the language in use: semicolons, CR LF,
// the byte-order mark, quotes only where a field needs them, a line of empty fields. Every
// refused row is told, the file's problems and the window's checks alike.
TEST(ReceiveCsv, ASpreadsheetsSemicolonFileWithRefusedRows) {
    // Every title but the PGN title is replaced, so the file's header must match these German
    // names and keep "PGN" as it is.
    Text_Table german;
    german.Set_Text(receive_text::Title_DP, "Datenseite");
    german.Set_Text(receive_text::Title_SA, "Quelladresse");
    german.Set_Text(receive_text::Title_TP, "Transportprotokoll");
    german.Set_Text(receive_text::Title_TP_Start, "Startbyte");
    german.Set_Text(receive_text::Title_TP_NByte, "Anzahl Bytes");
    german.Set_Text(receive_text::Title_Delete, "Daten löschen");
    german.Set_Text(receive_text::Title_OnRequest, "Auf Anfrage");
    german.Set_Text(receive_text::Title_OnReq_Time, "Zeit(ms)");
    german.Set_Text(receive_text::Title_Mnemonic, "Beschreibung");
    const std::string csv =
        std::string(Bom) +
        "Datenseite;PGN;Quelladresse;Transportprotokoll;Startbyte;Anzahl Bytes;Daten löschen;"
        "Auf Anfrage;Zeit(ms);Beschreibung\r\n"
        "0;61444;0;N;0;8;Y;N;1000;\"EEC1; Motor\"\r\n"
        "0;65262;240;N;0;8;Y;N;1000;ET1\r\n"
        "2;65265;0;N;0;8;N;N;1000;CCVS\r\n"
        "0;0xFEEC;0;ja;0;20;N;Y;10000;VI\r\n"
        "0;65266;0;N;;;N;WAHR;1;x\r\n"
        "0;65267;0;N;0;8;N;true;1;x\r\n"
        ";;;;;;;;;\r\n"
        "1;65268;0;0;0;8;0;0;;\"zwei\r\nZeilen\"\r\n"
        "0;;0;N;0;8;N;N;1000;kein PGN\r\n"
        "0;1;0;N;0;8;N;N;1000;nach dem Ende\r\n";
    const std::string tick_help = " is neither ticked nor unticked. Write Y or N (1, 0, true and "
                                  "false are read too).";
    const std::vector<Csv_Refusal> expected = {
        {3, 2, "Error in row 2!! Source Address must be between 0 and 239"},
        {4, 3, "Row 3, column \"Datenseite\": \"2\" is not one of its choices: 0, 1."},
        {4, 3, "Error in row 3!! Data Page must be 0 or 1, not \"2\""},
        {5, 4, "Row 4, column \"Transportprotokoll\": \"ja\"" + tick_help},
        {5, 4, "Error in row 4!! The Number Bytes plus Start Byte must be minor of 9"},
        {6, 5, "Row 5, column \"Auf Anfrage\": \"WAHR\"" + tick_help},
        {7, 6, "Error in row 6!! Time(ms) must be between 0 and 10000000"},
        {11, 8,
         "Row 8: the column \"PGN\" is empty, and a row without it ends the list. Fill it in, or "
         "remove the row."},
    };
    const List& receive = Lists[0];
    Frame_List_Editor list = Earlier_List(receive);
    const Csv_Import imported = list.Import_Csv(csv, german);
    EXPECT_EQ(imported.separator, Csv_Separator::Semicolon);
    EXPECT_EQ(imported.refused, expected);
    // A refused import leaves the earlier list untouched.
    EXPECT_EQ(All_Rows(list.Table()), All_Rows(Earlier_List(receive).Table()));

    // Mended, the same file is taken whole; 0 and 1 read as the boxes the file stores.
    std::string mended = csv;
    // Each replacement mends one refused row. With ";ja;" made ";Y;" the 20 bytes of row 4 pass.
    // Row 5 keeps time 1 with its box unticked, while ticked row 6 needs 2.
    for (auto [wrong, right] : {std::pair{";240;", ";239;"},
                                {"2;65265", "1;65265"},
                                {";ja;", ";Y;"},
                                {"WAHR", "false"},
                                {"true;1;", "true;2;"},
                                {"0;;0;N", "0;9;0;N"}})
        mended.replace(mended.find(wrong), std::string(wrong).size(), right);
    const Csv_Import taken = list.Import_Csv(mended, german);
    ASSERT_TRUE(taken) << Describe(taken.refused.front(), german);
    // Nine rows are taken. The empty-field line is skipped, and once row 8 has a PGN the list no
    // longer ends there, so "nach dem Ende" becomes row 9.
    EXPECT_EQ(taken.rows, 9);
    EXPECT_EQ(test::Cells_Of(list.Table(), 1),
              (Row_Cells{"0", "61444", "0", "N", "0", "8", "Y", "N", "1000", "EEC1; Motor"}));
    EXPECT_EQ(test::Cells_Of(list.Table(), 5),
              (Row_Cells{"0", "65266", "0", "N", "", "", "N", "N", "1", "x"}));
    EXPECT_EQ(test::Cells_Of(list.Table(), 7),
              (Row_Cells{"1", "65268", "0", "N", "0", "8", "N", "N", "", "zwei\r\nZeilen"}));
    // Nothing is written past the nine rows.
    EXPECT_EQ(test::Cells_Of(list.Table(), 10), Row_Cells{});
}

// Writes the FF FE mark, then each UTF-16 unit low byte first, the way a spreadsheet's "Unicode
// text" is stored.
std::string Utf16_Le_With_Mark(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : Utf8_To_Utf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// As a spreadsheet saves "Unicode text": UTF-16 with tabs. The byte total over the limit is
// told once, at the frame that passes it.
TEST(TransmitCsv, ATabFileWithRefusedRows) {
    const Text_Table texts;
    const std::string csv = Utf16_Le_With_Mark(
        "Priority\tData Page\tPGN\tSource Address\tN Bytes\tRequest\tData Change\tOn Timer\t"
        "Send Timer\tMnemonic\r\n"
        "6\t0\t65280\t39\t8\tN\tY\tY\t100\t\"Sollwert, \"\"Drehzahl\"\"\"\r\n"
        "8\t0\t1\t1\t8\tN\tN\tN\t\tx\r\n"
        "3\t0\t0x20000\t1\t8\tN\tN\tN\t\tx\r\n"
        "3\t0\t1\t256\t8\tN\tN\tN\t\tx\r\n"
        "3\t0\t1\t1\t0\tN\tN\tN\t\tx\r\n"
        "3\t0\t1\t1\t500\tN\tN\tN\t\tx\r\n"
        "3\t0\t1\t1\t8\tN\tN\tyes\t0\tx\r\n"
        "3\t0\t1\t1\t8\tN\tN\tY\t70000\tx\r\n"
        "3\t0\t1\t1\t\tN\tN\tN\t\tx\r\n");
    // Refused rows are left out of the byte total. Rows 1 and 6 pass with 8 + 500 = 508 bytes, and
    // row 7 brings the total to 516, so the total is told there. Row 9 adds more, but the total is
    // not told again.
    const std::vector<Csv_Refusal> expected = {
        {3, 2, "Error in row 2!! Priority must be between 0 and 7"},
        {4, 3, "Error in row 3!! PGN must be between 0x00000 and 0x1FFFF"},
        {5, 4, "Error in row 4!! Source Address must be between 0 and 255"},
        {6, 5, "Error in row 5!! Num Byte must be between 0 and 512"},
        {8, 7, "Error!! Too many bytes of data, the max number is 512"},
        {9, 8, "Error in row 8!! Send Timer must be between 1 and 65535 ms"},
    };
    const List& transmit = Lists[1];
    Frame_List_Editor list = Earlier_List(transmit);
    const Csv_Import imported = list.Import_Csv(csv, texts);
    // The tab separator is found from the file itself, after UTF-16 is read.
    EXPECT_EQ(imported.separator, Csv_Separator::Tab);
    EXPECT_EQ(imported.refused, expected);
    EXPECT_EQ(All_Rows(list.Table()), All_Rows(Earlier_List(transmit).Table()));
}

// The header names only some columns, in another order and with short names such as DP and SA.
// Each column left out gets the value shown for it in the case.
TEST(FrameCsv, ColumnsLeftOutTakeWhatTheFileReaderGivesAMissingAttribute) {
    const Text_Table texts;
    const struct {
        const char* label;
        const List& list;
        std::string csv;
        Row_Cells row;
    } cases[] = {
        {"receive: boxes unticked, the usual request period",
         Lists[0],
         "PGN;DP;SA\r\n1;0;2\r\n",
         {"0", "1", "2", "N", "", "", "N", "N", "1000", ""}},
        {"transmit: one CAN frame's bytes, no trigger",
         Lists[1],
         "PGN,Priority,DP,SA\r\n1,6,0,2\r\n",
         {"6", "0", "1", "2", "8", "N", "N", "N", "", ""}},
        {"transmit: boxes from 1, 0, true, false, yes, no in any case",
         Lists[1],
         "PGN,Priority,DP,SA,Request,Data Change,On Timer,Send Timer\r\n"
         "1,6,0,2,1,FALSE, Yes ,5\r\n",
         {"6", "0", "1", "2", "8", "Y", "N", "Y", "5", ""}},
    };
    for (const auto& c : cases) {
        Frame_List_Editor list(c.list.kind());
        const Csv_Import imported = list.Import_Csv(c.csv, texts);
        // The label names the case, because the loop runs every case under one test.
        ASSERT_TRUE(imported) << c.label << ": " << Describe(imported.refused.front(), texts);
        EXPECT_EQ(test::Cells_Of(list.Table(), 1), c.row) << c.label;
    }
}

// The check that the import tells row by row is the window's check: its first problem is the
// one the window shows.
TEST_P(Frame_Csv, RowProblemsStartWithTheWindowsMessage) {
    const Text_Table texts;
    Frame_List_Editor list(GetParam().kind());
    for (int row = 1; row <= 4; ++row)
        test::Set_Row(list.Table(), row, Valid_Row(GetParam(), row));
    // Neither value is empty, so neither ends the list. Both rows stay in it and are each
    // reported.
    list.Table().Set_Text(2, GetParam().pgn_column, "-1");
    list.Table().Set_Text(4, GetParam().pgn_column, "zz");
    const std::vector<Row_Problem> problems = list.Row_Problems(texts);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].row, 2);
    EXPECT_EQ(problems[1].row, 4);
    // The message Check_Rows gives alone is the first of the row problems.
    EXPECT_EQ(list.Check_Rows(texts), problems[0].message);
}

// List_Name names each instance after its list, so failures read as Receive or Transmit.
INSTANTIATE_TEST_SUITE_P(Lists, Frame_Csv, testing::ValuesIn(Lists), List_Name);

} // namespace
} // namespace zr9
