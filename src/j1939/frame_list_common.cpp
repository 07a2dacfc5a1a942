/*
 * Implements what the two frame lists share, with the list-specific parts reached through the
 * Frame_List_Kind function pointers. Load_Frame_File clears the table, reads the bytes and hands
 * them to Parse_Frame_File. Parse_Frame_File gives each element child of the root to
 * kind.read_row, using row numbers from 1. Save_Frame_File writes only the rows before
 * Frame_Count. Frame_List_Editor keeps a pointer to its kind, so the kind must outlive the editor;
 * the kinds returned by List_Kind are function-local statics.
 */
#include "j1939/frame_list_common.h"

#include "common/atomic_file.h"
#include "common/fill_text.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "j1939/j1939_texts.h"
#include "text/text_table.h"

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

std::string Row_Error(const Text_Lookup& texts, int row_error_text, int row, int check_text) {
    return texts.Get_Text(row_error_text) + std::to_string(row) + texts.Get_Text(check_text);
}

bool Is_Data_Page(const std::string& text) {
    // An unreadable text reads as -1, so it is refused just like "2".
    const int32_t page = Read_Int(text, -1);
    return page == 0 || page == 1;
}

std::string Data_Page_Error(const Text_Lookup& texts, int row_error_text, int row,
                            const std::string& text) {
    return texts.Get_Text(row_error_text) + std::to_string(row) +
           Fill_Placeholders(texts.Get_Text(frame_text::Data_Page_Value_Error), {text});
}

std::string Attribute_Text(const Row_Values& values, const char* name, const char* missing) {
    return std::string(values.Value(name).value_or(missing));
}

} // namespace frame_list

int Frame_Count(const Rule_Table& table, int pgn_column) {
    // With blanks not counted as empty, a PGN cell holding " " is still a frame. This matches
    // Ends_The_List, so the window, the save and the image all stop at the same row.
    return Rows_In_List(table, {pgn_column, /*blanks_are_empty=*/false});
}

Result<Frame_File_Load> Load_Frame_File(const std::filesystem::path& file, Rule_Table& table,
                                        const Frame_List_Kind& kind) {
    // The table is cleared before the existence check, so a missing file leaves an empty list
    // rather than the old rows.
    table.Clear_All(false);
    std::error_code ignored;
    // The error_code overload makes exists return false on failure instead of throwing, so a file
    // that cannot be checked loads as the empty list.
    if (!std::filesystem::exists(file, ignored))
        return Frame_File_Load{};
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return bytes.error();
    return Parse_Frame_File(*bytes, file, table, kind);
}

Result<Frame_File_Load> Parse_Frame_File(std::string_view bytes, const std::filesystem::path& file,
                                         Rule_Table& table, const Frame_List_Kind& kind) {
    // Clearing again here gives direct callers the same start, and leaves the table empty when
    // parsing fails.
    table.Clear_All(false);
    Frame_File_Load load;
    Result<Xml_Document> document = Parse_Xml(bytes, file);
    if (!document)
        return document.error();

    // Comments and text between the rows are not frames; the image builder skips them too,
    // so both see the same frame in the same row.
    const pugi::xml_node root = First_Top_Level_Node(**document);
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        // The pre-increment makes the first element row 1. With 515 elements and 512 table rows,
        // load.rows ends at 512 and rows_not_fitting at 3.
        if (load.rows < table.Rows())
            kind.read_row(Xml_Row_Values(element), table, ++load.rows);
        else
            ++load.rows_not_fitting;
    }
    return load;
}

Status Save_Frame_File(const std::filesystem::path& file, const Rule_Table& table,
                       const Frame_List_Kind& kind) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kind.root);
    // The comment is appended to the document after the root, so it follows the root element in
    // the file.
    document.append_child(pugi::node_comment).set_value(Sw_Version_Comment);

    const int frames = Frame_Count(table, kind.pgn_column);
    for (int row = 1; row <= frames; ++row) {
        pugi::xml_node element = root.append_child(frame_file::Row_Element);
        // Column 0, the row number column, has no attribute and is never written; columns start at
        // 1.
        for (int column = 1; column <= table.Columns(); ++column)
            element.append_attribute(kind.layout.columns[column].attribute)
                .set_value(table.Text(row, column).c_str());
    }
    return Save_Xml_File(file, document);
}

Frame_List_Editor::Frame_List_Editor(const Frame_List_Kind& kind)
    : Rule_List(kind.layout, {kind.pgn_column, /*blanks_are_empty=*/false}, /*ticked=*/false),
      kind_(&kind) {}

Result<List_File_Load> Frame_List_Editor::Read_File(const std::filesystem::path& file) {
    return Load_Frame_File(file, Table(), *kind_);
}

void Frame_List_Editor::Read_Row(const Row_Values& values, Rule_Table& table, int row) const {
    kind_->read_row(values, table, row);
}

std::optional<std::string> Frame_List_Editor::Check_Rows(const Text_Table& texts) const {
    // Passing false for every_row stops the check at the first refused row, so at most one message
    // comes back.
    std::vector<Row_Problem> first = kind_->check_rows(Table(), texts, /*every_row=*/false);
    if (first.empty())
        return std::nullopt;
    return std::move(first.front().message);
}

std::vector<Row_Problem> Frame_List_Editor::Check_Each_Row(const Rule_Table& table,
                                                           const Text_Lookup& texts) const {
    return kind_->check_rows(table, texts, /*every_row=*/true);
}

Status Frame_List_Editor::Save(const std::filesystem::path& file) const {
    return Save_Frame_File(file, Table(), *kind_);
}

std::string Frame_List_Editor::Delete_Text(int row, const Text_Table& texts) const {
    return texts.Get_Text(kind_->delete_question_text) + std::to_string(row);
}

} // namespace zr9
