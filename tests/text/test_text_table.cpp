/*
 * Tests Text_Table and its English defaults: which entries have a default and what some of them
 * read, the bounds of Get_Text and Set_Text, Fill_Default_Texts, how Apply_Lng_Text parses each
 * line of a language file and decides the file's encoding, and Load_Lng_File reading from disk.
 * Results are compared through Changed_Entries, so each case states every entry it expects to
 * change and any other change fails it.
 */
#include "changed_entries.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>

namespace zr9 {
namespace {

using test::Changed_Entries;
using Changes = std::map<int, std::string>;

// ---- English defaults ----

struct Default_Case {
    int index;
    std::string_view text;
};

// Texts are compared byte for byte, so the trailing blanks of 9, 11 and 305 matter; 475 and 4199
// hold the single blank that the next test counts as no text, and 3345 and 3441 share one text.
const Default_Case Default_Cases[] = {
    {0, "Begin"},
    {9, "None Configuration Opened "},
    {11, "Opened Configuration of the Converter : "},
    {18, "Error! Project not Valid"},
    {305, "Page "},
    {306, " / "},
    {475, " "},
    {922, "Error OPC UA Server!! IP Address 1 must be between 0 and 255"},
    {1051, "Error Ethernet!! IP Address 4 must be between 0 and 255"},
    {1058, "Error Ethernet!! GATEWAY IP 3 must be between 0 and 255"},
    {1136, "Error OPC UA Server!! Port must be between 0 and 65535, and different from 10000"},
    {1163, "Insert Third byte of Primary DNS"},
    {1170, "Error Primary DNS!! DNS 1 must be between 0 and 255"},
    {1177, "Error Secondary DNS!! DNS 4 must be between 0 and 255"},
    {1401, "Definition of OPC UA Server Variables"},
    {1428, "Are you sure to delete the Row number %d"},
    {3345, "Error!! Too many bytes of data, the max number is "},
    {3441, "Error!! Too many bytes of data, the max number is "},
    {4199, " "},
};

TEST(Default_Texts, Named_Entries_Read_Literally) {
    // A fresh table must start from the same texts that Default_Text returns.
    const Text_Table table;
    for (const Default_Case& c : Default_Cases) {
        EXPECT_EQ(Default_Text(c.index), c.text) << "entry " << c.index;
        EXPECT_EQ(table.Get_Text(c.index), c.text) << "entry " << c.index;
    }
}

TEST(Default_Texts, Only_The_Windows_Of_This_Model_Carry_Texts) {
    struct Block {
        int first, last;
    };
    // 1310..1326: the lists' CSV export and import, in the free slots of the paste messages;
    // 1327..1352: the message boxes' buttons and the windows' messages about files; 1353: the
    // language's code for Qt's own translations;
    // 3900..3924: the grids' editing; 3950..3971: the warnings about the lists and the frame
    // checks that the data page needed; 3980..4019: the picture of the data areas and the
    // commissioning report; 4020..4059: comparing configurations and images, and the update
    // history; 4060..4066: the core's messages about reading and writing files; 1431..1499 and
    // 4067..4124: Ethernet_Update; 4150..4198: the core's own messages, in the reserved tail.
    const Block blocks[] = {{0, 68},      {100, 110},   {200, 207},   {300, 321},
                            {400, 1177},  {1200, 1237}, {1300, 1302}, {1310, 1353},
                            {1400, 1499}, {3300, 3347}, {3400, 3443}, {3900, 3924},
                            {3950, 3971}, {3980, 4019}, {4020, 4124}, {4150, 4198}};
    // Entries whose default is a single blank are not counted; every other entry must lie in one
    // of the blocks and hold none of the marks the line reader treats specially, so that
    // Format_Lng_File can write it whole.
    int named = 0;
    for (int n = 0; n < Text_Count; ++n) {
        const std::string_view text = Default_Text(n);
        if (text == " ")
            continue;
        ++named;
        bool in_block = false;
        for (const Block& b : blocks)
            in_block = in_block || (n >= b.first && n <= b.last);
        EXPECT_TRUE(in_block) << "entry " << n;
        // A language file can carry every default: none holds a mark of the format.
        EXPECT_FALSE(text.empty()) << "entry " << n;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos) << "entry " << n;
        EXPECT_EQ(text.find("/#/"), std::string_view::npos) << "entry " << n;
        EXPECT_EQ(text.find("¶"), std::string_view::npos) << "entry " << n;
    }
    // The total pins the number of entries that carry a text, so adding or dropping one must also
    // change this sum.
    EXPECT_EQ(named, 304 + 17 + 23 + 20 + 31 + 26 + 7 + 40 + 18 + 1 + 127);
}

// Indices below 0 or at Text_Count read as empty, for the table and for Default_Text alike, and
// writes to them leave every entry unchanged.
TEST(Text_Table, Indices_Outside_The_Table) {
    Text_Table table;
    EXPECT_EQ(table.Get_Text(-1), "");
    EXPECT_EQ(table.Get_Text(Text_Count), "");
    EXPECT_EQ(Default_Text(Text_Count), "");
    table.Set_Text(-1, "x");
    table.Set_Text(Text_Count, "x");
    EXPECT_EQ(Changed_Entries(table), Changes{});
}

TEST(Text_Table, Fill_Default_Texts_Drops_Every_Change) {
    Text_Table table;
    table.Set_Text(0, "Anfang");
    // Setting 4199 to empty still counts as a change, since its default is a single blank.
    table.Set_Text(4199, "");
    EXPECT_EQ(Changed_Entries(table), (Changes{{0, "Anfang"}, {4199, ""}}));
    table.Fill_Default_Texts();
    EXPECT_EQ(Changed_Entries(table), Changes{});
}

// ---- Lines of a language file ----

struct Line_Case {
    const char* name;
    std::string_view file;
    Changes changes;
};

// Blanks and control characters are trimmed from both ends of a line. Then an upper-case STR must
// start it, followed by plain digits, which may carry blanks around them and leading zeros, naming
// an entry inside the table, and an equals sign. A text that is empty after trimming or before a
// comment mark changes nothing. Pilcrows frame an empty or blank-edged text, and the second
// pilcrow ends it. A NUL left inside the text rejects the whole line.
const Line_Case Line_Cases[] = {
    {"plain", "STR12 = Hello", {{12, "Hello"}}},
    {"blanks_everywhere", "   STR12   =   Hello   ", {{12, "Hello"}}},
    {"control_characters_at_the_ends", "\t\x01STR12 = Hello\x7F\t\x02", {{12, "Hello"}}},
    {"c1_control_at_the_end", "STR12 = Hello\xC2\x85", {{12, "Hello"}}},
    {"lower_case_prefix", "str12 = Hello", {}},
    {"not_at_line_start", "xSTR12 = Hello", {}},
    {"letters_as_index", "STRx = Hello", {}},
    {"index_past_the_table", "STR4200 = Hello", {}},
    {"huge_index", "STR99999999999999999999 = Hello", {}},
    {"negative_index", "STR-1 = Hello", {}},
    {"signed_index", "STR+12 = Hello", {}},
    {"blank_inside_index", "STR1 2 = Hello", {}},
    {"no_index", "STR = Hello", {}},
    {"no_equals", "STR12 Hello", {}},
    {"blanks_around_index", "STR 12 = Hello", {{12, "Hello"}}},
    {"leading_zeros", "STR0012 = Hello", {{12, "Hello"}}},
    {"nothing_between_index_and_equals", "STR12=Hello", {{12, "Hello"}}},
    {"no_blank_after_equals", "STR12 =Hello", {{12, "Hello"}}},
    {"empty_text", "STR12 =", {}},
    {"blank_text", "STR12 = ", {}},
    {"pilcrow_alone_empties", "STR12 = ¶", {{12, ""}}},
    {"two_pilcrows_empty", "STR12 = ¶¶", {{12, ""}}},
    {"pilcrows_keep_trailing_blank", "STR305 = ¶Seite ¶", {{305, "Seite "}}},
    {"pilcrows_keep_blanks_at_both_ends", "STR306 = ¶ - ¶", {{306, " - "}}},
    {"later_pilcrow_ends_text", "STR12 = Hello¶ world", {{12, "Hello"}}},
    {"first_pilcrow_only_dropped", "STR12 = ¶Hello", {{12, "Hello"}}},
    {"equals_inside_text", "STR12 = a=b", {{12, "a=b"}}},
    {"several_equals", "STR12 = x = y = z", {{12, "x = y = z"}}},
    {"comment_after_text", "STR12 = Hello /#/ note", {{12, "Hello"}}},
    {"comment_only", "STR12 = /#/ note", {}},
    {"comment_after_framed_text", "STR12 = ¶  padded  ¶ /#/ note", {{12, "  padded  "}}},
    {"comment_after_pilcrow", "STR12 = ¶ /#/ note", {{12, ""}}},
    {"reserved_slot", "STR475 = Reused", {{475, "Reused"}}},
    {"later_line_wins", "STR12 = first\nSTR12 = second", {{12, "second"}}},
    {"empty_later_line_keeps_earlier", "STR12 = first\nSTR12 = ", {{12, "first"}}},
    {"free_lines_ignored",
     "[Deutsch]\n\n/#/ STR13 = no\nTranslator: someone\n  STR12 = Hallo\n",
     {{12, "Hallo"}}},
    {"every_line_ending",
     "STR1 = a\r\nSTR2 = b\nSTR3 = c\rSTR4 = d",
     {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
    {"blank_lines_between_endings", "STR1 = a\r\r\n\n\rSTR2 = b\r\n", {{1, "a"}, {2, "b"}}},
    // A NUL inside a text would cut it short wherever it is shown: the line is malformed.
    {"nul_inside_text", std::string_view("STR12 = Hel\0lo\nSTR13 = fine", 28), {{13, "fine"}}},
    {"nul_after_comment_mark", std::string_view("STR12 = Hello /#/ \0", 20), {{12, "Hello"}}},
    {"nul_at_line_end_is_trimmed", std::string_view("STR12 = Hello\0", 14), {{12, "Hello"}}},
    {"nul_after_the_ending_pilcrow", std::string_view("STR12 = Hello¶ \0 x", 19), {{12, "Hello"}}},
};

class Lng_Line : public testing::TestWithParam<Line_Case> {};

// Each case is applied to a fresh table, so Changed_Entries shows exactly the entries the file
// set.
TEST_P(Lng_Line, Sets_Exactly_The_Expected_Entries) {
    Text_Table table;
    table.Apply_Lng_Text(GetParam().file);
    EXPECT_EQ(Changed_Entries(table), GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(Text_Table, Lng_Line, testing::ValuesIn(Line_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Decoding of the file ----

std::string Utf16_Bytes(std::u16string_view units, bool big_endian) {
    // The BOM comes first in the chosen byte order, then each unit is split into its high and low
    // byte, high first for big-endian; '€' (0x20AC) becomes 0x20 0xAC big-endian and 0xAC 0x20
    // little-endian. Surrogate pairs arrive already as two units from the u"" literal.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

struct Decoding_Case {
    const char* name;
    std::string file;
    std::string entry_12;
};

// Without a BOM, a file that is valid UTF-8 throughout is read as UTF-8; otherwise every byte is
// read as Windows-1252, and undefined bytes such as 0x81 become the code point of the same value.
// After a UTF-8 BOM an invalid byte becomes U+FFFD instead. An overlong sequence counts as invalid
// UTF-8.
const Decoding_Case Decoding_Cases[] = {
    {"utf8_bom", "\xEF\xBB\xBFSTR12 = Größe €", "Größe €"},
    {"utf8_bom_keeps_bad_bytes_visible", "\xEF\xBB\xBFSTR12 = a\xFFz", "a\xEF\xBF\xBDz"},
    {"utf16_le_bom", Utf16_Bytes(u"STR12 = Größe €\r\nSTR13 = x", false), "Größe €"},
    {"utf16_be_bom", Utf16_Bytes(u"STR12 = Größe €\r\nSTR13 = x", true), "Größe €"},
    {"utf16_surrogate_pair", Utf16_Bytes(u"STR12 = \U0001F600", false), "\U0001F600"},
    {"utf16_pilcrow", Utf16_Bytes(u"STR12 = ¶Seite ¶", true), "Seite "},
    {"utf8_without_bom", "STR12 = Größe €", "Größe €"},
    {"cp1252_copyright", "STR12 = \xA9 Norvex", "© Norvex"},
    {"cp1252_euro", "STR12 = \x80 5", "€ 5"},
    {"cp1252_latin1_letters",
     "STR12 = Gr\xF6\xDF"
     "e",
     "Größe"},
    {"cp1252_quotes", "STR12 = \x93quoted\x94", "“quoted”"},
    {"cp1252_undefined_byte", "STR12 = a\x81z", "a\xC2\x81z"},
    {"cp1252_pilcrow", "STR12 = \xB6 x \xB6", " x "},
    {"cp1252_overlong_utf8", "STR12 = \xC0\xAF", "À¯"},
    // One byte that is not UTF-8 decides for the whole file.
    {"cp1252_for_the_whole_file", "STR12 = \xC3\xA9\nSTR13 = \xE9", "Ã©"},
};

class Lng_Decoding : public testing::TestWithParam<Decoding_Case> {};

TEST_P(Lng_Decoding, Reads_Entry_12) {
    Text_Table table;
    table.Apply_Lng_Text(GetParam().file);
    EXPECT_EQ(table.Get_Text(12), GetParam().entry_12);
}

INSTANTIATE_TEST_SUITE_P(Text_Table, Lng_Decoding, testing::ValuesIn(Decoding_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reading the file ----

TEST(Load_Lng_File, Applies_A_File) {
    test::Temp_Folder folder;
    Text_Table table;
    // Load_Lng_File returns a status that is true on success; Write also creates the file in the
    // folder.
    ASSERT_TRUE(table.Load_Lng_File(folder.Write("Deutsch.lng", "STR0 = Anfang\r\n")));
    EXPECT_EQ(Changed_Entries(table), (Changes{{0, "Anfang"}}));
}

TEST(Load_Lng_File, A_File_That_Cannot_Be_Read_Leaves_The_Table_As_It_Was) {
    test::Temp_Folder folder;
    // A folder named like a language file exists but cannot be read as one, and Missing.lng does
    // not exist; both must fail, name the path in the error and leave the earlier change in place.
    std::filesystem::create_directories(folder / "Folder.lng");
    for (const std::filesystem::path& file : {folder / "Folder.lng", folder / "Missing.lng"}) {
        Text_Table table;
        table.Set_Text(0, "kept");
        const Status status = table.Load_Lng_File(file);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().file, file);
        EXPECT_EQ(Changed_Entries(table), (Changes{{0, "kept"}}));
    }
}

} // namespace
} // namespace zr9
