/*
 * Checks that Format_Lng_File writes a table as a language file that Apply_Lng_Text reads back
 * unchanged. The file has a BOM and one CRLF-ended STRn line per entry, with pilcrows framing
 * texts whose blanks would otherwise be trimmed. Each round trip reads into Scrambled_Table, so an
 * entry the reader skipped keeps "scrambled" and fails the comparison. Texts holding a comment
 * mark, a pilcrow or a line break cannot be carried whole, and the last test pins down where they
 * are cut.
 */
#include "changed_entries.h"
#include "text/lng_file_writer.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>

namespace zr9 {
namespace {

using Changes = std::map<int, std::string>;

// A table whose every entry differs from what is about to be read into it, so that a read
// that skipped an entry shows.
Text_Table Scrambled_Table() {
    Text_Table table;
    for (int n = 0; n < Text_Count; ++n)
        table.Set_Text(n, "scrambled");
    return table;
}

TEST(Format_Lng_File, One_Crlf_Line_Per_Entry_In_Utf8_With_Bom) {
    const std::string file = Format_Lng_File(Text_Table());
    EXPECT_TRUE(file.starts_with("\xEF\xBB\xBFSTR0 = Begin\r\nSTR1 = Step 1\r\n"));
    // Entry 9's default ends in a blank, so the writer frames it in pilcrows; without them the
    // reader would trim that blank away.
    EXPECT_NE(file.find("\r\nSTR9 = ¶None Configuration Opened ¶\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nSTR306 = ¶ / ¶\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nSTR475 = ¶ ¶\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nSTR1428 = Are you sure to delete the Row number %d\r\n"),
              std::string::npos);
    EXPECT_TRUE(file.ends_with("\r\nSTR4199 = ¶ ¶\r\n"));

    // Every '\n' must follow a '\r', and the number of line endings must equal Text_Count, so no
    // entry is skipped and none spills onto a second line; file[at - 1] is in range because the
    // file starts with the BOM.
    size_t lines = 0;
    for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1)) {
        ASSERT_EQ(file[at - 1], '\r');
        ++lines;
    }
    EXPECT_EQ(lines, static_cast<size_t>(Text_Count));
}

TEST(Format_Lng_File, Defaults_Read_Back_Whole) {
    Text_Table table = Scrambled_Table();
    table.Apply_Lng_Text(Format_Lng_File(Text_Table()));
    EXPECT_EQ(test::Changed_Entries(table), Changes{});
}

TEST(Format_Lng_File, Odd_Texts_Read_Back_Whole) {
    // Each text would be lost or changed by a bare "STRn = text" line: blanks at either end, empty
    // or blank-only texts, an equals sign, a leading tab, a trailing C1 control, or text that
    // looks like another entry's line.
    const Changes odd = {
        {0, " leading blank"},
        {1, "trailing blank "},
        {2, ""},
        {3, " "},
        {4, "  "},
        {5, "a=b"},
        {6, "= starts with equals"},
        {7, "Größe 5 € – “quoted”"},
        {8, "\ttab at the start"},
        {9, "C1 control at the end\u0085"},
        {10, "STR11 = not a line of its own"},
        {11, "100% of %d"},
        {12, "\U0001F600"},
        {13, "/#"},
        {14, "#/ and /"},
        {4199, "last"},
    };
    Text_Table written;
    for (const auto& [n, text] : odd)
        written.Set_Text(n, text);

    Text_Table table = Scrambled_Table();
    table.Apply_Lng_Text(Format_Lng_File(written));
    for (int n = 0; n < Text_Count; ++n)
        ASSERT_EQ(table.Get_Text(n), written.Get_Text(n)) << "entry " << n;
}

TEST(Format_Lng_File, Texts_The_Format_Cannot_Carry_Are_Written_Up_To_The_Mark) {
    struct Case {
        std::string_view text;
        std::string_view read_back;
    };
    // The read_back is what comes before the first comment mark, pilcrow or line break; a lone
    // '\r' ends the line too, and a blank just before the cut survives.
    const Case cases[] = {
        {"keep /#/ comment", "keep "},
        {"keep¶cut", "keep"},
        {"¶cut", ""},
        {"first line\r\nsecond line", "first line"},
        {"first line\nSTR0 = injected", "first line"},
        {"first line \rsecond", "first line "},
    };
    for (const Case& c : cases) {
        Text_Table written;
        written.Set_Text(12, std::string(c.text));
        Text_Table table;
        table.Apply_Lng_Text(Format_Lng_File(written));
        // Only entry 12 may differ from the defaults, so a cut text that slipped in a second line
        // such as STR0 would show up as an extra entry.
        EXPECT_EQ(test::Changed_Entries(table), (Changes{{12, std::string(c.read_back)}}))
            << c.text;
    }
}

} // namespace
} // namespace zr9
