#include "j1939/frame_list_common.h"

#include "common/xml_file.h"
#include "text/text_table.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace zr9 {

namespace frame_list {

namespace {
constexpr uint32_t White = 0xFFFFFF;
} // namespace

Column_Layout Text_Column(int title_text, int hint_text, int width, const char* attribute) {
    return {title_text, hint_text, Cell_Editor::Text, {}, width, White, false, attribute};
}

Column_Layout Data_Page_Column(int title_text, int hint_text, int width) {
    return {title_text, hint_text, Cell_Editor::Pick_List, {"0", "1"}, width,
            White,      false,     frame_file::DP};
}

Column_Layout Check_Column(int title_text, int hint_text, int width, const char* attribute,
                           bool centred) {
    return {title_text, hint_text, Cell_Editor::Check_Box, {}, width, White, centred, attribute};
}

std::string Row_Error(const Text_Table& texts, int row_error_text, int row, int check_text) {
    return texts.Get_Text(row_error_text) + std::to_string(row) + texts.Get_Text(check_text);
}

std::string Attribute_Text(pugi::xml_node element, const char* name, const char* missing) {
    pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? attribute.value() : missing;
}

} // namespace frame_list

int Frame_Count(const Rule_Table& table, int pgn_column) {
    for (int row = 1; row <= table.Rows(); ++row)
        if (table.Text(row, pgn_column).empty())
            return row - 1;
    return table.Rows();
}

Result<Frame_File_Load> Load_Frame_File(const std::filesystem::path& file, Rule_Table& table,
                                        const Frame_List_Kind& kind) {
    table.Clear_All(false);
    Frame_File_Load load;
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored))
        return load;

    Result<Xml_Document> document = Load_Xml_File(file);
    if (!document)
        return document.error();

    // Comments and text between the rows are not frames; the image builder skips them too,
    // so both see the same frame in the same row.
    const pugi::xml_node root = First_Top_Level_Node(**document);
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        if (load.rows < table.Rows())
            kind.read_row(element, table, ++load.rows);
        else
            ++load.rows_not_fitting;
    }
    return load;
}

Status Save_Frame_File(const std::filesystem::path& file, const Rule_Table& table,
                       const Frame_List_Kind& kind) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kind.root);
    document.append_child(pugi::node_comment).set_value(Sw_Version_Comment);

    const int frames = Frame_Count(table, kind.pgn_column);
    for (int row = 1; row <= frames; ++row) {
        pugi::xml_node element = root.append_child(frame_file::Row_Element);
        for (int column = 1; column <= table.Columns(); ++column)
            element.append_attribute(kind.layout.columns[column].attribute)
                .set_value(table.Text(row, column).c_str());
    }
    return Save_Xml_File(file, document);
}

Frame_List_Editor::Frame_List_Editor(const Frame_List_Kind& kind)
    : kind_(&kind), table_(kind.layout) {}

Result<Frame_File_Load> Frame_List_Editor::Load(const std::filesystem::path& file) {
    do_copy_ = false;
    return Load_Frame_File(file, table_, *kind_);
}

std::optional<std::string> Frame_List_Editor::Controllo_Dati(const Text_Table& texts) const {
    return kind_->validate(table_, texts);
}

Status Frame_List_Editor::Save(const std::filesystem::path& file) const {
    return Save_Frame_File(file, table_, *kind_);
}

std::optional<std::string> Frame_List_Editor::Delete_Question(int row,
                                                              const Text_Table& texts) const {
    if (row < 1 || row > table_.Rows())
        return std::nullopt;
    return texts.Get_Text(kind_->delete_question_text) + std::to_string(row);
}

void Frame_List_Editor::Row_Delete(int row) {
    table_.Delete_Row(row, false, false);
}

void Frame_List_Editor::Row_Insert(int row) {
    table_.Insert_Row(row, false);
}

void Frame_List_Editor::Row_Copy(int row, Row_Clipboard& clipboard) {
    // A row outside the list copies nothing, so it must not unlock the paste either.
    if (row < 1 || row > table_.Rows())
        return;
    table_.Copy_Row(row, clipboard);
    do_copy_ = true;
}

Paste_Check Frame_List_Editor::Check_Paste(int row, const Row_Clipboard& clipboard) const {
    return table_.Check_Paste(row, clipboard, do_copy_);
}

void Frame_List_Editor::Row_Paste(int row, const Row_Clipboard& clipboard) {
    table_.Paste_Row(row, clipboard);
}

bool Frame_List_Editor::Edit_Text(int row, int column, std::string text) {
    if (row < 1 || row > table_.Rows() || column < 1 || column > table_.Columns() ||
        table_.Is_Check_Box(column))
        return false;
    const Column_Layout& layout = table_.Layout().columns[static_cast<size_t>(column)];
    if (layout.editor == Cell_Editor::Pick_List &&
        std::find(layout.picks.begin(), layout.picks.end(), text) == layout.picks.end())
        return false;
    table_.Set_Text(row, column, std::move(text));
    return true;
}

} // namespace zr9
