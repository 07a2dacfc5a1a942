/*
 * Keeps the OPC UA variable list in a check-box grid table and moves it to and from
 * OPC_UA_Server.xml. The layout links each grid column, by its index, to a title, an editor, a
 * colour and a file attribute, so Attribute_Names, the layout and the OPC_UA_Column numbers must
 * stay in the same order. Loading resets the table and fills its rows through Read_Variable, and
 * saving writes the rows up to the first one without a type. When a type lands in a Type cell,
 * whether by load, pick, typing or paste, VarSetLength brings along the Length text, its lock and
 * a default R/W. The check before saving tests only the Position of enabled rows that have a type.
 */
#include "opcua/opcua_variables.h"

#include "common/atomic_file.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "opcua/opcua_texts.h"
#include "text/text_table.h"

#include <initializer_list>
#include <utility>

namespace zr9 {

namespace {

// Each "%d" of a translated text takes the next number; a translation that drops one simply
// shows fewer numbers.
std::string Fill_Numbers(std::string_view pattern, std::initializer_list<int> numbers) {
    // Example: the pattern "Error row %d!! Position Must be Between 0 and %d" with {5, 2000} gives
    // "Error row 5!! Position Must be Between 0 and 2000". Once the numbers run out, any further
    // "%d" is copied as it stands.
    std::string filled;
    auto next = numbers.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (next != numbers.end() && pattern.compare(i, 2, "%d") == 0) {
            filled += std::to_string(*next++);
            // Skips the 'd' as well, so both characters of "%d" are replaced by the whole number.
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}

// The file attribute of each column, column 0 having none.
constexpr std::array<const char*, 8> Attribute_Names = {"",
                                                        opcua_file::Enable,
                                                        opcua_file::Type,
                                                        opcua_file::Position,
                                                        opcua_file::Length,
                                                        opcua_file::Name,
                                                        opcua_file::ReadWrite,
                                                        opcua_file::Mnemonic};

// `column` must be 0..7, either the number column or an OPC_UA_Column, because it indexes the
// array directly.
const char* Attribute(int column) {
    return Attribute_Names[static_cast<size_t>(column)];
}

// A Type cell holding only spaces counts as having no type, which is how OPC_UA_List_End treats
// blanks too.
bool Has_Type(const Rule_Table& table, int row) {
    return !Trim_Blanks(table.Text(row, Col_Type)).empty();
}

// A row of the file into a row of a reset table: the Enable box is unticked only by exactly
// "N"; the type goes in first and writes its Length and R/W, then the file's texts win over
// them, while the Length lock stays the type's. A missing attribute gives an empty cell.
void Read_Variable(const Row_Values& values, Rule_Table& table, int row) {
    auto text = [&](int column) {
        return std::string(values.Value(Attribute(column)).value_or(std::string_view()));
    };
    // A missing Enable attribute does not equal No_Text, so such a row comes in ticked.
    table.Set_Checked(row, Col_Enable, values.Value(Attribute(Col_Enable)) != No_Text);
    const std::string type = text(Col_Type);
    table.Set_Text(row, Col_Type, type);
    // This runs before the loop so that the file's texts can overwrite Length and R/W. As a
    // result, the "Read/Write" default put in here does not survive for a row without a ReadWrite
    // attribute.
    VarSetLength(table, type, row);
    for (int column = Col_Position; column <= Col_Mnemonic; ++column)
        table.Set_Text(row, column, text(column));
}

// The check before saving, for the first refused row or for every one.
std::vector<Row_Problem> Check_Variables(const Rule_Table& table, const Text_Lookup& texts,
                                         bool every_row) {
    std::vector<Row_Problem> problems;
    for (int row = 1; row <= table.Rows(); ++row) {
        // Rows that are untyped or unticked are skipped rather than ending the loop, so a bad
        // Position after a free row is still found.
        if (!Has_Type(table, row) || !table.Checked(row, Col_Enable))
            continue;
        // The -1 given here lies in the refused range, so any fallback to it is reported. Example:
        // "1999" passes, while "2000" and "-3" are refused.
        int32_t position = Read_Int(table.Text(row, Col_Position), -1);
        if (position < 0 || position >= OPC_UA_Position_Limit) {
            // The message is filled with the row as the grid numbers it and with the limit 2000,
            // not with the last allowed position 1999.
            problems.push_back({row, Fill_Numbers(texts.Get_Text(opcua_text::Position_Error),
                                                  {row, OPC_UA_Position_Limit})});
            // Controllo_dati stops at the first problem, while Check_Each_Row asks for every row.
            if (!every_row)
                break;
        }
    }
    return problems;
}

std::vector<std::string> Names(std::initializer_list<std::string_view> names) {
    return {names.begin(), names.end()};
}

// One column of the grid; only the Enable check box is centred.
Column_Layout Column(int title_text, int hint_text, Cell_Editor editor, int width, uint32_t colour,
                     int column, std::vector<std::string> picks = {}) {
    // The fields follow Column_Layout's member order: title and hint texts, editor, picks, width,
    // colour, centring, file attribute. Column 0 gets an empty attribute name.
    return {title_text,
            hint_text,
            editor,
            std::move(picks),
            width,
            colour,
            editor == Cell_Editor::Check_Box,
            Attribute(column)};
}

} // namespace

Table_Layout OPC_UA_Variables_Layout() {
    // The Type pick list holds the exact names in OPC_UA_Types order, so every pick is found by
    // Find_OPC_UA_Type.
    std::vector<std::string> type_names;
    for (const OPC_UA_Type& type : OPC_UA_Types)
        type_names.emplace_back(type.name);

    using namespace opcua_text;
    Table_Layout layout;
    // Entry i of the columns below serves grid column i, so they follow OPC_UA_Column; the window
    // and the report index them that way.
    layout.kind = Grid_Kind::Check_Box_Grid;
    // Fixed at 250 rows; file rows beyond this are counted as not fitting when parsing.
    layout.rows = OPC_UA_Variable_Rows;
    // Column 0 is painted in the grid's fixed-cell colour, not in the colour given here.
    layout.columns = {
        Column(Title_N, 0, Cell_Editor::Text, 40, 0xFFFFFF, 0),
        Column(Title_Enable, Hint_Enable, Cell_Editor::Check_Box, 50, 0xFFD8B0, Col_Enable),
        Column(Title_Type, Hint_Type, Cell_Editor::Pick_List, 120, 0xE0FAFE, Col_Type,
               std::move(type_names)),
        Column(Title_Position, Hint_Position, Cell_Editor::Text, 100, 0xA8FFA8, Col_Position),
        Column(Title_Length, Hint_Length, Cell_Editor::Text, 100, 0xA8FFA8, Col_Length),
        Column(Title_Name, Hint_Name, Cell_Editor::Text, 280, 0xFCD6F4, Col_Name),
        Column(Title_Read_Write, Hint_Read_Write, Cell_Editor::Pick_List, 100, 0xFCD6F4,
               Col_Read_Write, Names({Read_Only_Text, Read_Write_Text})),
        Column(Title_Mnemonic, Hint_Mnemonic, Cell_Editor::Text, 280, 0xFFFFFF, Col_Mnemonic),
    };
    return layout;
}

void VarSetLength(Rule_Table& table, std::string_view type_text, int row) {
    // Find_OPC_UA_Type is case-sensitive, so a hand-typed "int16" or an empty type changes neither
    // the Length text nor its lock.
    if (const OPC_UA_Type* type = Find_OPC_UA_Type(type_text)) {
        table.Set_Text(row, Col_Length, std::string(type->length));
        table.Set_Locked(row, Col_Length, type->length_locked);
    }
    // R/W is filled only when empty, so changing the type keeps an access mode already chosen.
    if (table.Text(row, Col_Read_Write).empty())
        table.Set_Text(row, Col_Read_Write, std::string(Read_Write_Text));
}

std::optional<std::string> Controllo_dati(const Rule_Table& table, const Text_Table& texts) {
    // Only the first refused row is wanted; its message already carries the row number, so it is
    // the whole answer.
    std::vector<Row_Problem> first = Check_Variables(table, texts, /*every_row=*/false);
    if (first.empty())
        return std::nullopt;
    return std::move(first.front().message);
}

void Reset_OPC_UA_Variables(Rule_Table& table) {
    // Every row starts enabled, matching the ticked default that the list is constructed with.
    table.Clear_All(/*ticked=*/true);
}

Result<OPC_UA_File_Load> Load_OPC_UA_Server_File(const std::filesystem::path& file,
                                                 Rule_Table& table) {
    // The reset comes first, so a missing file or a read error leaves an empty list rather than
    // the previous rows.
    Reset_OPC_UA_Variables(table);
    // An error from exists() is ignored, so a path that cannot be examined is treated like a
    // missing file and yields an empty load.
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored))
        return OPC_UA_File_Load{};
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return bytes.error();
    return Parse_OPC_UA_Server_File(*bytes, file, table);
}

Result<OPC_UA_File_Load> Parse_OPC_UA_Server_File(std::string_view bytes,
                                                  const std::filesystem::path& file,
                                                  Rule_Table& table) {
    // Resets again for callers that pass bytes directly, so filling starts at row 1 with nothing
    // left from before.
    Reset_OPC_UA_Variables(table);
    OPC_UA_File_Load load;
    Result<Xml_Document> document = Parse_Xml(bytes, file);
    if (!document)
        return document.error();

    // The root is whatever node comes first; a file that does not start with the server
    // element simply holds no variables for us.
    pugi::xml_node variables =
        First_Top_Level_Node(*document.value()).child(opcua_file::Variables_Element);
    for (pugi::xml_node element : variables.children()) {
        // Comments between the rows are not variables.
        if (element.type() != pugi::node_element)
            continue;
        // load.rows is the last row filled. Example: a file with 253 row elements fills rows
        // 1..250 and reports rows_not_fitting 3.
        if (load.rows == table.Rows()) {
            ++load.rows_not_fitting;
            continue;
        }
        // The row number is incremented before reading, so rows 1, 2, ... follow element order.
        // Attributes are looked up by name, so their order in the file does not matter.
        Read_Variable(Xml_Row_Values(element), table, ++load.rows);
    }
    return load;
}

Status Save_OPC_UA_Server_File(const std::filesystem::path& file, const Rule_Table& table) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(opcua_file::Root_Element);
    // The comment is appended to the document after the root element, so it comes after the
    // closing root tag.
    document.append_child(pugi::node_comment).set_value(Sw_Version_Comment);
    pugi::xml_node variables = root.append_child(opcua_file::Variables_Element);
    // Filled rows after the first untyped row are never written, so they are gone after the next
    // load.
    const int rows = Rows_In_List(table, OPC_UA_List_End);
    for (int row = 1; row <= rows; ++row) {
        pugi::xml_node element = variables.append_child(opcua_file::Row_Element);
        // Enable is written as Yes_No_Text of the box. The other attributes follow in column order
        // Type..Mnemonic, which is also their order in opcua_file.
        element.append_attribute(Attribute(Col_Enable))
            .set_value(std::string(Yes_No_Text(table.Checked(row, Col_Enable))).c_str());
        for (int column = Col_Type; column <= Col_Mnemonic; ++column)
            element.append_attribute(Attribute(column)).set_value(table.Text(row, column).c_str());
    }
    return Save_Xml_File(file, document);
}

OPC_UA_Variable_List::OPC_UA_Variable_List()
    : Rule_List(OPC_UA_Variables_Layout(), OPC_UA_List_End, /*ticked=*/true) {
    // Clears the table again after Rule_List has set it up, so the window first shows the reset
    // state.
    Reset_OPC_UA_Variables(Table());
}

Result<List_File_Load> OPC_UA_Variable_List::Read_File(const std::filesystem::path& file) {
    return Load_OPC_UA_Server_File(file, Table());
}

std::optional<std::string> OPC_UA_Variable_List::Check_Rows(const Text_Table& texts) const {
    return zr9::Controllo_dati(Table(), texts);
}

void OPC_UA_Variable_List::Read_Row(const Row_Values& values, Rule_Table& table, int row) const {
    Read_Variable(values, table, row);
}

std::vector<Row_Problem> OPC_UA_Variable_List::Check_Each_Row(const Rule_Table& table,
                                                              const Text_Lookup& texts) const {
    return Check_Variables(table, texts, /*every_row=*/true);
}

Status OPC_UA_Variable_List::Save(const std::filesystem::path& file) const {
    return Save_OPC_UA_Server_File(file, Table());
}

void OPC_UA_Variable_List::Pick_Type(int row, std::string_view type_text) {
    Table().Set_Text(row, Col_Type, std::string(type_text));
    VarSetLength(Table(), type_text, row);
}

void OPC_UA_Variable_List::Put_Text(int row, int column, std::string text) {
    // Any text put into the Type column, whether typed or picked, goes through Pick_Type so that
    // Length and its lock follow it.
    if (column == Col_Type)
        Pick_Type(row, text);
    else
        Rule_List::Put_Text(row, column, std::move(text));
}

std::string OPC_UA_Variable_List::Delete_Text(int row, const Text_Table& texts) const {
    return Fill_Numbers(texts.Get_Text(opcua_text::Delete_Question), {row});
}

void OPC_UA_Variable_List::Row_Paste(int row, const Row_Clipboard& clipboard) {
    Rule_List::Row_Paste(row, clipboard);
    // Example: a pasted "String" row with Length "32" gets "10" and an unlocked cell from
    // VarSetLength, then "32" is put back. A pasted "Int16" row with Length "3" keeps "3", but the
    // cell ends up locked.
    std::string length = Table().Text(row, Col_Length);
    std::string type = Table().Text(row, Col_Type);
    VarSetLength(Table(), type, row);
    Table().Set_Text(row, Col_Length, std::move(length));
}

} // namespace zr9
