// Rows of the variable list written and read as whole values, so that a test states a row
// in one line and a failure shows every cell of it.
#pragma once

#include "opcua/opcua_variables.h"

#include <ostream>
#include <string>

namespace zr9::test {

struct Variable_Row {
    bool enable = true;
    std::string type{};
    std::string position{};
    std::string length{};
    std::string name{};
    std::string read_write{};
    std::string mnemonic{};
    bool operator==(const Variable_Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Variable_Row& row) {
    return out << "{" << (row.enable ? "Y" : "N") << " '" << row.type << "' '" << row.position
               << "' '" << row.length << "' '" << row.name << "' '" << row.read_write << "' '"
               << row.mnemonic << "'}";
}

// Writes the cells as they are, without what a pick in the grid would add.
inline void Put_Row(Rule_Table& table, int row, const Variable_Row& values) {
    table.Set_Checked(row, Col_Enable, values.enable);
    table.Set_Text(row, Col_Type, values.type);
    table.Set_Text(row, Col_Position, values.position);
    table.Set_Text(row, Col_Length, values.length);
    table.Set_Text(row, Col_Name, values.name);
    table.Set_Text(row, Col_Read_Write, values.read_write);
    table.Set_Text(row, Col_Mnemonic, values.mnemonic);
}

inline Variable_Row Get_Row(const Rule_Table& table, int row) {
    return {table.Checked(row, Col_Enable), table.Text(row, Col_Type),
            table.Text(row, Col_Position),  table.Text(row, Col_Length),
            table.Text(row, Col_Name),      table.Text(row, Col_Read_Write),
            table.Text(row, Col_Mnemonic)};
}

} // namespace zr9::test
