// Frame lists built row by row in the tests, and what a list holds, cell by cell.
#pragma once

#include "common/rule_table.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"

#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zr9::test {

using Row_Cells = std::array<std::string, 10>; // columns 1..10

// A receive frame that passes every check: 8 bytes of one CAN frame, no request.
struct Receive_Row {
    std::string DP = "0";
    std::string PGN = "61444";
    std::string SA = "0";
    std::string TP = "N";
    std::string TP_Start = "";
    std::string TP_NByte = "";
    std::string Delete = "N";
    std::string OnRequest = "N";
    std::string OnReq_Time = "1000";
    std::string Mnemonic = "";

    Row_Cells Cells() const {
        return {DP, PGN, SA, TP, TP_Start, TP_NByte, Delete, OnRequest, OnReq_Time, Mnemonic};
    }
};

// A transmit frame that passes every check: 8 bytes, sent on request.
struct Transmit_Row {
    std::string Priority = "6";
    std::string DP = "0";
    std::string PGN = "65280";
    std::string SA = "128";
    std::string TP_NByte = "8";
    std::string On_Request = "Y";
    std::string On_Data_Change = "N";
    std::string On_Timer = "N";
    std::string SendTimer = "";
    std::string Mnemonic = "";

    Row_Cells Cells() const {
        return {Priority,       DP,       PGN,       SA,      TP_NByte, On_Request,
                On_Data_Change, On_Timer, SendTimer, Mnemonic};
    }
};

inline void Set_Row(Rule_Table& table, int row, const Row_Cells& cells) {
    for (int column = 1; column <= 10; ++column)
        table.Set_Text(row, column, cells[static_cast<size_t>(column - 1)]);
}

template <typename Row>
Rule_Table List_Of(const Frame_List_Kind& kind, const std::vector<Row>& rows) {
    Rule_Table table(kind.layout);
    for (size_t i = 0; i < rows.size(); ++i)
        Set_Row(table, static_cast<int>(i) + 1, rows[i].Cells());
    return table;
}

inline Rule_Table Receive_List(const std::vector<Receive_Row>& rows) {
    return List_Of(receive_j1939::List_Kind(), rows);
}

inline Rule_Table Transmit_List(const std::vector<Transmit_Row>& rows) {
    return List_Of(transmit_j1939::List_Kind(), rows);
}

inline Row_Cells Cells_Of(const Rule_Table& table, int row) {
    Row_Cells cells;
    for (int column = 1; column <= 10; ++column)
        cells[static_cast<size_t>(column - 1)] = table.Text(row, column);
    return cells;
}

// Every row of the table, 1..M.
inline std::vector<Row_Cells> All_Rows(const Rule_Table& table) {
    std::vector<Row_Cells> rows;
    for (int row = 1; row <= table.Rows(); ++row)
        rows.push_back(Cells_Of(table, row));
    return rows;
}

// What the tests common to both lists need to know of each.
struct List {
    const char* name;
    const Frame_List_Kind& (*kind)();
    const char* file_name;
    int pgn_column;
    const char* only_pgn_error; // the message for a row that holds nothing but its PGN
};

// Failures name the case.
inline void PrintTo(const List& c, std::ostream* out) {
    *out << c.name;
}

inline const List Lists[] = {
    {"Receive", receive_j1939::List_Kind, "J1939_Rec_Frames.xml", receive_j1939::column::PGN,
     "Error in row 1!! Data Page must be 0 or 1"},
    {"Transmit", transmit_j1939::List_Kind, "J1939_Send_Frames.xml", transmit_j1939::column::PGN,
     "Error in row 1!! Priority must be between 0 and 7"},
};

inline std::string List_Name(const testing::TestParamInfo<List>& info) {
    return info.param.name;
}

// A file of `rows` row elements that carry only their PGN, 1 to `rows`.
inline std::string Rows_File(const List& list, int rows) {
    const std::string root = list.kind().root;
    std::string text = "<" + root + ">";
    for (int row = 1; row <= rows; ++row)
        text += "<row PGN=\"" + std::to_string(row) + "\"/>";
    return text + "</" + root + ">";
}

} // namespace zr9::test
