/*
 * Drives Rule_Table on five-row grids of two kinds. In a check-box grid the check box carries a
 * tick state and text cells can be locked. In a column grid the check box is stored as the text Y
 * or N and locks are ignored. Full_Check_Box_Table gives every row distinct marks, so
 * Expect_Row_Came_From can tell where an insert or delete moved it, and Expect_Row_Empty checks
 * the row that was emptied.
 */
#include "common/rule_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

// Rows in every table here. Bounds tests use row 0 and row M + 1 as the first rows outside.
constexpr int M = 5;

// Column 1 a check box, columns 2 and 3 text: the shape of the OPC UA variable list.
Table_Layout Check_Box_Layout() {
    Table_Layout layout;
    // In this kind column 1's box holds a state rather than text, and Set_Locked takes effect, as
    // the tests below show.
    layout.kind = Grid_Kind::Check_Box_Grid;
    layout.rows = M;
    layout.columns.resize(4);
    layout.columns[1].editor = Cell_Editor::Check_Box;
    layout.columns[3].editor = Cell_Editor::Pick_List;
    return layout;
}

// Column 2 a check box holding "Y"/"N": the shape of the J1939 lists.
Table_Layout Column_Layout_Grid() {
    Table_Layout layout;
    // In this kind the check box in column 2 reads and writes Y or N as text, and Set_Locked has
    // no effect.
    layout.kind = Grid_Kind::Column_Grid;
    layout.rows = M;
    layout.columns.resize(4);
    layout.columns[2].editor = Cell_Editor::Check_Box;
    return layout;
}

// Row r holds "r" in column 2 and "r-b" in column 3, its box ticked on odd rows and its
// column 3 locked on even rows, so that every moved row is recognisable whole.
Rule_Table Full_Check_Box_Table() {
    Rule_Table table(Check_Box_Layout());
    for (int r = 1; r <= M; ++r) {
        table.Set_Checked(r, 1, r % 2 == 1);
        table.Set_Text(r, 2, std::to_string(r));
        table.Set_Text(r, 3, std::to_string(r) + "-b");
        table.Set_Locked(r, 3, r % 2 == 0);
    }
    return table;
}

// All four marks of the row must match those Full_Check_Box_Table gave row origin, so a row moved
// only in part fails.
void Expect_Row_Came_From(const Rule_Table& table, int row, int origin) {
    SCOPED_TRACE("row " + std::to_string(row) + " from " + std::to_string(origin));
    EXPECT_EQ(table.Checked(row, 1), origin % 2 == 1);
    EXPECT_EQ(table.Text(row, 2), std::to_string(origin));
    EXPECT_EQ(table.Text(row, 3), std::to_string(origin) + "-b");
    EXPECT_EQ(table.Locked(row, 3), origin % 2 == 0);
}

// Both text cells must be empty and carry the given lock, while the box must carry the given tick.
void Expect_Row_Empty(const Rule_Table& table, int row, bool ticked, bool locked) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(table.Checked(row, 1), ticked);
    for (int column = 2; column <= 3; ++column) {
        EXPECT_EQ(table.Text(row, column), "");
        EXPECT_EQ(table.Locked(row, column), locked);
    }
}

// Inserting at row 2 empties row 2 with the tick asked for and no lock. Rows 2 to 4 move to rows 3
// to 5 with their ticks and locks, and the old row 5 is lost. Inserting at the last row only
// replaces that row.
TEST(RuleTable, InsertShiftsRowsDownWithStatesAndLocksAndDropsTheLastRow) {
    Rule_Table table = Full_Check_Box_Table();
    table.Insert_Row(2, true);
    Expect_Row_Came_From(table, 1, 1);
    Expect_Row_Empty(table, 2, /*ticked=*/true, /*locked=*/false);
    for (int r = 3; r <= M; ++r)
        Expect_Row_Came_From(table, r, r - 1);

    Rule_Table at_bottom = Full_Check_Box_Table();
    at_bottom.Insert_Row(M, false);
    Expect_Row_Came_From(at_bottom, M - 1, M - 1);
    Expect_Row_Empty(at_bottom, M, /*ticked=*/false, /*locked=*/false);
}

TEST(RuleTable, DeleteShiftsRowsUpAndEmptiesTheBottomRowAsAsked) {
    Rule_Table table = Full_Check_Box_Table();
    // The bottom row freed by the shift takes the tick and the lock passed in, and here both of
    // its text cells end up locked.
    table.Delete_Row(2, /*bottom_ticked=*/true, /*lock_bottom=*/true);
    Expect_Row_Came_From(table, 1, 1);
    for (int r = 2; r < M; ++r)
        Expect_Row_Came_From(table, r, r + 1);
    Expect_Row_Empty(table, M, /*ticked=*/true, /*locked=*/true);

    Rule_Table last = Full_Check_Box_Table();
    // Deleting the last row shifts nothing and only empties row M.
    last.Delete_Row(M, /*bottom_ticked=*/false, /*lock_bottom=*/false);
    for (int r = 1; r < M; ++r)
        Expect_Row_Came_From(last, r, r);
    Expect_Row_Empty(last, M, /*ticked=*/false, /*locked=*/false);
}

// In the check-box grid every row is emptied and unlocked, and every box is set to the given tick.
// In the column grid the tick is not applied: every text is emptied, the check-box column
// included, and no cell reads as checked.
TEST(RuleTable, ClearingAllEmptiesAndUnlocksEveryRowAndTicksOnlyCheckBoxesOfACheckBoxGrid) {
    for (bool ticked : {true, false}) {
        Rule_Table table = Full_Check_Box_Table();
        table.Clear_All(ticked);
        for (int r = 1; r <= M; ++r)
            Expect_Row_Empty(table, r, ticked, /*locked=*/false);
    }
    Rule_Table columns(Column_Layout_Grid());
    for (int r = 1; r <= M; ++r)
        for (int column = 1; column <= 3; ++column)
            columns.Set_Text(r, column, "x");
    columns.Clear_All(/*ticked=*/true);
    for (int r = 1; r <= M; ++r)
        for (int column = 1; column <= 3; ++column) {
            EXPECT_EQ(columns.Text(r, column), "");
            EXPECT_FALSE(columns.Checked(r, column)) << "row " << r << ", column " << column;
        }
}

TEST(RuleTable, RowOperationsOutsideTheEntryRowsChangeNothing) {
    // Rows 0, -1 and M + 1 lie outside rows 1 to M. Delete, insert and paste there must leave
    // every row as it was.
    for (int row : {0, -1, M + 1}) {
        Rule_Table table = Full_Check_Box_Table();
        table.Delete_Row(row, true, true);
        table.Insert_Row(row, true);
        Row_Clipboard clipboard{{"N", "x", "y"}, {true, false, false}};
        table.Paste_Row(row, clipboard);
        for (int r = 1; r <= M; ++r)
            Expect_Row_Came_From(table, r, r);
    }
}

TEST(RuleTable, CopyStoresCheckBoxesAsYesNoAndPasteTicksOnlyForYes) {
    Rule_Table table = Full_Check_Box_Table();
    Row_Clipboard clipboard{{"stale"}, {false}};
    // Copy_Row replaces the stale contents. It writes a ticked box as Y and an unticked one as N,
    // and it marks which values came from a check box.
    table.Copy_Row(1, clipboard);
    EXPECT_EQ(clipboard.values, (std::vector<std::string>{"Y", "1", "1-b"}));
    EXPECT_EQ(clipboard.was_check_box, (std::vector<bool>{true, false, false}));
    table.Copy_Row(2, clipboard);
    EXPECT_EQ(clipboard.values, (std::vector<std::string>{"N", "2", "2-b"}));

    // Locks stay with the target row; a marked value other than "Y" unticks.
    table.Paste_Row(3, clipboard);
    EXPECT_FALSE(table.Checked(3, 1));
    EXPECT_EQ(table.Text(3, 2), "2");
    EXPECT_EQ(table.Text(3, 3), "2-b");
    EXPECT_FALSE(table.Locked(3, 3));
    // Only an exact "Y" ticks. A lower-case y, an empty value and 1 all untick.
    for (const char* value : {"Y", "y", "", "1"}) {
        table.Paste_Row(4, Row_Clipboard{{value, "", ""}, {true, false, false}});
        EXPECT_EQ(table.Checked(4, 1), std::string(value) == "Y") << value;
    }
}

// Here no clipboard value is marked as a check box. Pasted text goes into the check-box column as
// it is, without ticking it.
TEST(RuleTable, ColumnGridCopiesCheckBoxTextsAsTheyAre) {
    Rule_Table table(Column_Layout_Grid());
    table.Set_Text(1, 1, "abc");
    table.Set_Text(1, 2, "Y");
    Row_Clipboard clipboard;
    table.Copy_Row(1, clipboard);
    EXPECT_EQ(clipboard.values, (std::vector<std::string>{"abc", "Y", ""}));
    EXPECT_EQ(clipboard.was_check_box, (std::vector<bool>{false, false, false}));
    table.Paste_Row(4, Row_Clipboard{{"a", "whatever", "c"}, {false, false, false}});
    EXPECT_EQ(table.Text(4, 2), "whatever");
    EXPECT_FALSE(table.Checked(4, 2));
}

// Whether a copy was made is checked first, so without one the answer is Nothing_Copied whatever
// the clipboard holds. With a copy, a value count other than the three columns gives Bad_Copy.
// After that, a row in use asks before overwriting and an empty row is Ready.
TEST(RuleTable, PasteChecksNothingCopiedThenBadCopyThenOverwrite) {
    Rule_Table table = Full_Check_Box_Table();
    Row_Clipboard good;
    table.Copy_Row(1, good);
    const Row_Clipboard too_short{{"Y", "1"}, {true, false}};
    const Row_Clipboard too_long{{"Y", "1", "2", "3"}, {true, false, false, false}};
    // Row 2 of the full table holds text, so it asks to overwrite, while the same row of the empty
    // table is Ready.
    const int used = 2;
    Rule_Table empty(Check_Box_Layout());

    const struct {
        const Rule_Table& table;
        const Row_Clipboard& clipboard;
        bool do_copy;
        Paste_Check expected;
    } cases[] = {
        {table, good, false, Paste_Check::Nothing_Copied},
        {table, too_short, false, Paste_Check::Nothing_Copied},
        {table, too_short, true, Paste_Check::Bad_Copy},
        {table, too_long, true, Paste_Check::Bad_Copy},
        {table, good, true, Paste_Check::Ask_Overwrite},
        {empty, good, true, Paste_Check::Ready},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.table.Check_Paste(used, c.clipboard, c.do_copy), c.expected)
            << c.clipboard.values.size() << " values, do_copy " << c.do_copy;
}

TEST(RuleTable, ARowIsInUseWhenATextCellHoldsText) {
    const struct {
        Grid_Kind kind;
        int column;
        std::string text;
        bool ticked;
        bool in_use;
    } cases[] = {
        // Check-box grid: a ticked box alone is no content, any text is.
        {Grid_Kind::Check_Box_Grid, 1, "", true, false},
        {Grid_Kind::Check_Box_Grid, 2, "x", false, true},
        {Grid_Kind::Check_Box_Grid, 3, "   ", false, true},
        // Column grid: blanks and a check-box text are no content.
        {Grid_Kind::Column_Grid, 1, "   ", false, false},
        {Grid_Kind::Column_Grid, 2, "Y", false, false},
        {Grid_Kind::Column_Grid, 3, " x ", false, true},
        {Grid_Kind::Column_Grid, 1, "0", false, true},
    };
    for (const auto& c : cases) {
        Table_Layout layout =
            c.kind == Grid_Kind::Check_Box_Grid ? Check_Box_Layout() : Column_Layout_Grid();
        Rule_Table table(layout);
        if (c.kind == Grid_Kind::Check_Box_Grid)
            table.Set_Checked(3, 1, c.ticked);
        table.Set_Text(3, c.column, c.text);
        Row_Clipboard clipboard;
        // A copy of row 1 always has the right size, so Check_Paste's answer turns only on whether
        // row 3 is in use.
        table.Copy_Row(1, clipboard);
        SCOPED_TRACE("column " + std::to_string(c.column) + " \"" + c.text + "\"");
        EXPECT_EQ(table.Row_In_Use(3), c.in_use);
        EXPECT_EQ(table.Check_Paste(3, clipboard, true),
                  c.in_use ? Paste_Check::Ask_Overwrite : Paste_Check::Ready);
    }
}

TEST(RuleTable, ColumnGridHasNoCellLocksAndKeepsCheckBoxesAsText) {
    Rule_Table table(Column_Layout_Grid());
    // Locks are ignored in this kind, and ticking a text column (column 1) changes nothing.
    // Ticking the check-box column writes Y or N.
    table.Set_Locked(1, 1, true);
    EXPECT_FALSE(table.Locked(1, 1));
    table.Set_Checked(1, 2, true);
    EXPECT_EQ(table.Text(1, 2), "Y");
    table.Set_Checked(1, 2, false);
    EXPECT_EQ(table.Text(1, 2), "N");
    table.Set_Checked(1, 1, true);
    EXPECT_EQ(table.Text(1, 1), "");
    // Emptying leaves a never-set box: neither "Y" nor "N".
    table.Insert_Row(1, true);
    EXPECT_EQ(table.Text(1, 2), "");
    table.Set_Text(2, 2, "Y");
    // The tick and lock arguments have no effect here: the new bottom row holds neither Y nor a
    // lock.
    table.Delete_Row(1, true, true);
    EXPECT_EQ(table.Text(1, 2), "Y");
    EXPECT_EQ(table.Text(M, 2), "");
    EXPECT_FALSE(table.Locked(M, 1));
}

TEST(RuleTable, CellsOutsideTheEntryRowsAndColumnsReadEmpty) {
    Rule_Table table(Check_Box_Layout());
    // Writes at row 0, row M + 1, column 0 and column 4 are dropped, and reads there give empty
    // text and no tick. Column 4 lies past the three columns.
    for (auto [row, column] : {std::pair{0, 2}, {M + 1, 2}, {1, 0}, {1, 4}}) {
        table.Set_Text(row, column, "x");
        table.Set_Checked(row, column, true);
        EXPECT_EQ(table.Text(row, column), "");
        EXPECT_FALSE(table.Checked(row, column));
    }
    // The check box of the check-box grid carries a state, not a text.
    table.Set_Text(1, 1, "Y");
    EXPECT_EQ(table.Text(1, 1), "");
    EXPECT_FALSE(table.Row_In_Use(1));
}

TEST(RuleTable, EnterMovesRightThenToTheNextRowAndWrapsToTheFirstCell) {
    const struct {
        Cell_Position from;
        std::optional<Cell_Position> to;
    } cases[] = {
        {{1, 1}, Cell_Position{1, 2}}, {{2, 3}, Cell_Position{3, 1}}, {{M, 2}, Cell_Position{M, 3}},
        {{M, 3}, Cell_Position{1, 1}}, {{0, 2}, std::nullopt},        {{2, 0}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Enter_Jump(c.from, M, 3), c.to) << c.from.row << "," << c.from.column;
}

} // namespace
} // namespace zr9
