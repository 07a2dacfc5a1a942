// The model behind the three rule tables (OPC UA variables, J1939 receive frames, J1939
// transmit frames): rows 1..M of cells under a title row, with a fixed row-number column 0
// that no row operation touches. The windows only show this model; every rule of the rows
// lives here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zr9 {

// How a column is edited.
enum class Cell_Editor { Text, Pick_List, Check_Box };

// Check-box grid (OPC UA variables): a check-box cell holds a ticked state instead of a text
// and any cell can be locked on its own. Column grid (J1939): every cell holds a text, a
// check-box cell "Y" or "N" (the empty text when never set); no locks.
enum class Grid_Kind { Check_Box_Grid, Column_Grid };

// One column of a rule table, described once for the model, the file and the window.
struct Column_Layout {
    int title_text = 0; // index in the text table of the column title
    int hint_text = 0;  // index of the title cell's hint; 0 for none
    Cell_Editor editor = Cell_Editor::Text;
    std::vector<std::string> picks; // the pick list, chosen from only
    int width = 0;                  // in pixels
    uint32_t colour = 0xFFFFFF;     // cell colour, RGB
    bool centred = false;
    const char* attribute = ""; // the file attribute; empty for column 0
};

struct Table_Layout {
    Grid_Kind kind = Grid_Kind::Column_Grid;
    int rows = 0;                       // M: entry rows 1..M
    std::vector<Column_Layout> columns; // column 0 (the row number) first, then 1..C
};

// The one program-wide buffer of the last copied row.
struct Row_Clipboard {
    std::vector<std::string> values; // one per data column 1..C, in order
    std::vector<bool> was_check_box; // per value: the column was a check box at copy time
};

// What a paste into a row must do first.
enum class Paste_Check {
    Ready,          // paste without asking
    Ask_Overwrite,  // rule_table_text::Paste_Overwrite: the row is in use
    Bad_Copy,       // rule_table_text::Paste_Bad_Copy: the clipboard does not fit the row
    Nothing_Copied, // rule_table_text::Paste_Nothing_Copied: no row copied since it opened
};

struct Cell_Position {
    int row = 0;
    int column = 0;
    bool operator==(const Cell_Position&) const = default;
};

// What the grid marks on a cell without refusing anything: the warnings about it, one per
// line. They follow from the rows, so undo and redo never hold them.
struct Cell_Warning {
    int row = 0;
    int column = 0;
    std::string text;
    bool operator==(const Cell_Warning&) const = default;
};

// Everything a cell holds, as undo and redo put it back.
struct Cell_Value {
    std::string text;
    bool checked = false;
    bool locked = false;
    bool operator==(const Cell_Value&) const = default;
};

class Rule_Table {
public:
    explicit Rule_Table(Table_Layout layout);

    const Table_Layout& Layout() const { return layout_; }
    int Rows() const { return layout_.rows; }                                    // M
    int Columns() const { return static_cast<int>(layout_.columns.size()) - 1; } // C
    bool Is_Check_Box(int column) const;

    // Cells of rows 1..M, columns 1..C; anything else reads as empty and ignores writes.
    const std::string& Text(int row, int column) const;
    void Set_Text(int row, int column, std::string text);
    // A check-box cell: its state in the check-box grid; in the column grids whether it holds
    // "Y", and setting it writes "Y" or "N". Other cells are never checked.
    bool Checked(int row, int column) const;
    void Set_Checked(int row, int column, bool checked);
    bool Locked(int row, int column) const; // check-box grid
    void Set_Locked(int row, int column, bool locked);
    // The whole cell, text, state and lock, exactly as held: undo and redo restore it.
    Cell_Value Value(int row, int column) const;
    void Set_Value(int row, int column, Cell_Value value);

    // Empties a row: texts empty, locks removed, check boxes as `ticked` says (the column
    // grids empty their check-box cells too: a never-set box holds no text).
    void Clear_Row(int row, bool ticked);
    void Clear_All(bool ticked);

    // Row operations on row R; each does nothing for R outside 1..M.
    // Delete: rows R..M-1 take the row below (with states and locks); row M is emptied,
    // its check boxes as `bottom_ticked`, its cells locked when `lock_bottom`.
    void Delete_Row(int row, bool bottom_ticked, bool lock_bottom);
    // Insert: rows R..M-1 move down one, row M is lost; row R is emptied and unlocked.
    void Insert_Row(int row, bool ticked);
    // The same for `count` rows from R at once (clamped to the table): a delete moves the rows
    // below up by `count`, an insert moves rows down by `count` and loses the last `count`.
    void Delete_Rows(int row, int count, bool bottom_ticked, bool lock_bottom);
    void Insert_Rows(int row, int count, bool ticked);
    // Copy: the clipboard takes the row's values (check boxes as "Y"/"N").
    void Copy_Row(int row, Row_Clipboard& clipboard) const;
    // Whether a paste into the row may go ahead, asks first, or fails with a message.
    Paste_Check Check_Paste(int row, const Row_Clipboard& clipboard, bool do_copy) const;
    // Paste: each value into its column (a copied check box ticks for "Y").
    void Paste_Row(int row, const Row_Clipboard& clipboard);

    // A row is in use when a cell that is not a check box holds text: any text in the
    // check-box grid, text other than blanks in the column grids.
    bool Row_In_Use(int row) const;

private:
    using Cell = Cell_Value;
    Cell& At(int row, int column);
    const Cell* Find(int row, int column) const;

    Table_Layout layout_;
    std::vector<Cell> cells_; // rows 1..M x columns 1..C
};

// Where Enter moves the current cell when the Enter jump is on: right to the next column,
// from the last column to column 1 of the next row, from the last cell of row M to row 1.
// None when the current cell lies in row 0 or column 0 (the key is then just consumed).
std::optional<Cell_Position> Enter_Jump(Cell_Position current, int rows, int columns);

// Whether a double click on a cell fits its column to its contents.
inline bool Double_Click_Fits_Column(bool auto_size_on, Cell_Position clicked) {
    return auto_size_on && clicked.row == 0;
}

} // namespace zr9
