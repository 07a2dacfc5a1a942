// What the receive and the transmit frame lists share: one row per frame in a column grid,
// a list that ends at the first row whose PGN cell is empty, one XML file of `row` elements
// with one attribute per column, row error messages that name the row, and the four row
// operations behind the window buttons.
#pragma once

#include "common/result.h"
#include "common/rule_list.h"
#include "common/rule_table.h"
#include "j1939/frame_format.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
std::string Row_Error(const Text_Lookup& texts, int row_error_text, int row, int check_text);

// A Data Page cell that is not empty must read as 0 or 1: the image adds DP x 65536 to the
// PGN, so any other page sets bits of the identifier above the data page bit (the extended
// data page that J1939 reserves, or the priority). The error names the cell's text.
bool Is_Data_Page(const std::string& text);
std::string Data_Page_Error(const Text_Lookup& texts, int row_error_text, int row,
                            const std::string& text);

// The text of an attribute of a file row, or `missing` when the row has none by that name. An
// attribute that is present but empty stays empty.
std::string Attribute_Text(const Row_Values& values, const char* name, const char* missing);

} // namespace frame_list

// What a load found beyond the table: rows_not_fitting counts the row elements after the
// last table row.
using Frame_File_Load = List_File_Load;

// What sets one frame list apart from the other.
struct Frame_List_Kind {
    Table_Layout layout;
    const char* root = "";        // the file's root element
    int pgn_column = 0;           // the first row whose cell here is empty ends the list
    int delete_question_text = 0; // "Are you sure to delete the Row number "
    // Fills `row` of a freshly emptied table from one row of the file.
    void (*read_row)(const Row_Values& values, Rule_Table& table, int row) = nullptr;
    // The check before saving: the first row it refuses, or every one.
    std::vector<Row_Problem> (*check_rows)(const Rule_Table& table, const Text_Lookup& texts,
                                           bool every_row) = nullptr;
};

// The number of frames in the list: the rows before the first one whose PGN cell holds the
// empty text (blanks count as content). Validation and writing both stop there.
int Frame_Count(const Rule_Table& table, int pgn_column);

// Empties every row, then fills rows 1.. from the child elements of the file's first
// top-level node, in order. A missing file is the empty list. A file that is not well-formed
// is an error naming file and line, and leaves the table empty.
Result<Frame_File_Load> Load_Frame_File(const std::filesystem::path& file, Rule_Table& table,
                                        const Frame_List_Kind& kind);
// The same from the bytes of an existing file; `file` only names it in errors.
Result<Frame_File_Load> Parse_Frame_File(std::string_view bytes, const std::filesystem::path& file,
                                         Rule_Table& table, const Frame_List_Kind& kind);

// Writes the rows of the list, each as a `row` element with the column attributes in column
// order and the cell texts unchanged, then the version comment; atomically, so that a failure
// is returned and leaves an earlier file whole.
Status Save_Frame_File(const std::filesystem::path& file, const Rule_Table& table,
                       const Frame_List_Kind& kind);

// The grid of one frame window between its opening and OK.
class Frame_List_Editor : public Rule_List {
public:
    explicit Frame_List_Editor(const Frame_List_Kind& kind);

    const Frame_List_Kind& Kind() const { return *kind_; }

    Status Save(const std::filesystem::path& file) const override;
    std::optional<std::string> Check_Rows(const Text_Table& texts) const override;
    // The windows' name for the check before saving.
    std::optional<std::string> Controllo_Dati(const Text_Table& texts) const {
        return Check_Rows(texts);
    }

protected:
    Result<List_File_Load> Read_File(const std::filesystem::path& file) override;
    void Read_Row(const Row_Values& values, Rule_Table& table, int row) const override;
    std::vector<Row_Problem> Check_Each_Row(const Rule_Table& table,
                                            const Text_Lookup& texts) const override;
    // The kind's question, then the row number.
    std::string Delete_Text(int row, const Text_Table& texts) const override;

private:
    const Frame_List_Kind* kind_;
};

} // namespace zr9
