// What the three lists (OPC UA variables, J1939 receive frames, J1939 transmit frames) share
// between an opening of their window and OK: the table, the window's Do_Copy, the row
// operations and their guards, the paste check, the pick-list check of an edit and where the
// list ends. Each list adds its file, its check before saving and the few rules of its own.
#pragma once

#include "common/csv_list.h"
#include "common/result.h"
#include "common/row_values.h"
#include "common/rule_table.h"
#include "common/text_lookup.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

class Text_Table;

// What a load of a list file found beyond the table. The window warns about rows that did not
// fit, because saving the list afterwards would drop them from the file for good.
struct List_File_Load {
    int rows = 0;             // rows filled from the file, from row 1 on
    int rows_not_fitting = 0; // rows of the file after the last table row, left out
};

// Where a list ends: at the first row whose cell in `key_column` is empty. With
// `blanks_are_empty` a cell of blanks counts as empty too; without it blanks are content.
struct List_End {
    int key_column = 0;
    bool blanks_are_empty = false;
};

// The rows before the end of the list; the file takes exactly these.
int Rows_In_List(const Rule_Table& table, List_End end);
// Whether `row` ends the list: its key cell is empty.
bool Ends_List(const Rule_Table& table, List_End end, int row);

// A row that the check before saving refuses, with the message of its first failing check (the
// message names the row as the window shows it).
struct Row_Problem {
    int row = 0;
    std::string message;
    bool operator==(const Row_Problem&) const = default;
};

// What saving would leave out: rows in use that lie after the end of the list. The file takes
// the rows before the first free row only, so each of these would be dropped without a word.
struct Unwritten_Rows {
    int end_row = 0;             // the row that ends the list: its key cell is empty
    bool end_row_in_use = false; // it holds other data, so moving rows up cannot help
    std::vector<int> rows;       // rows in use after it, in order
    bool Any() const { return !rows.empty(); }
};

// Why a cell of a pasted block was not taken.
enum class Paste_Refusal {
    Locked,            // the cell follows another one (the OPC UA Length of a fixed type)
    Not_In_List,       // a pick list takes only its own items
    Not_A_Check_Value, // a check box takes Y, N, 1, 0, true or false
    Outside_Grid,      // past the last row or column
};

struct Refused_Cell {
    int row = 0;
    int column = 0;
    std::string text;
    Paste_Refusal reason = Paste_Refusal::Locked;
};

// The item of `picks` that `typed` names, ignoring case and surrounding blanks; none when it
// names none of them.
std::optional<std::string> Find_Pick(const std::vector<std::string>& picks, std::string_view typed);
// Y, N, yes, no, 1, 0, true and false in any case, as spreadsheets write check boxes; none for
// others.
std::optional<bool> Read_Check_Value(std::string_view text);

class Rule_List {
public:
    virtual ~Rule_List() = default;

    Rule_Table& Table() { return table_; }
    const Rule_Table& Table() const { return table_; }
    // True once a row has been copied since the last load.
    bool Do_Copy() const { return do_copy_; }
    // The rows before the end of the list.
    int Rows_In_List() const { return zr9::Rows_In_List(table_, end_); }
    // Where the list ends: the column whose empty cell ends it.
    const List_End& End() const { return end_; }

    // Opening the window: the list is reloaded from its file and Do_Copy cleared, so a paste
    // never uses a row copied during an earlier opening.
    Result<List_File_Load> Load(const std::filesystem::path& file);
    virtual Status Save(const std::filesystem::path& file) const = 0;
    // The check before saving: the first failing check's message; none when the list may be
    // saved. Each list's window calls it by its own name.
    virtual std::optional<std::string> Check_Rows(const Text_Table& texts) const = 0;

    // The confirmation to ask before deleting `row`; none when the row lies outside the
    // table, where the delete does nothing and asks nothing.
    std::optional<std::string> Delete_Question(int row, const Text_Table& texts) const;
    // After a Yes: the rows below move up one; the bottom row is emptied and stays editable.
    void Row_Delete(int row);
    // The rows from `row` move down one, the last one is lost; `row` is emptied and unlocked.
    void Row_Insert(int row);
    // `count` rows from `row` at once (clamped to the table), as one change.
    void Rows_Delete(int row, int count);
    void Rows_Insert(int row, int count);
    // The rows in use that inserting `count` rows at `row` would push off the end of the table.
    std::vector<int> Rows_Pushed_Out(int row, int count) const;

    // The rows in use that saving would leave out (see Unwritten_Rows).
    Unwritten_Rows Rows_Not_Written() const;
    // Moves the rows in use up over the rows that are not, keeping their order; the rows freed
    // at the bottom are emptied. Returns whether any row moved.
    bool Close_Gaps();

    // Pastes a block of texts with its first cell at (row, column), row by row, through the
    // rules of typing: a pick list takes only its items (in any case), a locked cell keeps its
    // text, a check box takes Y/N/1/0/true/false. An empty text leaves a pick or a check box
    // as it is. Returns every cell not taken.
    std::vector<Refused_Cell> Paste_Block(int row, int column,
                                          const std::vector<std::vector<std::string>>& block);
    // The clipboard takes the row. A row outside the table copies nothing, so it does not
    // allow a paste either.
    void Row_Copy(int row, Row_Clipboard& clipboard);
    // Whether a paste into `row` may go ahead, must ask first, or fails (see Paste_Check).
    Paste_Check Check_Paste(int row, const Row_Clipboard& clipboard) const;
    virtual void Row_Paste(int row, const Row_Clipboard& clipboard);
    // An edit the user makes in a cell: refused (false) for a cell outside the grid, a check
    // box, a locked cell or a pick that is not in the column's list.
    bool Edit_Text(int row, int column, std::string text);

    // Every row the check before saving refuses, in row order; Check_Rows gives the first.
    std::vector<Row_Problem> Row_Problems(const Text_Lookup& texts) const {
        return Check_Each_Row(table_, texts);
    }

    // The rows of the list as a CSV file (common/csv_list.h): a header of the column titles in
    // the language of `texts`, then one record per row, check boxes as "Y" or "N" and every
    // other cell as it stands. Read back with Import_Csv it gives the same list.
    std::string Export_Csv(const Text_Lookup& texts,
                           Csv_Separator separator = Csv_Separator::Comma) const;
    // Replaces the rows with those of a CSV file, each record read by the list's own rules for
    // a row of its XML file, and the whole passed through the check before saving. The header
    // names the columns by their titles, in the language of `texts` or in English, or by their
    // file attributes, in any order; a column it leaves out takes what the XML reader gives a
    // missing attribute. Check boxes read Y, N, 1, 0, true, false, yes or no in any case; a
    // pick must be one of its column's. On any refusal the table is left as it was and every
    // refused row is returned.
    // Do_Copy is kept: the clipboard holds a row of the same layout.
    [[nodiscard]] Csv_Import Import_Csv(std::string_view csv, const Text_Lookup& texts);

protected:
    // `ticked`: the state of the check boxes of a row that a delete or an insert empties.
    Rule_List(Table_Layout layout, List_End end, bool ticked);

    // Empties the table and fills it from the file.
    virtual Result<List_File_Load> Read_File(const std::filesystem::path& file) = 0;
    // The list's reading rules for one row of its file: fills `row` of a table with the list's
    // layout, emptied as a load empties it.
    virtual void Read_Row(const Row_Values& values, Rule_Table& table, int row) const = 0;
    // The check before saving, on a table with the list's layout, for every row it refuses.
    virtual std::vector<Row_Problem> Check_Each_Row(const Rule_Table& table,
                                                    const Text_Lookup& texts) const = 0;
    // The question for a row inside the table.
    virtual std::string Delete_Text(int row, const Text_Table& texts) const = 0;
    // An accepted edit goes into its cell.
    virtual void Put_Text(int row, int column, std::string text);

private:
    Rule_Table table_;
    List_End end_;
    bool ticked_;
    bool do_copy_ = false;
};

} // namespace zr9
