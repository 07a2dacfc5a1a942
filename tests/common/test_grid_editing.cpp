// The core of the grids' spreadsheet editing: block paste through the rules of typing, the rows
// saving would leave out and closing the gaps, ranges of rows, and clipboard text.
#include "common/fill_text.h"
#include "common/rule_list.h"
#include "common/tab_separated.h"
#include "opcua/opcua_variables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

// A small list of every kind of cell: a text key, a pick list and a check box.
class Small_List : public Rule_List {
public:
    // Column i is described by columns[i] and index 0 is left at its defaults. Four entries
    // therefore give three columns: 1 a text key, 2 a pick list and 3 a check box.
    static Table_Layout Layout(int rows) {
        Table_Layout layout;
        layout.kind = Grid_Kind::Column_Grid;
        layout.rows = rows;
        layout.columns.resize(4);
        layout.columns[2].editor = Cell_Editor::Pick_List;
        layout.columns[2].picks = {"Int16", "String", "Signed Byte"};
        layout.columns[3].editor = Cell_Editor::Check_Box;
        return layout;
    }
    // Key column 1. Every override does nothing, so the tests reach only the grid editing done in
    // Rule_List.
    explicit Small_List(int rows = 6) : Rule_List(Layout(rows), {1, true}, false) {}
    Status Save(const std::filesystem::path&) const override { return {}; }
    std::optional<std::string> Check_Rows(const Text_Table&) const override { return {}; }

protected:
    Result<List_File_Load> Read_File(const std::filesystem::path&) override {
        return List_File_Load{};
    }
    void Read_Row(const Row_Values&, Rule_Table&, int) const override {}
    std::vector<Row_Problem> Check_Each_Row(const Rule_Table&, const Text_Lookup&) const override {
        return {};
    }
    std::string Delete_Text(int, const Text_Table&) const override { return {}; }
};

// Reads column 1 of every row, empty ones included, so a comparison covers the empty rows at the
// bottom too.
std::vector<std::string> Keys(const Rule_List& list) {
    std::vector<std::string> keys;
    for (int row = 1; row <= list.Table().Rows(); ++row)
        keys.push_back(list.Table().Text(row, 1));
    return keys;
}

// Writes the keys from row 1 down. Rows past the given keys keep their empty text.
void Fill_Keys(Rule_List& list, const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
        list.Table().Set_Text(static_cast<int>(i) + 1, 1, keys[i]);
}

// The block starts at row 2, column 1 of a three-row grid. Its first line goes to row 2 and its
// second to row 3, while its last two lines fall on rows 4 and 5. Accepted text takes the grid's
// form: "string" is stored as the listed "String", and TRUE ticks the box.
TEST(Paste_Block, Goes_Through_The_Rules_Of_Typing_And_Names_Every_Refused_Cell) {
    Small_List list(3);
    const std::vector<Refused_Cell> refused = list.Paste_Block(
        2, 1,
        {{"a", "string", "TRUE"},          // a pick in any case, a spreadsheet's TRUE
         {"b", "Float", "maybe", "extra"}, // not an item, not a check value, past the grid
         {"c", "", ""},                    // past the last row
         {"d"}});
    EXPECT_EQ(list.Table().Text(2, 1), "a");
    EXPECT_EQ(list.Table().Text(2, 2), "String");
    EXPECT_TRUE(list.Table().Checked(2, 3));
    EXPECT_EQ(list.Table().Text(3, 1), "b");
    // The refused pick "Float" leaves the cell as it was, here empty.
    EXPECT_EQ(list.Table().Text(3, 2), "");
    // Seven refusals: on row 3 come Float, maybe, and "extra" in column 4. Rows 4 and 5 add four
    // more, the three cells of row 4 (its two empty ones included) and the one cell of row 5.
    ASSERT_EQ(refused.size(), 7u);
    EXPECT_EQ(refused[0].reason, Paste_Refusal::Not_In_List);
    EXPECT_EQ(refused[0].row, 3);
    EXPECT_EQ(refused[0].column, 2);
    EXPECT_EQ(refused[0].text, "Float");
    EXPECT_EQ(refused[1].reason, Paste_Refusal::Not_A_Check_Value);
    EXPECT_EQ(refused[2].reason, Paste_Refusal::Outside_Grid);
    for (size_t i = 3; i < refused.size(); ++i) // rows 4 and 5 of a list of 3
        EXPECT_EQ(refused[i].reason, Paste_Refusal::Outside_Grid);
}

TEST(Paste_Block, Check_Values_As_Spreadsheets_Write_Them) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {{"Y", true},    {"n", false},       {"1", true},   {"0", false},
                 {"TRUE", true}, {" false ", false}, {"yes", true}, {"2", std::nullopt}};
    // Case and surrounding blanks are ignored. nullopt marks text that is neither a yes nor a no,
    // such as "2".
    for (const auto& c : cases)
        EXPECT_EQ(Read_Check_Value(c.text), c.value) << c.text;
}

TEST(Paste_Block, A_Locked_Cell_Keeps_Its_Text_Unless_The_Paste_Agrees) {
    OPC_UA_Variable_List list;
    // The type locks the Length at 2: a pasted 2 agrees, a pasted 5 is refused.
    std::vector<Refused_Cell> refused =
        list.Paste_Block(1, Col_Type, {{"int16", "7", "2"}, {"Int16", "8", "5"}});
    EXPECT_EQ(list.Table().Text(1, Col_Type), "Int16");
    EXPECT_EQ(list.Table().Text(1, Col_Length), "2");
    EXPECT_EQ(list.Table().Text(2, Col_Length), "2");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].reason, Paste_Refusal::Locked);
    EXPECT_EQ(refused[0].row, 2);
    EXPECT_EQ(refused[0].column, Col_Length);
}

TEST(Unwritten_Rows, Rows_Below_A_Free_Row_Are_Found_And_Moved_Up_In_Order) {
    Small_List list(6);
    Fill_Keys(list, {"a", "b", "", "d", "", "f"});
    Unwritten_Rows unwritten = list.Rows_Not_Written();
    // end_row is the first row without a key, where the written list would stop. rows lists each
    // later row that has a key, here 4 and 6, which saving would leave out.
    EXPECT_EQ(unwritten.end_row, 3);
    EXPECT_FALSE(unwritten.end_row_in_use);
    EXPECT_EQ(unwritten.rows, (std::vector<int>{4, 6}));

    // A tick on row 4 shows that Close_Gaps moves whole rows, not only their keys. It returns true
    // when it moved something.
    list.Table().Set_Checked(4, 3, true);
    EXPECT_TRUE(list.Close_Gaps());
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a", "b", "d", "f", "", ""}));
    EXPECT_TRUE(list.Table().Checked(3, 3)); // the row moved whole
    EXPECT_FALSE(list.Rows_Not_Written().Any());
    // Nothing is left to move, so a second call returns false.
    EXPECT_FALSE(list.Close_Gaps());
}

TEST(Unwritten_Rows, A_Row_With_Data_But_No_Key_Cannot_Be_Closed_Up) {
    Small_List list(4);
    Fill_Keys(list, {"a", "", "c"});
    list.Table().Set_Text(2, 2, "Int16");
    const Unwritten_Rows unwritten = list.Rows_Not_Written();
    EXPECT_EQ(unwritten.end_row, 2);
    // end_row_in_use is true because row 2, the first row without a key, still holds a value in
    // column 2.
    EXPECT_TRUE(unwritten.end_row_in_use);
    EXPECT_EQ(unwritten.rows, std::vector<int>{3});
}

// Deleting shifts later rows up and leaves empty rows at the bottom. Inserting shifts rows down,
// and anything pushed past row 6 is lost. A count that reaches past the end stops at the last row,
// and a start outside the grid changes nothing.
TEST(Row_Ranges, Delete_And_Insert_Several_Rows_At_Once) {
    const struct {
        const char* label;
        bool insert;
        int row, count;
        std::vector<std::string> keys;
    } cases[] = {
        {"delete 2..3", false, 2, 2, {"1", "4", "5", "", "", ""}},
        {"delete past the end", false, 5, 9, {"1", "2", "3", "4", "", ""}},
        {"insert 2 at 2", true, 2, 2, {"1", "", "", "2", "3", "4"}},
        {"insert past the end", true, 6, 4, {"1", "2", "3", "4", "5", ""}},
        {"outside", false, 7, 1, {"1", "2", "3", "4", "5", ""}},
    };
    for (const auto& c : cases) {
        Small_List list(6);
        Fill_Keys(list, {"1", "2", "3", "4", "5"});
        if (c.insert)
            list.Rows_Insert(c.row, c.count);
        else
            list.Rows_Delete(c.row, c.count);
        EXPECT_EQ(Keys(list), c.keys) << c.label;
    }
    Small_List full(4);
    Fill_Keys(full, {"1", "2", "", "4"});
    // Inserting 2 rows at row 1 would push rows 3 and 4 off the bottom. Only keyed rows are named,
    // so the empty row 3 is left out. Inserting 1 pushes out row 4 alone, and inserting 0 pushes
    // out nothing.
    EXPECT_EQ(full.Rows_Pushed_Out(1, 2), std::vector<int>{4});
    EXPECT_EQ(full.Rows_Pushed_Out(1, 1), std::vector<int>{4});
    EXPECT_TRUE(full.Rows_Pushed_Out(1, 0).empty());
}

// Each text is read, then written and read again, so Write_Tab_Separated must quote tabs, breaks
// and quotes in the way Read_Tab_Separated undoes them. A final line break adds no empty row,
// "\t\n" gives one row of two empty cells, and an empty text gives no rows.
TEST(Tab_Separated, Reads_What_Spreadsheets_Put_On_The_Clipboard) {
    const struct {
        const char* label;
        std::string text;
        Cell_Block block;
    } cases[] = {
        {"one cell", "x", {{"x"}}},
        {"rows with CRLF", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"empty fields", "\t\n", {{"", ""}}},
        {"quoted tab, break, quote",
         "\"a\tb\"\t\"line\nnext\"\t\"say \"\"hi\"\"\"\n",
         {{"a\tb", "line\nnext", "say \"hi\""}}},
        {"UTF-8", "Geschwindigkeit ß\t線\n", {{"Geschwindigkeit ß", "線"}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read_Tab_Separated(c.text), c.block) << c.label;
        EXPECT_EQ(Read_Tab_Separated(Write_Tab_Separated(c.block)), c.block) << c.label;
    }
}

// %d and %s are filled in order from the list. A % followed by anything else stays as it is, and
// placeholders beyond the list stay unfilled. Row_Ranges_Text joins three or more consecutive rows
// into a range (8-10) but keeps a pair such as 5, 6 apart.
TEST(Fill_Placeholders, Placeholders_And_Row_Runs) {
    EXPECT_EQ(Fill_Placeholders("Row %d, %s: \"%s\"", {"3", "Type", "x"}), "Row 3, Type: \"x\"");
    EXPECT_EQ(Fill_Placeholders("100% of %d", {"7"}), "100% of 7");
    EXPECT_EQ(Fill_Placeholders("%d and %d", {"1"}), "1 and %d");
    EXPECT_EQ(Row_Ranges_Text({3, 5, 6, 8, 9, 10, 250}), "3, 5, 6, 8-10, 250");
    EXPECT_EQ(Row_Ranges_Text({}), "");
}

} // namespace
} // namespace zr9
