// The grid of a rule-table window: the row numbers stay at the left as the vertical header,
// the column titles are the horizontal header, and the keys a spreadsheet user reaches for
// work as expected: typing or F2 starts an edit, Delete empties the selected text cells,
// Ctrl+C and Ctrl+V copy and paste through the system clipboard, Ctrl+Z undoes and Ctrl+Y or
// Ctrl+Shift+Z redoes, Tab skips locked cells. Enter never reaches the window's buttons.
#pragma once

#include "common/rule_table.h"

#include <QTableView>
#include <functional>
#include <vector>

class QLabel;

namespace zr9::ui {

class Rule_Table_Delegate;

class Rule_Table_View : public QTableView {
    Q_OBJECT
public:
    explicit Rule_Table_View(QWidget* parent = nullptr);
    using QTableView::edit;

    // Column widths as the table describes them; column 0 is the row-number header.
    void Apply_Widths(const Table_Layout& layout);
    // The title over the row numbers.
    void Set_Corner_Title(const QString& title);
    QString Corner_Title() const;
    // Asked first for every key the grid gets; returns true when it consumed the key.
    void Set_Key_Handler(std::function<bool(int key)> handler) {
        key_handler_ = std::move(handler);
    }

    // The current cell in grid coordinates; {0, 0} when there is none.
    Cell_Position Current_Cell() const;
    void Go_To(Cell_Position cell);
    // An edit still open goes into the model, or is dropped.
    void Commit_Open_Editor();
    void Discard_Open_Editor();

    // The grid rows (1..M) that the selection touches, in order; the current row when nothing
    // is selected.
    std::vector<int> Selected_Rows() const;
    // Whether the selection consists of whole rows only.
    bool Whole_Rows_Selected() const;
    // The smallest block of cells around the selection (grid coordinates, inclusive); the
    // current cell when nothing is selected; rows 0 when there is no current cell either.
    struct Block {
        int first_row = 0, first_column = 0, last_row = 0, last_column = 0;
    };
    Block Selected_Block() const;
    // Empties the selected text cells, or the current one, as one change.
    void Clear_Selected_Text_Cells();

signals:
    void Copy_Requested();
    void Paste_Requested();
    void Undo_Requested();
    void Redo_Requested();
    // A key typed into a cell that takes no typing (a locked cell).
    void Typing_Refused(Cell_Position cell);
    // An entry into a pick-list cell that is not one of its items.
    void Pick_Refused(Cell_Position cell, const QString& text);
    // Grid coordinates: row 0 is the title row, column 0 the row-number column.
    void Cell_Clicked(int column, int row);
    void Cell_Double_Clicked(int column, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Rule_Table_Delegate* delegate_;
    QLabel* corner_title_ = nullptr;
    std::function<bool(int key)> key_handler_;
};

} // namespace zr9::ui
