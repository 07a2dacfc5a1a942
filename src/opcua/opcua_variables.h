// The list of variables that the gateway's OPC UA server publishes: one row per variable in
// a check-box grid of 250 rows, its type table, its check before saving and its file
// OPC_UA_Server.xml. The window only shows this list and calls it.
#pragma once

#include "common/result.h"
#include "common/rule_list.h"
#include "common/rule_table.h"
#include "opcua/opcua_format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

class Text_Table;

inline constexpr int OPC_UA_Variable_Rows = 250;
// Positions in the device's internal data array run 0..1999; the message names 2000.
inline constexpr int OPC_UA_Position_Limit = 2000;

// The grid columns; column 0 holds the row number.
enum OPC_UA_Column : int {
    Col_Enable = 1,
    Col_Type,
    Col_Position,
    Col_Length,
    Col_Name,
    Col_Read_Write,
    Col_Mnemonic,
};

// The columns as the grid, the checks and the file see them: titles, title hints, editors,
// widths, colours and file attributes.
Table_Layout OPC_UA_Variables_Layout();

// What picking `type_text` in a row's Type cell does to the row: a fixed-size type writes its
// length and locks the Length cell, "String" and "ByteString" write "10" and unlock it, any
// other text leaves the Length cell alone; an empty R/W cell becomes "Read/Write".
void VarSetLength(Rule_Table& table, std::string_view type_text, int row);

// The check before saving: the first enabled row with a type whose Position does not read as
// 0..1999 gives opcua_text::Position_Error filled with the row and 2000. Free rows do not end the
// check.
std::optional<std::string> Controllo_dati(const Rule_Table& table, const Text_Table& texts);

// What a load found in the file: rows_not_fitting counts the variables after row 250, left
// out; saving drops them for good.
using OPC_UA_File_Load = List_File_Load;

// The list ends at the first row without a type; the file takes the rows before it.
inline constexpr List_End OPC_UA_List_End{Col_Type, /*blanks_are_empty=*/true};

// Every row back to an enabled, empty and unlocked row.
void Reset_OPC_UA_Variables(Rule_Table& table);

// Resets the table, then fills it from the file: the elements under the root's
// `OPC_UA_Server_Variables`, one per row in order. A missing file is the empty list; a file
// that is not well-formed is an error naming file and line, and leaves the table reset.
Result<OPC_UA_File_Load> Load_OPC_UA_Server_File(const std::filesystem::path& file,
                                                 Rule_Table& table);
// The same from the bytes of an existing file; `file` only names it in errors.
Result<OPC_UA_File_Load> Parse_OPC_UA_Server_File(std::string_view bytes,
                                                  const std::filesystem::path& file,
                                                  Rule_Table& table);

// Writes the rows before the first one without a type, atomically: a failure is returned and
// leaves an earlier file whole.
Status Save_OPC_UA_Server_File(const std::filesystem::path& file, const Rule_Table& table);

// The variable grid between an opening of the window and OK.
class OPC_UA_Variable_List : public Rule_List {
public:
    OPC_UA_Variable_List();

    Status Save(const std::filesystem::path& file) const override;
    std::optional<std::string> Check_Rows(const Text_Table& texts) const override;
    // The window's name for the check before saving.
    std::optional<std::string> Controllo_dati(const Text_Table& texts) const {
        return Check_Rows(texts);
    }

    // A pick in the Type cell: the type goes in, then the Length and R/W follow it.
    void Pick_Type(int row, std::string_view type_text);
    // The pasted Length survives the type's own length; the lock follows the pasted type.
    void Row_Paste(int row, const Row_Clipboard& clipboard) override;

protected:
    Result<List_File_Load> Read_File(const std::filesystem::path& file) override;
    void Read_Row(const Row_Values& values, Rule_Table& table, int row) const override;
    std::vector<Row_Problem> Check_Each_Row(const Rule_Table& table,
                                            const Text_Lookup& texts) const override;
    // opcua_text::Delete_Question filled with `row`.
    std::string Delete_Text(int row, const Text_Table& texts) const override;
    // A type picked in the Type cell brings its Length and R/W along.
    void Put_Text(int row, int column, std::string text) override;
};

} // namespace zr9
