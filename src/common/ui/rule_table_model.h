// The one item model of the three rule-table grids. Rows 1..M of a Rule_Table are model rows
// 0..M-1 and data columns 1..C are model columns 0..C-1; the row number of column 0 is the
// vertical header, so no row operation can ever move it. Everything a view needs to know of a
// column (title, hint, editor, picks, colour, centring) comes from the table's Table_Layout.
#pragma once

#include "common/rule_table.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QUndoStack>
#include <functional>
#include <string>
#include <vector>

namespace zr9 {
class Text_Table;
}

namespace zr9::ui {

class Rule_Table_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        Editor_Role = Qt::UserRole + 1, // the column's Cell_Editor, as an int
        Picks_Role,                     // the column's pick list, as a QStringList
        Warning_Role,                   // the cell's warnings, one per line; empty for none
    };

    // The list's own rules for a text the user enters into a cell (grid coordinates); false
    // when the list refuses it.
    using Edit_Function = std::function<bool(int row, int column, std::string text)>;
    // The list's warnings about its cells as they stand.
    using Warning_Function = std::function<std::vector<Cell_Warning>()>;

    Rule_Table_Model(Rule_Table& table, const Text_Table& texts, Edit_Function edit,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const Rule_Table& Table() const { return table_; }

    // Grid coordinates (rows 1..M, columns 1..C) to model indexes and back; 0 for none.
    QModelIndex Cell_Index(int row, int column) const;
    static int Grid_Row(const QModelIndex& index) { return index.isValid() ? index.row() + 1 : 0; }
    static int Grid_Column(const QModelIndex& index) {
        return index.isValid() ? index.column() + 1 : 0;
    }

    // The title of grid column 0..C from the text table.
    QString Title(int column) const;
    // The hint shown over a cell: the column's hint on its title cell (row 0, columns 1..C),
    // the cell's warnings on a cell of rows 1..M, nothing anywhere else.
    QString Hint(int column, int row) const;

    // Where the warnings come from. They are asked again after every change, undo and redo
    // included, and after a new list; the views repaint the cells whose warnings changed.
    // They follow from the cells, so the undo stack never records them.
    void Set_Warning_Source(Warning_Function warnings);
    // Asks for the warnings again: the text table changed language.
    void Update_Warnings();
    // The warnings of a cell (grid coordinates), one per line; empty for none.
    QString Warning(int row, int column) const;

    // Runs `change` on the table, then tells the views which cells changed and in which roles.
    // Changes may nest; the outermost one reports, and becomes one step of the undo stack when
    // it changed anything.
    void Change(const std::function<void()>& change);
    // Runs `replace`, which puts a whole new list into the table, as a model reset. The list
    // that was there cannot be brought back: the undo stack starts empty.
    void Replace(const std::function<void()>& replace);

    // Every change since the last Replace, one step per change, for Ctrl+Z and Ctrl+Y.
    QUndoStack& Undo_Stack() { return undo_; }
    // Whether the table differs from what was loaded or last marked saved.
    bool Modified() const { return !undo_.isClean(); }
    void Mark_Saved() { undo_.setClean(); }

    // One cell's value before and after a change, by its place in the table.
    struct Cell_Change {
        int row = 0;
        int column = 0;
        Cell_Value before;
        Cell_Value after;
    };
    // Puts the cells back as they were before (`undo`) or after a change, as one change that
    // the undo stack does not record again.
    void Restore(const std::vector<Cell_Change>& changes, bool undo);
    // Empties the text cells among `cells` that the list lets the user edit.
    void Clear_Text_Cells(const QModelIndexList& cells);
    // The text table changed language.
    void Retitle();

private:
    const Column_Layout& Column(int grid_column) const;
    void Take_Snapshot();
    // Tells the views what changed since the snapshot and returns the changed cells.
    std::vector<Cell_Change> Report_Changes();
    // Takes the warnings from the source; `report` tells the views which cells changed.
    void Take_Warnings(bool report);

    Rule_Table& table_;
    const Text_Table& texts_;
    Edit_Function edit_;
    std::vector<QStringList> picks_; // per grid column, built once
    std::vector<Cell_Value> before_;
    Warning_Function warning_source_;
    std::vector<QString> warnings_; // rows 1..M x columns 1..C, as the cells
    int change_depth_ = 0;
    bool restoring_ = false;
    QUndoStack undo_;
};

} // namespace zr9::ui
