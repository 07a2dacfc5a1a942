#include "common/rule_list.h"

#include "common/value_rules.h"

#include <algorithm>
#include <utility>

namespace zr9 {

bool Ends_List(const Rule_Table& table, List_End end, int row) {
    const std::string& key = table.Text(row, end.key_column);
    return end.blanks_are_empty ? Trim_Blanks(key).empty() : key.empty();
}

int Rows_In_List(const Rule_Table& table, List_End end) {
    for (int row = 1; row <= table.Rows(); ++row)
        if (Ends_List(table, end, row))
            return row - 1;
    return table.Rows();
}

Rule_List::Rule_List(Table_Layout layout, List_End end, bool ticked)
    : table_(std::move(layout)), end_(end), ticked_(ticked) {}

Result<List_File_Load> Rule_List::Load(const std::filesystem::path& file) {
    do_copy_ = false;
    return Read_File(file);
}

std::optional<std::string> Rule_List::Delete_Question(int row, const Text_Table& texts) const {
    if (row < 1 || row > table_.Rows())
        return std::nullopt;
    return Delete_Text(row, texts);
}

void Rule_List::Row_Delete(int row) {
    table_.Delete_Row(row, ticked_, /*lock_bottom=*/false);
}

void Rule_List::Row_Insert(int row) {
    table_.Insert_Row(row, ticked_);
}

void Rule_List::Row_Copy(int row, Row_Clipboard& clipboard) {
    if (row < 1 || row > table_.Rows())
        return;
    table_.Copy_Row(row, clipboard);
    do_copy_ = true;
}

Paste_Check Rule_List::Check_Paste(int row, const Row_Clipboard& clipboard) const {
    return table_.Check_Paste(row, clipboard, do_copy_);
}

void Rule_List::Row_Paste(int row, const Row_Clipboard& clipboard) {
    table_.Paste_Row(row, clipboard);
}

bool Rule_List::Edit_Text(int row, int column, std::string text) {
    if (row < 1 || row > table_.Rows() || column < 1 || column > table_.Columns() ||
        table_.Is_Check_Box(column) || table_.Locked(row, column))
        return false;
    const Column_Layout& layout = table_.Layout().columns[static_cast<size_t>(column)];
    if (layout.editor == Cell_Editor::Pick_List &&
        std::find(layout.picks.begin(), layout.picks.end(), text) == layout.picks.end())
        return false;
    Put_Text(row, column, std::move(text));
    return true;
}

void Rule_List::Put_Text(int row, int column, std::string text) {
    table_.Set_Text(row, column, std::move(text));
}

} // namespace zr9
