// The variable list as a CSV file: exported, edited in a spreadsheet and imported through the
// list's own reading rules and check.
#include "opcua/opcua_texts.h"
#include "opcua/opcua_variables.h"
#include "opcua_test_support.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {

inline void PrintTo(const Csv_Refusal& refusal, std::ostream* out) {
    *out << "{line " << refusal.line << ", row " << refusal.row << ": " << refusal.reason << "}";
}

namespace {

using test::Get_Row;
using test::Put_Row;
using test::Temp_Folder;
using test::Variable_Row;

constexpr int M = OPC_UA_Variable_Rows;
constexpr const char* Bom = "\xEF\xBB\xBF";

// Every cell of every row, with the Length locks.
struct Shown_Row {
    Variable_Row row;
    bool length_locked;
    bool operator==(const Shown_Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Shown_Row& shown) {
    return out << shown.row << (shown.length_locked ? " locked" : "");
}

std::vector<Shown_Row> Shown(const OPC_UA_Variable_List& list) {
    std::vector<Shown_Row> rows;
    for (int row = 1; row <= M; ++row)
        rows.push_back({Get_Row(list.Table(), row), list.Table().Locked(row, Col_Length)});
    return rows;
}

// A list of 250 variables as the window holds it after opening its file: every type, disabled
// rows, string lengths of the user's, a fixed type with a length the file gave, names and
// descriptions full of what CSV must carry through.
OPC_UA_Variable_List Full_List() {
    const char* names[] = {"Drehzahl", "a,b",     "a;b", "say \"hi\"", "two\r\nlines",
                           " blanks ", "油温 °C", "\"",  "tab\there",  "Öl; \"Temp\", °C"};
    OPC_UA_Variable_List made;
    for (int row = 1; row <= M; ++row) {
        const OPC_UA_Type& type = OPC_UA_Types[static_cast<size_t>(row) % OPC_UA_Types.size()];
        const bool string_type = !type.length_locked;
        Put_Row(made.Table(), row,
                {row % 3 != 0, std::string(type.name), std::to_string(row * 7),
                 string_type ? std::to_string(row) : (row == 4 ? "3" : std::string(type.length)),
                 names[row % 10] + std::to_string(row),
                 std::string(row % 2 ? Read_Only_Text : Read_Write_Text),
                 row % 4 == 0 ? "" : names[(row + 3) % 10]});
    }
    // As the window shows it: read back from its file, locks and all.
    Temp_Folder folder;
    EXPECT_TRUE(made.Save(folder / "OPC_UA_Server.xml"));
    OPC_UA_Variable_List list;
    EXPECT_TRUE(list.Load(folder / "OPC_UA_Server.xml"));
    return list;
}

// A list that an import must not touch when it refuses.
OPC_UA_Variable_List Earlier_List() {
    OPC_UA_Variable_List list;
    Put_Row(list.Table(), 1, {false, "Int32", "100", "4", "earlier", "Read Only", "kept"});
    return list;
}

TEST(OpcUaCsv, AnExportReadBackIsTheSameList) {
    const Text_Table texts;
    const OPC_UA_Variable_List list = Full_List();
    ASSERT_EQ(list.Rows_In_List(), M);
    for (Csv_Separator separator :
         {Csv_Separator::Comma, Csv_Separator::Semicolon, Csv_Separator::Tab}) {
        OPC_UA_Variable_List reread = Earlier_List();
        const Csv_Import imported = reread.Import_Csv(list.Export_Csv(texts, separator), texts);
        ASSERT_TRUE(imported) << Describe(imported.refused.front(), texts);
        EXPECT_EQ(imported.rows, M);
        EXPECT_EQ(imported.separator, separator);
        EXPECT_EQ(Shown(reread), Shown(list)) << static_cast<char>(separator);
    }
}

TEST(OpcUaCsv, ExportIsTheRowsOfTheListUnderTheTitlesOfTheLanguageInUse) {
    Text_Table texts;
    OPC_UA_Variable_List list;
    Put_Row(list.Table(), 1, {true, "UInt16", "0", "2", "Drehzahl", "Read Only", "0,125 rpm"});
    Put_Row(list.Table(), 2, {false, "String", "2", "20", "VIN \"1\"", "Read/Write", ""});
    // The list ends at the first row without a type, for the file and for the export.
    Put_Row(list.Table(), 4, {true, "Byte", "9", "1", "after the end", "", ""});
    EXPECT_EQ(list.Export_Csv(texts), std::string(Bom) +
                                          "Enable,Type,Position,Length,Name,R/W,Mnemonic\r\n"
                                          "Y,UInt16,0,2,Drehzahl,Read Only,\"0,125 rpm\"\r\n"
                                          "N,String,2,20,\"VIN \"\"1\"\"\",Read/Write,\r\n");

    texts.Set_Text(opcua_text::Title_Enable, "Aktiv");
    texts.Set_Text(opcua_text::Title_Length, "Länge");
    texts.Set_Text(opcua_text::Title_Read_Write, " ");
    EXPECT_EQ(list.Export_Csv(texts, Csv_Separator::Semicolon),
              std::string(Bom) + "Aktiv;Type;Position;Länge;Name;R/W;Mnemonic\r\n"
                                 "Y;UInt16;0;2;Drehzahl;Read Only;0,125 rpm\r\n"
                                 "N;String;2;20;\"VIN \"\"1\"\"\";Read/Write;\r\n");
}

// As a German spreadsheet saves it: semicolons, CR LF, a byte-order mark, quotes only where a
// field needs them, the columns in an order of the user's.
TEST(OpcUaCsv, ASpreadsheetsSemicolonFileWithTitlesOfEitherLanguage) {
    Text_Table german;
    german.Set_Text(opcua_text::Title_Enable, "Aktiv");
    german.Set_Text(opcua_text::Title_Type, "Typ");
    german.Set_Text(opcua_text::Title_Length, "Länge");
    german.Set_Text(opcua_text::Title_Read_Write, "L/S");
    german.Set_Text(opcua_text::Title_Mnemonic, "Beschreibung");
    const std::string rows = "Drehzahl;UInt16;0;2;Read Only;Y;\"EEC1 Bytes 4-5; 0,125 U/min\"\r\n"
                             "\"Kühlmittel \"\"T1\"\"\";Byte;8;1;Read Only;N;°C\r\n"
                             "Sollwert;String;10;32;Read/Write;1;\r\n"
                             ";;;;;;\r\n";
    const std::vector<Variable_Row> expected = {
        {true, "UInt16", "0", "2", "Drehzahl", "Read Only", "EEC1 Bytes 4-5; 0,125 U/min"},
        {false, "Byte", "8", "1", "Kühlmittel \"T1\"", "Read Only", "°C"},
        {true, "String", "10", "32", "Sollwert", "Read/Write", ""},
    };
    const char* headers[] = {
        "Name;Typ;Position;Länge;L/S;Aktiv;Beschreibung",        // the language in use
        "Name;Type;Position;Length;R/W;Enable;Mnemonic",         // English
        "name;TYPE; Position ;Length;ReadWrite;Enable;mnemonic", // attributes, any case, blanks
    };
    for (const char* header : headers) {
        OPC_UA_Variable_List list = Earlier_List();
        const Csv_Import imported =
            list.Import_Csv(std::string(Bom) + header + "\r\n" + rows, german);
        ASSERT_TRUE(imported) << header << ": " << Describe(imported.refused.front(), german);
        EXPECT_EQ(imported.separator, Csv_Separator::Semicolon);
        ASSERT_EQ(imported.rows, 3) << header;
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(Get_Row(list.Table(), row), expected[static_cast<size_t>(row - 1)]) << header;
        EXPECT_EQ(Get_Row(list.Table(), 4), Variable_Row{}) << header;
        // The type's lock comes with the row, as from the file.
        EXPECT_TRUE(list.Table().Locked(1, Col_Length));
        EXPECT_FALSE(list.Table().Locked(3, Col_Length));
    }
}

TEST(OpcUaCsv, AColumnLeftOutTakesWhatTheFileReaderGivesAMissingAttribute) {
    const Text_Table texts;
    OPC_UA_Variable_List list;
    // The row numbers of the grid may come along; the list makes its own.
    const Csv_Import imported =
        list.Import_Csv("N,Type,Position,Length\r\n7,Int16,4,2\r\n9,String,6,12\r\n", texts);
    ASSERT_TRUE(imported) << Describe(imported.refused.front(), texts);
    EXPECT_EQ(Get_Row(list.Table(), 1), (Variable_Row{true, "Int16", "4", "2", "", "", ""}));
    EXPECT_EQ(Get_Row(list.Table(), 2), (Variable_Row{true, "String", "6", "12", "", "", ""}));
}

// Every refused row is told with its line and row, the file's own problems and the window's
// check alike, and the list keeps what it held.
TEST(OpcUaCsv, AFileWithRefusedRowsTellsEachAndChangesNothing) {
    const Text_Table texts;
    const std::string csv = "Enable,Type,Position,Length,Name,R/W,Mnemonic\n"
                            "Y,Int16,0,2,ok,Read Only,\n"
                            "Y,Int 16,2,2,bad type,Read Only,\n"
                            "maybe,Byte,4,1,bad tick,Read Only,\n"
                            "Y,Byte,2000,1,far,Read Only,\n"
                            "N,Byte,2000,1,\"disabled, far\",Read Only,\n"
                            "Y,Byte,5,1,rw,Write,\n"
                            "Y,Byte,6,1,\"x\",Read Only,,extra\n"
                            "\n"
                            "Y,,7,1,no type,Read Only,\n"
                            "Y,Byte,9999,1,after the end,Read Only,\n";
    const std::vector<Csv_Refusal> expected = {
        {3, 2,
         "Row 2, column \"Type\": \"Int 16\" is not one of its choices: Boolean, Signed Byte, Byte, "
         "Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double, String, ByteString."},
        {4, 3,
         "Row 3, column \"Enable\": \"maybe\" is neither ticked nor unticked. Write Y or N (1, 0, "
         "true and false are read too)."},
        {5, 4, "Error row 4!! Position Must be Between 0 and 2000"},
        {7, 6,
         "Row 6, column \"R/W\": \"Write\" is not one of its choices: Read Only, Read/Write."},
        {8, 7,
         "Row 7 holds 8 fields, but the first line names 7 columns. Enclose a field that holds the "
         "separator in double quotes."},
        {10, 8,
         "Row 8: the column \"Type\" is empty, and a row without it ends the list. Fill it in, or "
         "remove the row."},
        // The window checks every row with a type, also after a free one.
        {11, 9, "Error row 9!! Position Must be Between 0 and 2000"},
    };
    OPC_UA_Variable_List list = Earlier_List();
    const std::vector<Shown_Row> before = Shown(list);
    const Csv_Import imported = list.Import_Csv(csv, texts);
    EXPECT_FALSE(imported);
    EXPECT_EQ(imported.refused, expected);
    EXPECT_EQ(imported.rows, 0);
    EXPECT_EQ(Shown(list), before);
}

TEST(OpcUaCsv, AHeaderThatDoesNotFitTheListIsRefusedBeforeAnyRow) {
    const Text_Table texts;
    const std::string columns = "Enable, Type, Position, Length, Name, R/W, Mnemonic";
    std::string too_long = "Type,Position\n";
    for (int row = 1; row <= M + 2; ++row)
        too_long += "Byte," + std::to_string(row) + "\n";
    const struct {
        const char* label;
        std::string csv;
        std::vector<Csv_Refusal> refused;
    } cases[] = {
        {"unknown titles, each named",
         "Type,Bogus,Name,Größe\nByte,1,x,2\n",
         {{1, 0, "\"Bogus\" is not a column of this list. The columns are: " + columns},
          {1, 0, "\"Größe\" is not a column of this list. The columns are: " + columns}}},
        {"a column named twice, by title and by attribute",
         "Type,R/W,ReadWrite\nByte,Read Only,Read Only\n",
         {{1, 0, "The column \"R/W\" is named more than once. Keep one of them."}}},
        {"no Type column",
         "Enable,Name\nY,x\n",
         {{1, 0,
           "The first line does not name the column \"Type\", which every row of the list "
           "needs."}}},
        {"an untitled column that holds values",
         "Type,,Name\nByte,5,x\n",
         {{1, 0, "\"\" is not a column of this list. The columns are: " + columns}}},
        {"an empty file",
         "",
         {{0, 0, "The file is empty. Its first line must name the columns: " + columns}}},
        {"a byte-order mark and blank lines only",
         std::string(Bom) + "\r\n\r\n",
         {{0, 0, "The file is empty. Its first line must name the columns: " + columns}}},
        {"more rows than the list holds",
         too_long,
         {{M + 2, M + 1, "Row 251: the list holds at most 250 rows."},
          {M + 3, M + 2, "Row 252: the list holds at most 250 rows."}}},
    };
    for (const auto& c : cases) {
        OPC_UA_Variable_List list = Earlier_List();
        const Csv_Import imported = list.Import_Csv(c.csv, texts);
        EXPECT_EQ(imported.refused, c.refused) << c.label;
        EXPECT_EQ(Shown(list), Shown(Earlier_List())) << c.label;
    }
    // Untitled columns without values are what spreadsheets leave at the right; they are no
    // column at all.
    OPC_UA_Variable_List list;
    EXPECT_TRUE(list.Import_Csv("Type,Position,,\nByte,1,,\n", texts));
}

TEST(OpcUaRowProblems, EveryRefusedRowTheFirstOfThemIsTheChecksMessage) {
    const Text_Table texts;
    OPC_UA_Variable_List list;
    Put_Row(list.Table(), 1, {true, "Byte", "1", "1", "", "", ""});
    Put_Row(list.Table(), 2, {true, "Byte", "-1", "1", "", "", ""});
    Put_Row(list.Table(), 3, {false, "Byte", "-1", "1", "", "", ""});
    Put_Row(list.Table(), 5, {true, "Byte", "", "1", "", "", ""});
    const std::vector<Row_Problem> expected = {
        {2, "Error row 2!! Position Must be Between 0 and 2000"},
        {5, "Error row 5!! Position Must be Between 0 and 2000"},
    };
    EXPECT_EQ(list.Row_Problems(texts), expected);
    EXPECT_EQ(list.Check_Rows(texts), expected.front().message);
}

} // namespace
} // namespace zr9
