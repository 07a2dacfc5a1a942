/*
 * Implements the row behaviour that every list shares, on top of a Rule_Table. Free functions find
 * where a list ends, match a typed pick and read a check-box value. Rule_List holds the table, the
 * rule for where the list ends, the tick state that emptied rows get, and the do_copy_ flag. Load
 * clears do_copy_, Row_Copy sets it and Check_Paste passes it to the table, so a paste needs a row
 * copied since the last load. Typed and pasted text goes through the column's editor rules in
 * Edit_Text and ends in the virtual Put_Text.
 */
#include "common/rule_list.h"

#include "common/value_rules.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zr9 {

bool Ends_List(const Rule_Table& table, List_End end, int row) {
    const std::string& key = table.Text(row, end.key_column);
    // With blanks_are_empty a key of "  " ends the list; without it, only a truly empty string
    // does.
    return end.blanks_are_empty ? Trim_Blanks(key).empty() : key.empty();
}

int Rows_In_List(const Rule_Table& table, List_End end) {
    // Counts the rows before the first ending row: with keys in rows 1..3 and row 4 empty, it
    // gives 3.
    for (int row = 1; row <= table.Rows(); ++row)
        if (Ends_List(table, end, row))
            return row - 1;
    // No row ends the list, so every row of the table belongs to it.
    return table.Rows();
}

std::optional<std::string> Find_Pick(const std::vector<std::string>& picks,
                                     std::string_view typed) {
    // Only the typed text is trimmed. The size test below lets std::equal walk both strings in
    // step without reading past `wanted`.
    const std::string_view wanted = Trim_Blanks(typed);
    for (const std::string& pick : picks)
        if (pick.size() == wanted.size() &&
            std::equal(pick.begin(), pick.end(), wanted.begin(), [](char a, char b) {
                // The unsigned char casts keep std::tolower away from negative chars, for which
                // its behaviour is undefined.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return pick;
    return std::nullopt;
}

std::optional<bool> Read_Check_Value(std::string_view text) {
    // Works on a trimmed, lower-cased copy, so " YES " reads as true, while "2" or "" gives none.
    std::string value(Trim_Blanks(text));
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value == "y" || value == "yes" || value == "1" || value == "true")
        return true;
    if (value == "n" || value == "no" || value == "0" || value == "false")
        return false;
    return std::nullopt;
}

Rule_List::Rule_List(Table_Layout layout, List_End end, bool ticked)
    : table_(std::move(layout)), end_(end), ticked_(ticked) {}

Result<List_File_Load> Rule_List::Load(const std::filesystem::path& file) {
    // Cleared before the read, so a row copied earlier cannot be pasted even if the read fails.
    do_copy_ = false;
    return Read_File(file);
}

std::optional<std::string> Rule_List::Delete_Question(int row, const Text_Table& texts) const {
    if (row < 1 || row > table_.Rows())
        return std::nullopt;
    return Delete_Text(row, texts);
}

void Rule_List::Row_Delete(int row) {
    // lock_bottom is false, so the row emptied at the bottom stays editable.
    table_.Delete_Row(row, ticked_, /*lock_bottom=*/false);
}

void Rule_List::Row_Insert(int row) {
    table_.Insert_Row(row, ticked_);
}

void Rule_List::Rows_Delete(int row, int count) {
    table_.Delete_Rows(row, count, ticked_, /*lock_bottom=*/false);
}

void Rule_List::Rows_Insert(int row, int count) {
    table_.Insert_Rows(row, count, ticked_);
}

std::vector<int> Rule_List::Rows_Pushed_Out(int row, int count) const {
    std::vector<int> pushed;
    if (row < 1 || row > table_.Rows() || count < 1)
        return pushed;
    // Clamped to the rows from `row` down: with 10 rows, row 8 and count 5, count becomes 3 and
    // rows 8..10 are tested.
    count = std::min(count, table_.Rows() - row + 1);
    for (int r = table_.Rows() - count + 1; r <= table_.Rows(); ++r)
        if (table_.Row_In_Use(r))
            pushed.push_back(r);
    return pushed;
}

Unwritten_Rows Rule_List::Rows_Not_Written() const {
    Unwritten_Rows unwritten;
    const int written = Rows_In_List();
    // The list runs to the last row, so saving leaves nothing out.
    if (written >= table_.Rows())
        return unwritten;
    unwritten.end_row = written + 1;
    // end_row is the first row with an empty key. It may still hold data in other columns, which
    // the window has to handle differently.
    unwritten.end_row_in_use = table_.Row_In_Use(unwritten.end_row);
    for (int row = unwritten.end_row + 1; row <= table_.Rows(); ++row)
        if (table_.Row_In_Use(row))
            unwritten.rows.push_back(row);
    return unwritten;
}

bool Rule_List::Close_Gaps() {
    bool moved = false;
    // target is the next free slot from the top. Set_Value moves text, state and lock together. A
    // row holding only check-box states is not in use, so it can be written over or emptied.
    // Example: rows 2 and 4 in use move to rows 1 and 2, and rows 3..M are emptied.
    int target = 1;
    for (int row = 1; row <= table_.Rows(); ++row) {
        if (!table_.Row_In_Use(row))
            continue;
        if (row != target) {
            for (int column = 1; column <= table_.Columns(); ++column)
                table_.Set_Value(target, column, table_.Value(row, column));
            moved = true;
        }
        ++target;
    }
    // Rows from target down are emptied only when something moved, so a table with no gaps stays
    // exactly as it was.
    if (moved)
        for (int row = target; row <= table_.Rows(); ++row)
            table_.Clear_Row(row, ticked_);
    return moved;
}

std::vector<Refused_Cell>
Rule_List::Paste_Block(int row, int column, const std::vector<std::vector<std::string>>& block) {
    std::vector<Refused_Cell> refused;
    for (size_t i = 0; i < block.size(); ++i) {
        const int r = row + static_cast<int>(i);
        for (size_t j = 0; j < block[i].size(); ++j) {
            const int c = column + static_cast<int>(j);
            const std::string& text = block[i][j];
            // Cells off the grid are recorded rather than dropped. The rest of the block is still
            // pasted.
            if (r < 1 || r > table_.Rows() || c < 1 || c > table_.Columns()) {
                refused.push_back({r, c, text, Paste_Refusal::Outside_Grid});
                continue;
            }
            // Index c is data column c, because entry 0 of the layout is the row-number column.
            const Column_Layout& layout = table_.Layout().columns[static_cast<size_t>(c)];
            const bool keeps_empty = layout.editor != Cell_Editor::Text;
            // For a pick or a check box, an all-blank text is skipped without a refusal. A text
            // column takes it and may be emptied by it.
            if (keeps_empty && Trim_Blanks(text).empty())
                continue;
            if (table_.Locked(r, c)) {
                // A locked cell that already holds the pasted text takes it without a word.
                if (table_.Text(r, c) != text)
                    refused.push_back({r, c, text, Paste_Refusal::Locked});
                continue;
            }
            if (layout.editor == Cell_Editor::Check_Box) {
                // The state is set directly because Edit_Text refuses check-box columns.
                if (const std::optional<bool> ticked = Read_Check_Value(text))
                    table_.Set_Checked(r, c, *ticked);
                else
                    refused.push_back({r, c, text, Paste_Refusal::Not_A_Check_Value});
            } else if (layout.editor == Cell_Editor::Pick_List) {
                // Find_Pick returns the pick as stored, so Edit_Text's exact, case-sensitive match
                // succeeds.
                if (const std::optional<std::string> pick = Find_Pick(layout.picks, text))
                    Edit_Text(r, c, *pick);
                else
                    refused.push_back({r, c, text, Paste_Refusal::Not_In_List});
            } else {
                // The checks above rule out every case in which Edit_Text refuses, so its result
                // is not needed here.
                Edit_Text(r, c, text);
            }
        }
    }
    return refused;
}

void Rule_List::Row_Copy(int row, Row_Clipboard& clipboard) {
    if (row < 1 || row > table_.Rows())
        return;
    table_.Copy_Row(row, clipboard);
    // Set only when a row inside the table was copied.
    do_copy_ = true;
}

Paste_Check Rule_List::Check_Paste(int row, const Row_Clipboard& clipboard) const {
    // The table answers Nothing_Copied until do_copy_ is set.
    return table_.Check_Paste(row, clipboard, do_copy_);
}

void Rule_List::Row_Paste(int row, const Row_Clipboard& clipboard) {
    // This checks only the row range, so the outcome of Check_Paste must be acted on before
    // calling it.
    table_.Paste_Row(row, clipboard);
}

bool Rule_List::Edit_Text(int row, int column, std::string text) {
    // Check boxes are refused even in the column grid, where they hold "Y"/"N" text. They change
    // only through Set_Checked.
    if (row < 1 || row > table_.Rows() || column < 1 || column > table_.Columns() ||
        table_.Is_Check_Box(column) || table_.Locked(row, column))
        return false;
    const Column_Layout& layout = table_.Layout().columns[static_cast<size_t>(column)];
    // An exact, case-sensitive match, unlike the one in Find_Pick.
    if (layout.editor == Cell_Editor::Pick_List &&
        std::find(layout.picks.begin(), layout.picks.end(), text) == layout.picks.end())
        return false;
    // Goes through the virtual hook, so a list can act on an accepted edit.
    Put_Text(row, column, std::move(text));
    return true;
}

void Rule_List::Put_Text(int row, int column, std::string text) {
    table_.Set_Text(row, column, std::move(text));
}

} // namespace zr9
