// The CSV format of the lists, below any list: records, quotes, separators, encodings and the
// line each record starts on.
#include "common/csv_list.h"
#include "common/rule_table_texts.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {

// Prints a record as its line and then each field in brackets, so a failing EXPECT_EQ shows empty
// fields and blanks at a field's edges. GoogleTest finds this overload by argument-dependent
// lookup because it sits in the namespace of Csv_Record.
inline void PrintTo(const Csv_Record& record, std::ostream* out) {
    *out << "line " << record.line << ":";
    for (const std::string& field : record.fields)
        *out << " [" << field << "]";
}

namespace {

using Records = std::vector<Csv_Record>;

// Every expected Write_Csv output begins with these bytes, and Read_Csv takes them off before the
// first record, as the first read case shows.
constexpr const char* Bom = "\xEF\xBB\xBF";

// One input, the separator Read_Csv must work out for itself from the bytes, and the records it
// must return, each with the line it starts on.
struct Read_Case {
    const char* label;
    std::string bytes;
    Csv_Separator separator;
    Records records;
};

// No separator is passed to Read_Csv, so every case also tests detection. In the fourth case the
// header's semicolons outside quotes decide, although its quoted titles and the data row also hold
// commas.
const Read_Case Read_Cases[] = {
    {"RFC 4180: CR LF, quotes around separators, doubled quotes and line breaks",
     std::string(Bom) + "A,B,C\r\n1,\"x, y\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",,end\r\n4,5,6",
     Csv_Separator::Comma,
     {{1, {"A", "B", "C"}},
      {2, {"1", "x, y", "say \"hi\""}},
      {3, {"two\r\nlines", "", "end"}},
      {5, {"4", "5", "6"}}}},
    {"a spreadsheet's semicolon file: commas are plain text there",
     "Name;Wert\r\nDrehzahl;1,5\r\n\"Öl; Temperatur\";\"40\"\r\n",
     Csv_Separator::Semicolon,
     {{1, {"Name", "Wert"}}, {2, {"Drehzahl", "1,5"}}, {3, {"Öl; Temperatur", "40"}}}},
    {"tab separated, blanks belong to the fields",
     "A\tB\n  lead\ttrail  \n\" quoted \"\t \n",
     Csv_Separator::Tab,
     {{1, {"A", "B"}}, {2, {"  lead", "trail  "}}, {3, {" quoted ", " "}}}},
    {"the header's separator wins over others in its quoted titles",
     "\"a,b\";\"c,d\";e\r\n1,2;3;4\r\n",
     Csv_Separator::Semicolon,
     {{1, {"a,b", "c,d", "e"}}, {2, {"1,2", "3", "4"}}}},
    {"a single column is read with commas",
     "PGN\n1\n2\n",
     Csv_Separator::Comma,
     {{1, {"PGN"}}, {2, {"1"}}, {3, {"2"}}}},
    {"empty lines and lines of empty fields are left out but counted",
     "A;B\r\n\r\n1;2\r\n;;\r\n;\r\n3;4\r\n\r\n;\r\n",
     Csv_Separator::Semicolon,
     {{1, {"A", "B"}}, {3, {"1", "2"}}, {6, {"3", "4"}}}},
    {"old Mac line ends",
     "A,B\r1,2\r3,4",
     Csv_Separator::Comma,
     {{1, {"A", "B"}}, {2, {"1", "2"}}, {3, {"3", "4"}}}},
    {"a last empty field is a field",
     "A,B,C\n1,,\n",
     Csv_Separator::Comma,
     {{1, {"A", "B", "C"}}, {2, {"1", "", ""}}}},
    {"UTF-16 little endian with its mark, as spreadsheets save Unicode text",
     std::string("\xFF\xFE"
                 "A\0\t\0B\0\r\0\n\0\xB9\x6C\t\0"
                 "1\0\r\0\n\0",
                 22),
     Csv_Separator::Tab,
     {{1, {"A", "B"}}, {2, {"油", "1"}}}},
    {"UTF-16 big endian",
     std::string("\xFE\xFF\0A\0,\0B\0\n\0x\0,\0y", 16),
     Csv_Separator::Comma,
     {{1, {"A", "B"}}, {2, {"x", "y"}}}},
};

TEST(Csv_Read, RecordsFieldsAndLines) {
    const Text_Table texts;
    for (const Read_Case& c : Read_Cases) {
        const Csv_Text read = Read_Csv(c.bytes, texts);
        // The refusal's reason is printed only when the assertion fails, which is the only time
        // refused holds a value. The loop then stops at that case.
        ASSERT_FALSE(read.refused) << c.label << ": " << read.refused->reason;
        EXPECT_EQ(read.separator, c.separator) << c.label;
        EXPECT_EQ(read.records, c.records) << c.label;
    }
}

// A refused text gives the line its bad record starts on, the second number 0, the table's text
// for the refusal, and no records at all, even when the lines before it were good.
TEST(Csv_Read, TextThatIsNotCsvIsRefusedWithItsLine) {
    const Text_Table texts;
    const struct {
        const char* label;
        std::string bytes;
        int line;
        int text;
    } cases[] = {
        {"a quote inside a field without quotes", "A,B\n1,2\n3,4\"5\n", 3,
         rule_table_text::Csv_Misplaced_Quote},
        {"text after a closing quote", "A,B\n\"1\" ,2\n", 2, rule_table_text::Csv_Misplaced_Quote},
        {"a quote never closed, from the line its record starts on",
         "A,B\n1,2\n3,\"four\nfive\n6,7\n", 3, rule_table_text::Csv_Open_Quote},
        {"Windows-1252 bytes", "A,B\n1,2\nM\xE4rz,3\n", 3, rule_table_text::Csv_Not_Utf8},
    };
    for (const auto& c : cases) {
        const Csv_Text read = Read_Csv(c.bytes, texts);
        ASSERT_TRUE(read.refused) << c.label;
        // Csv_Refusal compares whole, and its reason must equal the text Get_Text returns for the
        // expected id, so the message comes from the table.
        EXPECT_EQ(*read.refused, (Csv_Refusal{c.line, 0, texts.Get_Text(c.text)})) << c.label;
        EXPECT_TRUE(read.records.empty()) << c.label;
    }
}

// Quotes go only around fields holding the separator in use, a quote, a line break, or a blank or
// tab at either end. An empty field stays bare, records end in CR LF, and a line break inside a
// field is written as it is. So "a,b" is quoted with commas but bare with semicolons.
TEST(Csv_Write, MarkCrLfAndQuotesOnlyWhereNeeded) {
    const std::vector<std::vector<std::string>> records = {
        {"Name", "R/W"},      {"a,b", "a;b"},  {"say \"hi\"", "two\nlines"},
        {" lead", "trail\t"}, {"", "油温 °C"},
    };
    EXPECT_EQ(Write_Csv(records, Csv_Separator::Comma),
              std::string(Bom) + "Name,R/W\r\n\"a,b\",a;b\r\n\"say \"\"hi\"\"\",\"two\nlines\"\r\n"
                                 "\" lead\",\"trail\t\"\r\n,油温 °C\r\n");
    EXPECT_EQ(Write_Csv(records, Csv_Separator::Semicolon),
              std::string(Bom) + "Name;R/W\r\na,b;\"a;b\"\r\n\"say \"\"hi\"\"\";\"two\nlines\"\r\n"
                                 "\" lead\";\"trail\t\"\r\n;油温 °C\r\n");
}

// Each awkward field is written with all three separators and read back. The header row H1, H2
// lets Read_Csv detect the separator.
TEST(Csv_Write, WhatIsWrittenReadsBackFieldForField) {
    const Text_Table texts;
    const std::vector<std::string> awkward = {
        "plain", "a,b",    "a;b", "a\tb",    "\"", "say \"hi\"", "line\r\nbreak", "cr\ronly",
        " lead", "trail ", "",    "油温 °C", ",",  ";",          "\"\"",          "x\"y",
    };
    std::vector<std::vector<std::string>> records = {{"H1", "H2"}};
    // Each field is paired with a non-empty one, so no record is made of empty fields only. The
    // reader would leave such a record out, and then the size check would fail.
    for (const std::string& field : awkward)
        records.push_back({field, "after " + field});
    for (Csv_Separator separator :
         {Csv_Separator::Comma, Csv_Separator::Semicolon, Csv_Separator::Tab}) {
        const Csv_Text read = Read_Csv(Write_Csv(records, separator), texts);
        ASSERT_FALSE(read.refused) << read.refused->reason;
        EXPECT_EQ(read.separator, separator);
        ASSERT_EQ(read.records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(read.records[i].fields, records[i]) << static_cast<char>(separator) << i;
    }
}

TEST(Csv_Refusal_Text, NamesTheLineInTheLanguageInUse) {
    Text_Table texts;
    // Describe puts the table's line prefix, filled with the first number, before the reason and
    // leaves out the second number. A line of 0 drops the prefix.
    EXPECT_EQ(Describe({5, 4, "Error in row 4"}, texts), "Line 5: Error in row 4");
    EXPECT_EQ(Describe({0, 0, "The file is empty."}, texts), "The file is empty.");
    // Replacing the Csv_Line text changes the prefix, so its wording and the place of %d come from
    // the table.
    texts.Set_Text(rule_table_text::Csv_Line, "Zeile %d: ");
    EXPECT_EQ(Describe({12, 11, "Fehler"}, texts), "Zeile 12: Fehler");
}

} // namespace
} // namespace zr9
