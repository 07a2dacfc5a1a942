// What the receive and the transmit frame lists share: one row per frame in a column grid,
// a list that ends at the first row whose PGN cell is empty, one XML file of `row` elements
// with one attribute per column, row error messages that name the row, and the four row
// operations behind the window buttons.
#pragma once

#include "common/result.h"
#include "common/rule_table.h"
#include "j1939/frame_format.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace zr9 {

class Text_Table;

// Small helpers of the two lists, kept apart from the names of other areas.
namespace frame_list {

// Column descriptions of the frame grids.
Column_Layout Text_Column(int title_text, int hint_text, int width, const char* attribute);
// The data page: a pick list of "0" and "1", attribute DP.
Column_Layout Data_Page_Column(int title_text, int hint_text, int width);
// A check box holding "Y" or "N".
Column_Layout Check_Column(int title_text, int hint_text, int width, const char* attribute,
                           bool centred);

inline bool Outside(int64_t value, int64_t minimum, int64_t maximum) {
    return value < minimum || value > maximum;
}

// Text `row_error_text` ("Error in row "), the row number, then the check's text.
std::string Row_Error(const Text_Table& texts, int row_error_text, int row, int check_text);

// The text of an attribute of `element`, or `missing` when the element has none by that
// name. An attribute that is present but empty stays empty.
std::string Attribute_Text(pugi::xml_node element, const char* name, const char* missing);

} // namespace frame_list

// What a load found beyond the table. The window warns about rows that did not fit,
// because saving the list afterwards would drop them from the file for good.
struct Frame_File_Load {
    int rows = 0;             // rows filled from the file, from row 1 on
    int rows_not_fitting = 0; // row elements after the last table row, left out
};

// What sets one frame list apart from the other.
struct Frame_List_Kind {
    Table_Layout layout;
    const char* root = "";        // the file's root element
    int pgn_column = 0;           // the first row whose cell here is empty ends the list
    int delete_question_text = 0; // "Are you sure to delete the Row number "
    // Fills `row` of a freshly emptied table from one row element of the file.
    void (*read_row)(pugi::xml_node element, Rule_Table& table, int row) = nullptr;
    std::optional<std::string> (*validate)(const Rule_Table& table,
                                           const Text_Table& texts) = nullptr;
};

// The number of frames in the list: the rows before the first one whose PGN cell holds the
// empty text (blanks count as content). Validation and writing both stop there.
int Frame_Count(const Rule_Table& table, int pgn_column);

// Empties every row, then fills rows 1.. from the child elements of the file's first
// top-level node, in order. A missing file is the empty list. A file that is not well-formed
// is an error naming file and line, and leaves the table empty.
Result<Frame_File_Load> Load_Frame_File(const std::filesystem::path& file, Rule_Table& table,
                                        const Frame_List_Kind& kind);

// Writes the rows of the list, each as a `row` element with the column attributes in column
// order and the cell texts unchanged, then the version comment; atomically, so that a failure
// is returned and leaves an earlier file whole.
Status Save_Frame_File(const std::filesystem::path& file, const Rule_Table& table,
                       const Frame_List_Kind& kind);

// The grid of one frame window between its opening and OK, with the window's `Do_Copy`.
class Frame_List_Editor {
public:
    explicit Frame_List_Editor(const Frame_List_Kind& kind);

    Rule_Table& Table() { return table_; }
    const Rule_Table& Table() const { return table_; }
    const Frame_List_Kind& Kind() const { return *kind_; }
    // True once a row has been copied since the last load.
    bool Do_Copy() const { return do_copy_; }

    // Opening the window: the list is reloaded from its file and `Do_Copy` cleared, so a
    // paste never uses a row copied during an earlier opening.
    Result<Frame_File_Load> Load(const std::filesystem::path& file);
    // The first failing check's message; none when the list may be saved.
    std::optional<std::string> Controllo_Dati(const Text_Table& texts) const;
    Status Save(const std::filesystem::path& file) const;

    // The confirmation to ask before deleting `row`; none when the row lies outside 1..512,
    // where the delete does nothing and asks nothing.
    std::optional<std::string> Delete_Question(int row, const Text_Table& texts) const;
    // After a Yes: the rows below move up one, the last row is emptied.
    void Row_Delete(int row);
    // The rows from `row` move down one, the last one is lost; `row` is left wholly empty.
    void Row_Insert(int row);
    void Row_Copy(int row, Row_Clipboard& clipboard);
    // Whether a paste into `row` may go ahead, must ask text 1300 first, or fails with text
    // 1301 or 1302.
    Paste_Check Check_Paste(int row, const Row_Clipboard& clipboard) const;
    void Row_Paste(int row, const Row_Clipboard& clipboard);

    // An edit the user makes in a cell: refused (false) for a check box, a cell outside the
    // grid or a pick that is not in the column's list.
    bool Edit_Text(int row, int column, std::string text);

private:
    const Frame_List_Kind* kind_;
    Rule_Table table_;
    bool do_copy_ = false;
};

} // namespace zr9
