/*
 * Tests the round trip between the variable list's table and its XML server file. Save writes
 * typed rows into a fixed document shape. Load and Parse_OPC_UA_Server_File fill a Rule_Table back
 * and report how many rows were read and how many did not fit. Each test builds rows with Put_Row,
 * writes or reads through a Temp_Folder, then compares cells with Get_Row and checks the Length
 * lock on its own. Malformed input and failed saves are checked for the file and line they report
 * and for what they leave behind on disk and in the table.
 */
#include "opcua/opcua_variables.h"
#include "opcua_test_support.h"
#include "short_disk.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zr9 {
namespace {

using test::Get_Row;
using test::Put_Row;
using test::Temp_Folder;
using test::Variable_Row;

// The row count of the list; RowsBeyondTheListAreCountedNotLoaded expects row M to hold "V250", so
// that test relies on M being 250.
constexpr int M = OPC_UA_Variable_Rows;

// Wraps row elements in the two nested elements and the trailing comment that Save writes, so
// saved text can be compared byte for byte.
std::string Document(std::string_view rows) {
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + std::string(rows) +
           "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.000-->";
}

TEST(OpcUaServerFile, WritesRowsUpToTheFirstRowWithoutAType) {
    Temp_Folder folder;
    OPC_UA_Variable_List list;
    // Ticked rows are written as Enable="Y" and unticked ones as "N".
    Put_Row(list.Table(), 1, {true, "Int16", "10", "2", "Speed", "Read Only", "km/h"});
    // Disabled rows are written too, their empty cells as empty attributes.
    Put_Row(list.Table(), 2, {false, "String", "", "32", "A & <b> \"c\"", "Read/Write", ""});
    // Row 3's type is a single space, so saving stops here: neither it nor the typed row 4 appears
    // in the expected document.
    Put_Row(list.Table(), 3, {true, " ", "5", "1", "after a blank type", "", ""});
    Put_Row(list.Table(), 4, {true, "Byte", "7", "1", "never written", "", ""});
    // Passes because row 2 is disabled, so its empty Position is not checked, and row 3's blank
    // type exempts it too.
    ASSERT_EQ(list.Controllo_dati(Text_Table()), std::nullopt);
    ASSERT_TRUE(list.Save(folder / "OPC_UA_Server.xml"));
    // In the Name attribute, &, < and the quotes are escaped while > is written as is.
    EXPECT_EQ(Temp_Folder::Read(folder / "OPC_UA_Server.xml"),
              Document("<row Enable=\"Y\" Type=\"Int16\" Position=\"10\" Length=\"2\" "
                       "Name=\"Speed\" ReadWrite=\"Read Only\" Mnemonic=\"km/h\"/>"
                       "<row Enable=\"N\" Type=\"String\" Position=\"\" Length=\"32\" "
                       "Name=\"A &amp; &lt;b> &quot;c&quot;\" ReadWrite=\"Read/Write\" "
                       "Mnemonic=\"\"/>"));

    // A list with no typed row writes the variables element self-closed.
    ASSERT_TRUE(OPC_UA_Variable_List().Save(folder / "Empty.xml"));
    EXPECT_EQ(Temp_Folder::Read(folder / "Empty.xml"),
              "<OPC_UA_Server><OPC_UA_Server_Variables/></OPC_UA_Server>"
              "<!--SW_VERSION = 1.000-->");
}

TEST(OpcUaServerFile, AFullListComesBackCellForCellWithItsLocks) {
    // The names cycle by r % 5 and mix multibyte UTF-8, XML-special characters, surrounding spaces
    // and the empty string.
    const char* names[] = {"Temp\xC3\xA9rature \xE6\xB8\xA9\xE5\xBA\xA6", "a<b>&c\"d'e",
                           "  padded  ", "\xF0\x9F\x9A\x9A truck", ""};
    Temp_Folder folder;
    OPC_UA_Variable_List written;
    for (int r = 1; r <= M; ++r) {
        // Pick_Type sets the type's default Length and its lock, then Put_Row overwrites Length
        // with r. Locked rows may therefore hold a length the type would not give, and the reload
        // must bring back both the text and the lock.
        const OPC_UA_Type& type = OPC_UA_Types[static_cast<size_t>(r) % OPC_UA_Types.size()];
        written.Pick_Type(r, type.name);
        Put_Row(written.Table(), r,
                {r % 4 != 0, std::string(type.name), std::to_string(r * 7), std::to_string(r),
                 names[r % 5], r % 2 ? "Read Only" : "Read/Write",
                 std::string(names[(r + 1) % 5]) + " #" + std::to_string(r)});
    }
    ASSERT_TRUE(written.Save(folder / "OPC_UA_Server.xml"));

    OPC_UA_Variable_List read;
    Result<OPC_UA_File_Load> load = read.Load(folder / "OPC_UA_Server.xml");
    ASSERT_TRUE(load) << load.error().Describe();
    EXPECT_EQ(load->rows, M);
    EXPECT_EQ(load->rows_not_fitting, 0);
    for (int r = 1; r <= M; ++r) {
        ASSERT_EQ(Get_Row(read.Table(), r), Get_Row(written.Table(), r)) << r;
        ASSERT_EQ(read.Table().Locked(r, Col_Length), written.Table().Locked(r, Col_Length)) << r;
    }
}

// The expected rows show that only Enable="N" unticks ("n", "" and "NO" leave the box ticked).
// They also show that attributes missing from the element load as empty text over the type's
// defaults, so an Int16 row with no Length attribute keeps the lock but has an empty Length. An
// unknown type such as "Intl16" sets no lock, and unknown attributes are ignored.
TEST(OpcUaServerFile, EachRowIsReadTypeFirstThenTheFileTextsOverTheTypesDefaults) {
    const struct {
        std::string_view element;
        Variable_Row row;
        bool length_locked;
    } cases[] = {
        {"<row/>", {}, false},
        {"<row Type=\"Int16\"/>", {true, "Int16"}, true},
        {"<row Enable=\"n\" Type=\"Int16\" Position=\"4\" Length=\"3\" Name=\"x\" "
         "ReadWrite=\"Read Only\" Mnemonic=\"m\"/>",
         {true, "Int16", "4", "3", "x", "Read Only", "m"},
         true},
        {"<row Enable=\"N\" Type=\"String\" Length=\"40\" ReadWrite=\"Read/Write\"/>",
         {false, "String", "", "40", "", "Read/Write"},
         false},
        {"<row Enable=\"\" Type=\"Double\" ReadWrite=\"\"/>", {true, "Double"}, true},
        {"<row Enable=\"NO\" Type=\"Float\" Length=\"4\"/>", {true, "Float", "", "4"}, true},
        {"<row Type=\"Intl16\" Length=\"2\" Extra=\"ignored\"/>", {true, "Intl16", "", "2"}, false},
    };
    Temp_Folder folder;
    for (const auto& c : cases) {
        OPC_UA_Variable_List list;
        Result<OPC_UA_File_Load> load =
            list.Load(folder.Write("OPC_UA_Server.xml", Document(c.element)));
        ASSERT_TRUE(load) << c.element;
        // Every row element counts, even "<row/>" with no type.
        EXPECT_EQ(load->rows, 1) << c.element;
        EXPECT_EQ(Get_Row(list.Table(), 1), c.row) << c.element;
        EXPECT_EQ(list.Table().Locked(1, Col_Length), c.length_locked) << c.element;
    }
}

// "n" loads as ticked, so it is saved back as "Y", and the absent ReadWrite and Mnemonic come back
// as empty attributes.
TEST(OpcUaServerFile, AnOddRowIsSavedBackAsTheWindowShowsIt) {
    Temp_Folder folder;
    auto file = folder.Write(
        "OPC_UA_Server.xml",
        Document("<row Enable=\"n\" Type=\"Int16\" Position=\"4\" Length=\"3\" Name=\"x\"/>"));
    OPC_UA_Variable_List list;
    ASSERT_TRUE(list.Load(file));
    ASSERT_TRUE(list.Save(file));
    EXPECT_EQ(Temp_Folder::Read(file),
              Document("<row Enable=\"Y\" Type=\"Int16\" Position=\"4\" Length=\"3\" Name=\"x\" "
                       "ReadWrite=\"\" Mnemonic=\"\"/>"));
}

// Only a variables element directly under the root yields rows; rows inside any other element are
// not read.
TEST(OpcUaServerFile, DocumentsWithoutVariablesOpenAsTheEmptyList) {
    const std::string_view documents[] = {
        "<OPC_UA_Server/>",
        "<OPC_UA_Server><OPC_UA_Server_Variables/></OPC_UA_Server>",
        "<OPC_UA_Server><Other><row Type=\"Byte\"/></Other></OPC_UA_Server>",
        // The first top-level node is the root, even when it is a comment.
        "<!-- exported --><OPC_UA_Server><OPC_UA_Server_Variables><row Type=\"Byte\"/>"
        "</OPC_UA_Server_Variables></OPC_UA_Server>",
    };
    Temp_Folder folder;
    for (std::string_view document : documents) {
        OPC_UA_Variable_List list;
        // A stale locked row shows that Load clears the whole table, locks included, before
        // reading.
        Put_Row(list.Table(), 3, {false, "Byte", "1", "1", "stale"});
        list.Table().Set_Locked(3, Col_Length, true);
        Result<OPC_UA_File_Load> load = list.Load(folder.Write("OPC_UA_Server.xml", document));
        ASSERT_TRUE(load) << document;
        EXPECT_EQ(load->rows, 0) << document;
        EXPECT_EQ(Get_Row(list.Table(), 3), Variable_Row{}) << document;
        EXPECT_FALSE(list.Table().Locked(3, Col_Length)) << document;
    }

    OPC_UA_Variable_List list;
    Put_Row(list.Table(), 1, {false, "Byte", "1", "1", "stale"});
    // A missing file is not an error: it loads as the empty list.
    Result<OPC_UA_File_Load> missing = list.Load(folder / "Missing.xml");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->rows, 0);
    EXPECT_EQ(Get_Row(list.Table(), 1), Variable_Row{});
}

TEST(OpcUaServerFile, RowsBeyondTheListAreCountedNotLoaded) {
    // Comments before and between the rows are skipped and not counted as rows.
    std::string rows = "<!-- generated -->";
    for (int i = 1; i <= M + 2; ++i)
        rows += "<row Type=\"Byte\" Name=\"V" + std::to_string(i) + "\"/><!-- " +
                std::to_string(i) + " -->";
    Temp_Folder folder;
    OPC_UA_Variable_List list;
    Result<OPC_UA_File_Load> load = list.Load(folder.Write("OPC_UA_Server.xml", Document(rows)));
    ASSERT_TRUE(load);
    // M + 2 rows give M loaded and the last 2 counted as not fitting.
    EXPECT_EQ(load->rows, M);
    EXPECT_EQ(load->rows_not_fitting, 2);
    EXPECT_EQ(list.Table().Text(1, Col_Name), "V1");
    EXPECT_EQ(list.Table().Text(M, Col_Name), "V250");
}

TEST(OpcUaServerFile, AMalformedFileIsNamedWithItsLineAndLeavesTheListEmpty) {
    Temp_Folder folder;
    auto file = folder.Write("OPC_UA_Server.xml", "<OPC_UA_Server>\n<OPC_UA_Server_Variables>\n"
                                                  "<row Type=\"Int16\">\n"
                                                  "</OPC_UA_Server_Variables>\n</OPC_UA_Server>");
    OPC_UA_Variable_List list;
    Put_Row(list.Table(), 1, {false, "Byte", "1", "1", "stale"});
    Result<OPC_UA_File_Load> load = list.Load(file);
    ASSERT_FALSE(load);
    EXPECT_EQ(load.error().file, file);
    EXPECT_EQ(load.error().line, 4);
    EXPECT_NE(load.error().Describe().find(file.string() + ", line 4"), std::string::npos)
        << load.error().Describe();
    // The table is cleared even though the load failed.
    EXPECT_EQ(Get_Row(list.Table(), 1), Variable_Row{});
}

TEST(OpcUaServerFile, AFailedSaveIsReportedAndLeavesThePreviousFileWhole) {
    Temp_Folder folder;
    OPC_UA_Variable_List list;
    Put_Row(list.Table(), 1, {true, "Byte", "1", "1", "x"});

    // The target is a folder: nothing can replace it.
    folder.Write("Taken.xml/keep.txt", "kept");
    // Saving onto a folder fails, reports the target path and leaves the folder's contents alone.
    Status into_folder = list.Save(folder / "Taken.xml");
    ASSERT_FALSE(into_folder);
    EXPECT_EQ(into_folder.error().file, folder / "Taken.xml");
    EXPECT_EQ(Temp_Folder::Read(folder / "Taken.xml" / "keep.txt"), "kept");

#ifndef ZR9_CAN_SIMULATE_SHORT_DISK
    GTEST_SKIP() << "a short disk is only simulated on POSIX";
#else
    // The disk runs short in the middle of the write: file size limits hold even for root.
    const std::string previous = Document("<row Enable=\"Y\" Type=\"Float\"/>");
    auto file = folder.Write("OPC_UA_Server.xml", previous);
    // M rows with 50-character names make the document far larger than the 1000 bytes passed to
    // Short_Disk.
    for (int r = 1; r <= M; ++r)
        Put_Row(list.Table(), r, {true, "Byte", "1", "1", std::string(50, 'n')});
    Status short_disk;
    {
        test::Short_Disk disk(1000);
        short_disk = list.Save(file);
    }
    ASSERT_FALSE(short_disk);
    EXPECT_EQ(short_disk.error().file, file);
    EXPECT_EQ(Temp_Folder::Read(file), previous);
    // The two entries are the Taken.xml folder and OPC_UA_Server.xml.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              2); // no temporary file is left behind
#endif
}

// Loading from disk and parsing the same text from memory must fill every cell of every row
// identically, and the comment between the two rows is not counted.
TEST(OpcUaServerFile, ReadFromMemoryItFillsTheTableAsTheFileDoes) {
    Temp_Folder folder;
    const std::string text =
        Document("<row Enable=\"N\" Type=\"String\" Position=\"3\" Length=\"20\" Name=\"Id\" "
                 "ReadWrite=\"Read Only\" Mnemonic=\"m\"/><!--x--><row Type=\"Int16\"/>");
    Rule_Table from_file(OPC_UA_Variables_Layout());
    Rule_Table from_memory(OPC_UA_Variables_Layout());
    const Result<OPC_UA_File_Load> file_load =
        Load_OPC_UA_Server_File(folder.Write("OPC_UA_Server.xml", text), from_file);
    const Result<OPC_UA_File_Load> memory_load =
        Parse_OPC_UA_Server_File(text, "OPC_UA_Server.xml", from_memory);
    ASSERT_TRUE(file_load && memory_load);
    EXPECT_EQ(memory_load->rows, 2);
    EXPECT_EQ(memory_load->rows, file_load->rows);
    for (int row = 1; row <= M; ++row)
        for (int column = 1; column <= from_file.Columns(); ++column)
            ASSERT_EQ(from_memory.Value(row, column), from_file.Value(row, column))
                << row << "," << column;
    EXPECT_EQ(Get_Row(from_memory, 1).type, "String");
}

} // namespace
} // namespace zr9
