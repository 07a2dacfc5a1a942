// What the three list windows (OPC UA variables, J1939 receive and transmit frames) share:
// the title band, the grid, the band of six buttons, the opening that reloads the list file,
// OK that checks and saves it, Cancel, the four row operations with the program-wide row
// clipboard, the grid's clicks, double clicks, Enter key and title hints, and the marks on
// cells with a warning.
#pragma once

#include "common/result.h"
#include "common/rule_list.h"
#include "common/rule_table.h"
#include "common/ui/localised.h"
#include "common/ui/look.h"

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QPushButton;

namespace zr9 {
struct Program_State;
class Text_Table;
} // namespace zr9

namespace zr9::ui {

class Rule_Table_Model;
class Rule_Table_View;

// The texts of a window that are not column titles or column hints; 0 for none.
struct Rule_Window_Texts {
    int caption = 0;
    int description = 0;
    std::array<int, 6> buttons{}; // OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row
    std::array<int, 6> button_hints{};
};

class Rule_Table_Window : public QDialog, public Localised {
    Q_OBJECT
public:
    // The six buttons of the bottom band, left to right.
    static constexpr std::array<int, 6> Button_Lefts{16, 134, 252, 370, 488, 606};

    Rule_Table_Window(Program_State& state, std::unique_ptr<Rule_List> list,
                      const Rule_Window_Texts& texts, QSize client_size, QWidget* parent);
    ~Rule_Table_Window() override;

    void Set_Lang() override;

    Rule_Table_Model* Model() const { return model_; }
    Rule_Table_View* Grid() const { return grid_; }
    const Rule_Table& Table() const;
    // R of the row operations: the row of the current cell, 0 when there is none.
    int Selected_Row() const;
    // Whether the list differs from what was opened.
    bool Modified() const;
    // The last refusal said at a cell (a locked cell typed into, a pick not in the list).
    QString Last_Refusal() const { return last_refusal_; }
    // The grid's right-click menu, as it would open now.
    std::unique_ptr<QMenu> Make_Grid_Menu();
    // Asks for the CSV file to write (`save`) or to read; empty when the user cancels. Tests
    // answer in place of the file dialog.
    using Csv_File_Chooser = std::function<QString(QWidget* parent, bool save)>;
    void Set_Csv_File_Chooser(Csv_File_Chooser chooser) { choose_csv_file_ = std::move(chooser); }
    // A command the grid's menu offers last, under its text in the table, given by what owns
    // the window: the picture of the data areas sits above the list windows and reaches them
    // this way.
    void Add_Grid_Command(int text, std::function<void()> run);

public slots:
    // Opening: the list is reloaded from its file, the copy flag cleared, the first cell made
    // current. An unreadable file or one with more rows than the grid holds is reported.
    // Showing the window runs it unless it already ran for this opening, so exec() alone
    // opens the list, and FormShow() followed by exec() loads it once.
    void FormShow();
    // Checks the list, then saves it and closes with OK; on any failure the window stays open
    // with everything as typed.
    void Btn_OKClick();
    void Btn_CancelClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

    // Spreadsheet editing of the grid: each change is one step of the undo stack.
    void Undo();
    void Redo();
    // The selected cells (whole rows when whole rows are selected) go onto the system
    // clipboard as tab-separated text; the current row also goes into the row clipboard.
    void Copy_Cells();
    // Tab-separated text from the system clipboard is pasted as a block from the current cell
    // (from column 1 when whole rows are selected) through the rules of typing; one message
    // names each cell not taken. With nothing on the clipboard it is Paste Row.
    void Paste_Cells();
    // Empties the selected text cells.
    void Clear_Cells();
    // The list to and from a CSV file the user chooses; an import is one undo step, and a file
    // with refused rows changes nothing and names each of them.
    void Export_Csv();
    void Import_Csv();

    // The grid conventions of the frame lists (the OPC UA list has only the hints): a click on
    // a row number selects its row; a double click on a title fits its column, when the user
    // chose so; Enter moves to the next field, when the user chose so, and returns true when
    // it consumed the key.
    void ClickCell(int column, int row);
    void DblClickCell(int column, int row);
    bool KeyPress(int key);
    QString GridHint(int column, int row) const;

protected:
    // The list file this window edits.
    virtual std::filesystem::path List_File() const = 0;
    // A text the user enters into a cell; false when the list refuses it.
    virtual bool Edit_Cell(int row, int column, std::string text);
    // The list's check before saving; its first failure is shown in an error box.
    bool Check_List();
    // The warnings about the list's cells as they stand, for the marks in the grid; none
    // unless the window's list has warnings. Asked again after every change.
    virtual std::vector<Cell_Warning> Cell_Warnings() const { return {}; }
    // Whether the frame lists' grid conventions apply.
    bool Has_Grid_Conventions() const;
    // Runs a change of the list, so that the grid repaints what it changed.
    void Change(const std::function<void()>& change);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // Escape and the close box: with unsaved changes the user is asked first.
    void reject() override;

    Program_State& state_;
    std::unique_ptr<Rule_List> list_;

private:
    struct Row_Range {
        int first = 0;
        int count = 1;
    };
    // The rows a row operation acts on: the selected rows when they are several and follow
    // each other, else the current row.
    Row_Range Selected_Range() const;
    // Before saving: rows in use below the end of the list are either moved up by the user's
    // choice (`gaps_closed`) or the save stops. True when nothing would be left out.
    bool Resolve_Unwritten_Rows(bool& gaps_closed);
    void Say_At_Cell(Cell_Position cell, const QString& text);
    QString Choose_Csv_File(bool save);
    QString Paste_Refusals(const std::vector<Refused_Cell>& refused) const;

    Rule_Window_Texts texts_;
    Title_Band title_;
    Rule_Table_Model* model_ = nullptr;
    Rule_Table_View* grid_ = nullptr;
    std::array<QPushButton*, 6> buttons_{};
    bool opened_ = false;          // FormShow ran for this opening
    bool file_unreadable_ = false; // OK must ask before it replaces the file
    int rows_not_fitting_ = 0;     // OK must ask before it drops them
    bool discarding_ = false;      // Cancel: the user chose to drop the changes
    QString last_refusal_;
    Csv_File_Chooser choose_csv_file_;
    std::vector<std::pair<int, std::function<void()>>> grid_commands_;
};

} // namespace zr9::ui
