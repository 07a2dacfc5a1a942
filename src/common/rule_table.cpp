/*
 * Stores the cells of rows 1..M and columns 1..C in one row-major vector, without row 0 or column
 * 0. Every access is checked through Find, so reads outside the grid give empty values and writes
 * there do nothing. The grid kind decides how a check box is held: as a state flag in the
 * check-box grid, or as "Y"/"N" text in the column grid, where single cells are never locked. Row
 * deletes and inserts shift whole runs of rows in the vector, then empty the rows left behind
 * through Clear_Row. Copy_Row, Check_Paste and Paste_Row carry one row through a Row_Clipboard.
 */
#include "common/rule_table.h"

#include "common/value_rules.h"

#include <algorithm>
#include <utility>

namespace zr9 {

namespace {

// Text returns a reference, so a read outside the grid needs an empty string that outlives the
// call.
const std::string Empty_Text;

} // namespace

Rule_Table::Rule_Table(Table_Layout layout) : layout_(std::move(layout)) {
    // A negative row count becomes 0, so the resize below never gets a huge size_t.
    if (layout_.rows < 0)
        layout_.rows = 0;
    // With no columns at all, Columns() is -1; the max keeps the size at 0.
    cells_.resize(static_cast<size_t>(layout_.rows) * static_cast<size_t>(std::max(Columns(), 0)));
}

bool Rule_Table::Is_Check_Box(int column) const {
    // The layout is indexed by the column number directly, since entry 0 is the row-number column.
    return column >= 1 && column <= Columns() &&
           layout_.columns[static_cast<size_t>(column)].editor == Cell_Editor::Check_Box;
}

const Rule_Table::Cell* Rule_Table::Find(int row, int column) const {
    if (row < 1 || row > Rows() || column < 1 || column > Columns())
        return nullptr;
    // Row-major: with C = 5, row 2 column 3 lands at index 1*5 + 2 = 7.
    return &cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(Columns()) +
                   static_cast<size_t>(column - 1)];
}

Rule_Table::Cell& Rule_Table::At(int row, int column) {
    // Dereferences without a check. Every call site in this file has tested the position through
    // Find, or through a range check, first.
    return const_cast<Cell&>(*Find(row, column));
}

const std::string& Rule_Table::Text(int row, int column) const {
    const Cell* cell = Find(row, column);
    return cell ? cell->text : Empty_Text;
}

void Rule_Table::Set_Text(int row, int column, std::string text) {
    // A check box of the check-box grid has a state, never a text.
    if (!Find(row, column) || (layout_.kind == Grid_Kind::Check_Box_Grid && Is_Check_Box(column)))
        return;
    // In the column grid, check-box cells take text here too, such as "Y" or "N".
    At(row, column).text = std::move(text);
}

bool Rule_Table::Checked(int row, int column) const {
    const Cell* cell = Find(row, column);
    if (!cell || !Is_Check_Box(column))
        return false;
    if (layout_.kind == Grid_Kind::Column_Grid)
        return Is_Yes(cell->text);
    return cell->checked;
}

void Rule_Table::Set_Checked(int row, int column, bool checked) {
    if (!Find(row, column) || !Is_Check_Box(column))
        return;
    if (layout_.kind == Grid_Kind::Column_Grid)
        At(row, column).text = std::string(Yes_No_Text(checked));
    else
        At(row, column).checked = checked;
}

bool Rule_Table::Locked(int row, int column) const {
    const Cell* cell = Find(row, column);
    return cell && cell->locked;
}

void Rule_Table::Set_Locked(int row, int column, bool locked) {
    // The column grids lock whole columns through their editors, never single cells.
    if (!Find(row, column) || layout_.kind == Grid_Kind::Column_Grid)
        return;
    At(row, column).locked = locked;
}

Cell_Value Rule_Table::Value(int row, int column) const {
    const Cell* cell = Find(row, column);
    // Outside the grid, the result is a default cell: empty, unchecked and unlocked.
    return cell ? *cell : Cell_Value{};
}

void Rule_Table::Set_Value(int row, int column, Cell_Value value) {
    if (Find(row, column))
        At(row, column) = std::move(value);
}

void Rule_Table::Clear_Row(int row, bool ticked) {
    // A row exists only if column 1 does, so with no columns nothing is cleared.
    if (!Find(row, 1))
        return;
    // In place, each text keeping its storage: every load of a list clears all of its rows.
    Cell* cells = &At(row, 1);
    for (int column = 1; column <= Columns(); ++column) {
        Cell& cell = cells[column - 1];
        cell.text.clear();
        cell.locked = false;
        // Only check-box-grid boxes take `ticked`. Column-grid boxes lose their text like any
        // other cell.
        cell.checked = ticked && layout_.kind == Grid_Kind::Check_Box_Grid && Is_Check_Box(column);
    }
}

void Rule_Table::Clear_All(bool ticked) {
    // Every load of a list clears all of its rows: which columns take a tick is worked out once,
    // not for each of the table's cells.
    const auto width = static_cast<size_t>(Columns());
    // With no columns, the stride loop below would add 0 and never end.
    if (width == 0)
        return;
    std::vector<bool> ticks(width);
    for (size_t column = 1; column <= width; ++column)
        ticks[column - 1] = ticked && layout_.kind == Grid_Kind::Check_Box_Grid &&
                            Is_Check_Box(static_cast<int>(column));
    // Steps one row at a time, width cells per row.
    for (size_t at = 0; at < cells_.size(); at += width)
        for (size_t column = 0; column < width; ++column) {
            Cell& cell = cells_[at + column];
            cell.text.clear();
            cell.locked = false;
            cell.checked = ticks[column];
        }
}

void Rule_Table::Delete_Row(int row, bool bottom_ticked, bool lock_bottom) {
    Delete_Rows(row, 1, bottom_ticked, lock_bottom);
}

void Rule_Table::Insert_Row(int row, bool ticked) {
    Insert_Rows(row, 1, ticked);
}

void Rule_Table::Delete_Rows(int row, int count, bool bottom_ticked, bool lock_bottom) {
    if (row < 1 || row > Rows() || count < 1)
        return;
    // Clamped to the rows from `row` down: with M = 10, row 9 and count 5, count becomes 2.
    count = std::min(count, Rows() - row + 1);
    const auto width = static_cast<std::ptrdiff_t>(Columns());
    const auto first = cells_.begin() + (row - 1) * width;
    // Shifts the rows below up by count. With M = 10, R = 3 and count 2, rows 5..10 land on 3..8,
    // and rows 9 and 10 keep moved-from cells until they are cleared below.
    std::move(first + count * width, cells_.end(), first);
    for (int r = Rows() - count + 1; r <= Rows(); ++r) {
        Clear_Row(r, bottom_ticked);
        // In the column grid, Set_Locked ignores this, so lock_bottom has an effect only in the
        // check-box grid.
        if (lock_bottom)
            for (int column = 1; column <= Columns(); ++column)
                Set_Locked(r, column, true);
    }
}

void Rule_Table::Insert_Rows(int row, int count, bool ticked) {
    if (row < 1 || row > Rows() || count < 1)
        return;
    count = std::min(count, Rows() - row + 1);
    const auto width = static_cast<std::ptrdiff_t>(Columns());
    const auto first = cells_.begin() + (row - 1) * width;
    // move_backward, because the destination overlaps the source further on. With M = 10, R = 3
    // and count 2, rows 3..8 move to 5..10, old rows 9 and 10 are lost, and rows 3 and 4 are
    // emptied.
    std::move_backward(first, cells_.end() - count * width, cells_.end());
    for (int r = row; r < row + count; ++r)
        Clear_Row(r, ticked);
}

void Rule_Table::Copy_Row(int row, Row_Clipboard& clipboard) const {
    // The clipboard is replaced, not appended to, so it always holds C values.
    clipboard.values.clear();
    clipboard.was_check_box.clear();
    for (int column = 1; column <= Columns(); ++column) {
        // Only check-box-grid boxes are copied as "Y"/"N" from their state. Column-grid boxes copy
        // their text, which may be empty.
        bool check_box = layout_.kind == Grid_Kind::Check_Box_Grid && Is_Check_Box(column);
        clipboard.values.push_back(check_box ? std::string(Yes_No_Text(Checked(row, column)))
                                             : Text(row, column));
        clipboard.was_check_box.push_back(check_box);
    }
}

Paste_Check Rule_Table::Check_Paste(int row, const Row_Clipboard& clipboard, bool do_copy) const {
    // The order matters: a missing copy is reported before a clipboard that does not fit, and only
    // then is the target row looked at.
    if (!do_copy)
        return Paste_Check::Nothing_Copied;
    if (clipboard.values.size() != static_cast<size_t>(Columns()))
        return Paste_Check::Bad_Copy;
    return Row_In_Use(row) ? Paste_Check::Ask_Overwrite : Paste_Check::Ready;
}

void Rule_Table::Paste_Row(int row, const Row_Clipboard& clipboard) {
    if (row < 1 || row > Rows())
        return;
    // Stops at whichever is shorter, the clipboard or the row.
    for (size_t i = 0; i < clipboard.values.size() && i < static_cast<size_t>(Columns()); ++i) {
        int column = static_cast<int>(i) + 1;
        bool marked = i < clipboard.was_check_box.size() && clipboard.was_check_box[i];
        // A state is set only when the value was copied from a check box and the column is still
        // one in the check-box grid. Anything else goes through Set_Text, which ignores
        // check-box-grid boxes.
        if (layout_.kind == Grid_Kind::Check_Box_Grid && marked && Is_Check_Box(column))
            At(row, column).checked = clipboard.values[i] == Yes_Text;
        else
            Set_Text(row, column, clipboard.values[i]);
    }
}

bool Rule_Table::Row_In_Use(int row) const {
    for (int column = 1; column <= Columns(); ++column) {
        // Check boxes never make a row in use: a row with only ticks counts as free.
        if (Is_Check_Box(column))
            continue;
        const std::string& text = Text(row, column);
        bool counts =
            layout_.kind == Grid_Kind::Check_Box_Grid ? !text.empty() : !Trim_Blanks(text).empty();
        if (counts)
            return true;
    }
    return false;
}

std::optional<Cell_Position> Enter_Jump(Cell_Position current, int rows, int columns) {
    // Row 0, column 0 and anything past the grid give none.
    if (current.row < 1 || current.column < 1 || current.row > rows || current.column > columns)
        return std::nullopt;
    if (current.column < columns)
        return Cell_Position{current.row, current.column + 1};
    if (current.row < rows)
        return Cell_Position{current.row + 1, 1};
    // With 3 rows and 4 columns, (2,4) moves to (3,1), and (3,4) wraps to (1,1).
    return Cell_Position{1, 1};
}

} // namespace zr9
