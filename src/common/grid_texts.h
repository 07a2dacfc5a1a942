// The texts of the list grids' editing: the right-click menu, undo and redo, the block paste
// and the questions before rows are dropped. The CSV commands are the lists' own
// (common/rule_table_texts.h). Free entries of the text table, so language
// files translate them like every other text; the English defaults are in
// text/default_texts.cpp.
#pragma once

namespace zr9::grid_text {

// The right-click menu of a grid.
inline constexpr int Undo = 3900;
inline constexpr int Redo = 3901;
inline constexpr int Copy = 3902;
inline constexpr int Paste = 3903;
inline constexpr int Clear_Cells = 3904;
inline constexpr int Delete_Rows = 3905;
inline constexpr int Insert_Rows = 3906;

// "Are you sure to delete the rows from %d to %d?"
inline constexpr int Delete_Rows_Question = 3909;
// OK with rows in use below a free row: the free row and the rows that would not be saved,
// then the question whether to close the gaps, with its two buttons.
inline constexpr int Gaps_Found = 3910;
inline constexpr int Gaps_Question = 3911;
inline constexpr int Close_Gaps_Button = 3912;
inline constexpr int Go_Back_Button = 3913;
// OK with rows below a row that holds data but no key: the row, the key column's title and
// the rows that would not be saved; then what to do, with the key column's title.
inline constexpr int Row_Without_Key = 3914;
inline constexpr int Row_Without_Key_Advice = 3915;
// An insert that would push rows in use out of the list: the rows.
inline constexpr int Insert_Pushes_Out_Question = 3916;
// Escape or the close box with unsaved changes.
inline constexpr int Discard_Changes_Question = 3917;

// A paste that refused cells: the heading, then one line per refused cell.
inline constexpr int Paste_Refused_Heading = 3918;
inline constexpr int Paste_Not_In_List = 3919;  // row, column title, text
inline constexpr int Paste_Locked = 3920;       // row, column title
inline constexpr int Paste_Not_A_Check = 3921;  // row, column title, text
inline constexpr int Paste_Outside_Grid = 3922; // the number of cells
// Typing into a locked cell, and a pick that is not in the column's list (the text typed).
inline constexpr int Locked_Cell_Typing = 3923;
inline constexpr int Pick_Not_In_List = 3924;

} // namespace zr9::grid_text
