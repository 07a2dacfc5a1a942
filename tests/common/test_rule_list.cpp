/*
 * Checks that Rows_In_List counts rows from row 1 up to the first empty key in column 1. The flag
 * passed with the key column decides whether a key of blanks also ends the list, a table with no
 * empty key counts all its rows, and other columns never end the list.
 */
#include "common/rule_list.h"
#include "common/rule_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

Table_Layout Two_Text_Columns(int rows) {
    Table_Layout layout;
    layout.kind = Grid_Kind::Column_Grid;
    layout.rows = rows;
    // Three entries give text columns 1 and 2, since columns[i] describes column i.
    layout.columns.resize(3);
    return layout;
}

TEST(RowsInList, TheListEndsAtTheFirstEmptyKeyCell) {
    const struct {
        const char* label;
        std::vector<std::string> keys; // column 1 of rows 1..
        bool blanks_are_empty;
        int rows;
    } cases[] = {
        {"empty table", {}, false, 0},
        {"two rows, then an empty key", {"a", "b", "", "d"}, false, 2},
        {"blanks are content", {"a", "  ", "c"}, false, 3},
        {"blanks end the list", {"a", "  ", "c"}, true, 1},
        {"a full table", {"1", "2", "3", "4"}, true, 4},
    };
    for (const auto& c : cases) {
        Rule_Table table(Two_Text_Columns(4));
        for (size_t i = 0; i < c.keys.size(); ++i)
            table.Set_Text(static_cast<int>(i) + 1, 1, c.keys[i]);
        // Other columns never end the list.
        table.Set_Text(1, 2, "");
        EXPECT_EQ(Rows_In_List(table, {1, c.blanks_are_empty}), c.rows) << c.label;
    }
}

} // namespace
} // namespace zr9
