/*
 * Tests saving and loading J1939 frame list files for every list kind in Lists, using
 * Save_Frame_File, Load_Frame_File and Parse_Frame_File. Each test builds a Rule_Table from the
 * list's layout, writes or reads a file inside a Temp_Folder and compares table contents with
 * All_Rows. Loads mostly go into a Stale_Table, so any row a load leaves untouched still reads
 * "stale" and fails the comparison. Frame_File_Bytes fixes the exact saved bytes for each kind,
 * and the failed-save test is built only where ZR9_CAN_SIMULATE_SHORT_DISK is defined.
 */
#include "frame_rows.h"
#include "j1939/frame_list_common.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "short_disk.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::All_Rows;
using test::List;
using test::List_Name;
using test::Lists;
using test::Row_Cells;
using test::Rows_File;
using test::Temp_Folder;

// Fills rows from 1 upward, because Set_Row numbers rows from 1, hence i + 1; rows past
// rows.size() keep what the new table holds.
Rule_Table Table_Of(const List& list, const std::vector<Row_Cells>& rows) {
    Rule_Table table(list.kind().layout);
    for (size_t i = 0; i < rows.size(); ++i)
        test::Set_Row(table, static_cast<int>(i) + 1, rows[i]);
    return table;
}

// A table whose every row holds something, to show that a load empties it first.
Rule_Table Stale_Table(const List& list) {
    Rule_Table table(list.kind().layout);
    // Every row of the layout gets ten cells, the column count the other tests write, so no row
    // starts out empty.
    for (int row = 1; row <= table.Rows(); ++row)
        test::Set_Row(table, row,
                      {"stale", "stale", "stale", "stale", "stale", "stale", "stale", "stale",
                       "stale", "stale"});
    return table;
}

// Compares against Rows() default Row_Cells values, one per row, so one leftover cell in any row
// makes this false.
bool Is_Empty(const Rule_Table& table) {
    return All_Rows(table) == std::vector<Row_Cells>(static_cast<size_t>(table.Rows()));
}

// Parameterized over each List, so every Frame_File test runs once per list kind and is named by
// List_Name.
class Frame_File : public testing::TestWithParam<List> {};

// Full of what a file must carry through unchanged: XML-special characters, text beyond
// ASCII, blanks around values, numbers in their typed form, empty cells.
TEST_P(Frame_File, FullListComesBackAsItWasSaved) {
    const List& list = GetParam();
    // Indexed by (row + column) % 10 so each cell's text shifts with its position, and the row
    // number is appended so no two rows match; for example row 3, column 4 takes values[7] plus
    // "3", giving "&amp;3".
    const char* values[] = {"Öltemperatur °C – 油温",
                            "a<b> & \"c\" 'd'",
                            " 12 ",
                            "0x1FFFF",
                            "$FF",
                            "Y",
                            "N",
                            "&amp;",
                            "]]>",
                            "-7"};
    Rule_Table table(list.kind().layout);
    for (int row = 1; row <= table.Rows(); ++row)
        for (int column = 1; column <= 10; ++column) {
            // Only column 10 of even rows is empty, so that column holds both empty and filled
            // cells.
            const bool empty = column == 10 && row % 2 == 0;
            table.Set_Text(row, column,
                           empty ? "" : values[(row + column) % 10] + std::to_string(row));
        }

    Temp_Folder folder;
    const fs::path file = folder / list.file_name;
    Status saved = Save_Frame_File(file, table, list.kind());
    ASSERT_TRUE(saved.ok()) << saved.error().Describe();

    // Reading into a stale table means the final equality also proves that every row was
    // overwritten.
    Rule_Table reread = Stale_Table(list);
    Result<Frame_File_Load> loaded = Load_Frame_File(file, reread, list.kind());
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    // Every one of the 512 layout rows was filled, so all of them load and none is left over.
    EXPECT_EQ(loaded->rows, 512);
    EXPECT_EQ(loaded->rows_not_fitting, 0);
    EXPECT_EQ(All_Rows(reread), All_Rows(table));
}

TEST_P(Frame_File, MissingFileIsTheEmptyList) {
    const List& list = GetParam();
    Temp_Folder folder;
    const fs::path file = folder / list.file_name;
    // The table starts stale, so the emptiness check shows that a missing file still clears every
    // row.
    Rule_Table table = Stale_Table(list);

    Result<Frame_File_Load> loaded = Load_Frame_File(file, table, list.kind());
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(loaded->rows, 0);
    EXPECT_TRUE(Is_Empty(table));
    EXPECT_FALSE(fs::exists(file)) << "a load never creates the file";
}

TEST_P(Frame_File, OnlyElementsUnderTheFirstTopLevelNodeAreRows) {
    const List& list = GetParam();
    const std::string root = list.kind().root;
    struct Case {
        std::string content;
        int rows;
    };
    // Each case pairs file content with its expected row count; in the first one a comment and
    // stray text between the rows are skipped, which leaves two rows.
    const Case cases[] = {
        {"<" + root + ">\n  <row PGN=\"1\"/>\n  <!-- a note -->\n  text\n  <row PGN=\"2\"/>\n</" +
             root + ">",
         2},
        // Any root name will do, as the first node is taken whatever it is called.
        {"<Other><row PGN=\"1\"/></Other>", 1},
        // A leading comment is the first top-level node: it has no rows.
        {"<!--x--><" + root + "><row PGN=\"1\"/></" + root + ">", 0},
    };
    Temp_Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const fs::path file = folder.Write(list.file_name, c.content);
        Rule_Table table = Stale_Table(list);
        Result<Frame_File_Load> loaded = Load_Frame_File(file, table, list.kind());
        ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
        EXPECT_EQ(loaded->rows, c.rows);
        // Row r must hold PGN r. The row after the last loaded one must be empty, which shows that
        // the stale rows below were cleared.
        for (int row = 1; row <= c.rows; ++row)
            EXPECT_EQ(table.Text(row, list.pgn_column), std::to_string(row));
        EXPECT_EQ(table.Text(c.rows + 1, list.pgn_column), "");
    }
}

TEST_P(Frame_File, RowsBeyond512AreCountedNotLoaded) {
    const List& list = GetParam();
    Temp_Folder folder;
    // Rows_File writes 513 row elements, one more than the 512 the layout holds.
    const fs::path file = folder.Write(list.file_name, Rows_File(list, 513));
    Rule_Table table(list.kind().layout);

    Result<Frame_File_Load> loaded = Load_Frame_File(file, table, list.kind());
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    EXPECT_EQ(loaded->rows, 512);
    EXPECT_EQ(loaded->rows_not_fitting, 1);
    // Row 512 holds the 512th element, so the rows that fit are the first 512 in file order.
    EXPECT_EQ(table.Text(512, list.pgn_column), "512");
}

TEST_P(Frame_File, MalformedFileIsAnErrorNamingFileAndLine) {
    const List& list = GetParam();
    const std::string root = list.kind().root;
    struct Case {
        std::string content;
        int line;
    };
    const Case cases[] = {
        {"<" + root + ">\n<row PGN=\"1\"/>\n<row PGN/>\n</" + root + ">", 3},
        {"<" + root + ">\n<row PGN=\"1\"/>\n\n<row PGN=\"2\"/>\n</Wrong>", 5},
        {"", 1},
    };
    Temp_Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const fs::path file = folder.Write(list.file_name, c.content);
        Rule_Table table = Stale_Table(list);

        Result<Frame_File_Load> loaded = Load_Frame_File(file, table, list.kind());
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().file, file);
        EXPECT_EQ(loaded.error().line, c.line) << loaded.error().Describe();
        // A failed load still leaves the table empty rather than stale.
        EXPECT_TRUE(Is_Empty(table));
    }
}

#ifdef ZR9_CAN_SIMULATE_SHORT_DISK
TEST_P(Frame_File, FailedSaveLeavesThePreviousFileWhole) {
    const List& list = GetParam();
    Temp_Folder folder;
    const std::string previous = Rows_File(list, 2);
    const fs::path file = folder.Write(list.file_name, previous);
    const Rule_Table table =
        Table_Of(list, std::vector<Row_Cells>(100, {"1", "1", "1", "1", "1", "1", "1", "1", "1",
                                                    "a long mnemonic to grow the file"}));

    Status saved;
    {
        // Short_Disk lives only inside this block and is given previous.size() + 16, which is far
        // too small for 100 rows with long mnemonics; the block ends before the file is read back.
        test::Short_Disk limit(previous.size() + 16);
        saved = Save_Frame_File(file, table, list.kind());
    }
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().file, file);
    EXPECT_EQ(Temp_Folder::Read(file), previous);
    // After the failed save the folder must hold exactly one entry, the untouched original.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}
#endif

INSTANTIATE_TEST_SUITE_P(Lists, Frame_File, testing::ValuesIn(Lists), List_Name);

// kind is a function that returns the list kind, rows fill the table from row 1, and bytes is the
// whole expected file content.
struct Bytes_Case {
    const char* name;
    const Frame_List_Kind& (*kind)();
    std::vector<Row_Cells> rows;
    const char* bytes;
};

// Failures name the case.
void PrintTo(const Bytes_Case& c, std::ostream* out) {
    *out << c.name;
}

// The empty cases show that an empty list still writes its root element and the trailing comment.
// In attribute values, <, & and " are escaped while > is written as it stands.
const Bytes_Case Bytes_Cases[] = {
    {"ReceiveEmpty", receive_j1939::List_Kind, {}, "<Receive_J1939/><!--SW_VERSION = 1.000-->"},
    {"TransmitEmpty", transmit_j1939::List_Kind, {}, "<Transmit_J1939/><!--SW_VERSION = 1.000-->"},
    // Texts as typed; never-ticked boxes give empty attributes; the empty PGN of row 3 ends
    // the list.
    {"Receive",
     receive_j1939::List_Kind,
     {{"0", "0xFEEC", "0", "Y", "0", "20", "N", "Y", "10000", "VI <vehicle> & \"id\""},
      {"1", "65262", "239", "", "", "", "", "", "", ""},
      {"0", "", "0", "N", "", "", "N", "N", "1000", "not written"}},
     "<Receive_J1939>"
     "<row DP=\"0\" PGN=\"0xFEEC\" SA=\"0\" TP=\"Y\" TP_Start=\"0\" TP_NByte=\"20\" Delete=\"N\" "
     "OnRequest=\"Y\" OnReq_Time=\"10000\" Mnemonic=\"VI &lt;vehicle> &amp; &quot;id&quot;\"/>"
     "<row DP=\"1\" PGN=\"65262\" SA=\"239\" TP=\"\" TP_Start=\"\" TP_NByte=\"\" Delete=\"\" "
     "OnRequest=\"\" OnReq_Time=\"\" Mnemonic=\"\"/>"
     "</Receive_J1939><!--SW_VERSION = 1.000-->"},
    {"Transmit",
     transmit_j1939::List_Kind,
     {{"6", "0", "0x1FFFF", "255", "8", "Y", "N", "Y", "1000", "Öl °C"},
      {"3", "1", "61184", "128", "16", "", "", "", "", ""},
      {"3", "1", "", "128", "16", "N", "N", "N", "", "not written"}},
     "<Transmit_J1939>"
     "<row Priority=\"6\" DP=\"0\" PGN=\"0x1FFFF\" SA=\"255\" TP_NByte=\"8\" On_Request=\"Y\" "
     "On_Data_Change=\"N\" On_Timer=\"Y\" SendTimer=\"1000\" Mnemonic=\"Öl °C\"/>"
     "<row Priority=\"3\" DP=\"1\" PGN=\"61184\" SA=\"128\" TP_NByte=\"16\" On_Request=\"\" "
     "On_Data_Change=\"\" On_Timer=\"\" SendTimer=\"\" Mnemonic=\"\"/>"
     "</Transmit_J1939><!--SW_VERSION = 1.000-->"},
};

class Frame_File_Bytes : public testing::TestWithParam<Bytes_Case> {};

// Compares the entire file as text, which fixes attribute order, escaping, the root name and the
// trailing comment all at once.
TEST_P(Frame_File_Bytes, AreExactlyTheList) {
    const Bytes_Case& c = GetParam();
    Rule_Table table(c.kind().layout);
    for (size_t i = 0; i < c.rows.size(); ++i)
        test::Set_Row(table, static_cast<int>(i) + 1, c.rows[i]);
    Temp_Folder folder;
    const fs::path file = folder / "frames.xml";
    Status saved = Save_Frame_File(file, table, c.kind());
    ASSERT_TRUE(saved.ok()) << saved.error().Describe();
    EXPECT_EQ(Temp_Folder::Read(file), c.bytes);
}

// Each instance is named after Bytes_Case::name.
INSTANTIATE_TEST_SUITE_P(Cases, Frame_File_Bytes, testing::ValuesIn(Bytes_Cases),
                         [](const testing::TestParamInfo<Bytes_Case>& info) {
                             return std::string(info.param.name);
                         });

// Parse_Frame_File takes the text together with a file name instead of reading a path. Both tables
// start stale, so rows 4 onward must be cleared the same way on both paths.
TEST_P(Frame_File, ReadFromMemoryItFillsTheTableAsTheFileDoes) {
    Temp_Folder folder;
    const std::string text = Rows_File(GetParam(), 3);
    Rule_Table from_file = Stale_Table(GetParam());
    Rule_Table from_memory = Stale_Table(GetParam());
    const Result<Frame_File_Load> file_load =
        Load_Frame_File(folder.Write(GetParam().file_name, text), from_file, GetParam().kind());
    const Result<Frame_File_Load> memory_load =
        Parse_Frame_File(text, GetParam().file_name, from_memory, GetParam().kind());
    // Result converts to bool, which lets both loads be asserted together before their rows are
    // compared.
    ASSERT_TRUE(file_load && memory_load);
    EXPECT_EQ(memory_load->rows, 3);
    EXPECT_EQ(All_Rows(from_memory), All_Rows(from_file));
}

} // namespace
} // namespace zr9
