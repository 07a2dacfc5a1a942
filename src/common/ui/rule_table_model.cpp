/*
 * Adapts a Rule_Table to Qt's table model and records edits on an undo stack. Every edit goes
 * through Change: the outermost call snapshots each cell's value, runs the edit, then compares
 * every cell with the snapshot. It emits dataChanged per run of changed rows, re-reads the
 * warnings and pushes the changed cells as one Table_Change. Undo and redo come back through
 * Restore, which sets the cells inside Change with restoring_ set, so the step is not pushed
 * twice. Replace swaps the whole list as a model reset and empties the stack.
 */
#include "common/ui/rule_table_model.h"

#include "common/ui/qt_text.h"
#include "text/text_table.h"

#include <QColor>
#include <algorithm>
#include <utility>

namespace zr9::ui {

namespace {

// Cells the user cannot change read in grey, so that a locked Length does not look editable.
const QColor Locked_Text{0x80, 0x80, 0x80};

// Bit flags for the roles a cell changed in; Roles_Of turns their OR into one signal's roles, e.g.
// Text_Changed|Lock_Changed gives Display, Edit and Foreground.
enum Changed : unsigned { Text_Changed = 1, Check_Changed = 2, Lock_Changed = 4 };

QList<int> Roles_Of(unsigned changed) {
    QList<int> roles;
    if (changed & Text_Changed)
        roles << Qt::DisplayRole << Qt::EditRole;
    if (changed & Check_Changed)
        roles << Qt::CheckStateRole;
    if (changed & Lock_Changed)
        roles << Qt::ForegroundRole;
    return roles;
}

// One change of the table on the undo stack: the cells it changed, before and after. The change
// is already done when it is pushed, so the first redo does nothing.
class Table_Change : public QUndoCommand {
public:
    Table_Change(Rule_Table_Model& model, std::vector<Rule_Table_Model::Cell_Change> changes)
        : model_(model), changes_(std::move(changes)) {}
    void undo() override { model_.Restore(changes_, /*undo=*/true); }
    void redo() override {
        if (done_)
            model_.Restore(changes_, /*undo=*/false);
        done_ = true;
    }

private:
    // A reference is enough: each command lives on the model's own undo_ stack and is destroyed
    // with it.
    Rule_Table_Model& model_;
    std::vector<Rule_Table_Model::Cell_Change> changes_;
    // QUndoStack::push calls redo at once; that call only sets this flag, so the change is not
    // applied twice.
    bool done_ = false;
};

} // namespace

// picks_ follows the layout's column order, so picks_[c] belongs to Column(c) for the same grid
// column c.
Rule_Table_Model::Rule_Table_Model(Rule_Table& table, const Text_Table& texts, Edit_Function edit,
                                   QObject* parent)
    : QAbstractTableModel(parent), table_(table), texts_(texts), edit_(std::move(edit)) {
    for (const Column_Layout& column : table_.Layout().columns) {
        QStringList picks;
        for (const std::string& pick : column.picks)
            picks << Q(pick);
        picks_.push_back(picks);
    }
}

int Rule_Table_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.Rows();
}

int Rule_Table_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.Columns();
}

const Column_Layout& Rule_Table_Model::Column(int grid_column) const {
    return table_.Layout().columns[static_cast<size_t>(grid_column)];
}

// Grid to model coordinates: Cell_Index(1, 1) is model cell (0, 0), and a row or column of 0 gives
// an invalid index.
QModelIndex Rule_Table_Model::Cell_Index(int row, int column) const {
    return index(row - 1, column - 1);
}

QVariant Rule_Table_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = Grid_Row(index);
    const int column = Grid_Column(index);
    const Column_Layout& layout = Column(column);
    const bool check_box = layout.editor == Cell_Editor::Check_Box;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check box shows its state, never its "Y"/"N".
        return check_box ? QVariant() : QVariant(Q(table_.Text(row, column)));
    case Qt::CheckStateRole:
        if (!check_box)
            return {};
        return static_cast<int>(table_.Checked(row, column) ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole:
        return static_cast<int>(layout.centred ? Qt::AlignCenter
                                               : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return QColor::fromRgb(layout.colour);
    case Qt::ForegroundRole:
        return table_.Locked(row, column) ? QVariant(Locked_Text) : QVariant();
    case Editor_Role:
        return static_cast<int>(layout.editor);
    case Picks_Role:
        return picks_[static_cast<size_t>(column)];
    case Warning_Role:
        return Warning(row, column);
    // The tooltip is the same warning text, left empty so that no blank tooltip appears.
    case Qt::ToolTipRole: {
        const QString warning = Warning(row, column);
        return warning.isEmpty() ? QVariant() : QVariant(warning);
    }
    default:
        return {};
    }
}

// A locked cell stays selectable but is neither checkable nor editable, and setData checks these
// same flags before it takes any value.
Qt::ItemFlags Rule_Table_Model::flags(const QModelIndex& index) const {
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int row = Grid_Row(index);
    const int column = Grid_Column(index);
    if (table_.Locked(row, column))
        return flags;
    if (Column(column).editor == Cell_Editor::Check_Box)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

bool Rule_Table_Model::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Qt::ItemFlags allowed = flags(index);
    const int row = Grid_Row(index);
    const int column = Grid_Column(index);
    bool accepted = false;
    if (role == Qt::CheckStateRole && (allowed & Qt::ItemIsUserCheckable)) {
        Change([&] { table_.Set_Checked(row, column, value.toInt() == Qt::Checked); });
        accepted = true;
    } else if (role == Qt::EditRole && (allowed & Qt::ItemIsEditable)) {
        // The cells edit_ changes are found by comparing with the snapshot, so any others it
        // touches are reported and undone with this one.
        Change([&] { accepted = edit_(row, column, Utf8(value.toString())); });
    }
    return accepted;
}

// Vertical sections show grid row numbers (section 0 reads 1); horizontal section s is grid column
// s+1, as model column 0 is data column 1.
QVariant Rule_Table_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= table_.Rows())
            return {};
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Qt::AlignCenter);
        return {};
    }
    if (section < 0 || section >= table_.Columns())
        return {};
    if (role == Qt::DisplayRole)
        return Title(section + 1);
    if (role == Qt::ToolTipRole) {
        const QString hint = Hint(section + 1, 0);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    return {};
}

QString Rule_Table_Model::Title(int column) const {
    if (column < 0 || column > table_.Columns())
        return {};
    return Q(texts_.Get_Text(Column(column).title_text));
}

// Row 0 is the title row: Hint(2, 0) gives column 2's hint text, where hint_text 0 means none;
// rows from 1 go to Warning, which checks its own range.
QString Rule_Table_Model::Hint(int column, int row) const {
    if (row >= 1)
        return Warning(row, column);
    if (row != 0 || column < 1 || column > table_.Columns() || Column(column).hint_text == 0)
        return {};
    return Q(texts_.Get_Text(Column(column).hint_text));
}

// warnings_ is row-major over the data cells: with 5 columns, cell (row 2, column 3) sits at
// (2-1)*5 + (3-1) = 7. It is empty until warnings are first taken.
QString Rule_Table_Model::Warning(int row, int column) const {
    if (warnings_.empty() || row < 1 || row > table_.Rows() || column < 1 ||
        column > table_.Columns())
        return {};
    return warnings_[static_cast<size_t>(row - 1) * static_cast<size_t>(table_.Columns()) +
                     static_cast<size_t>(column - 1)];
}

void Rule_Table_Model::Set_Warning_Source(Warning_Function warnings) {
    warning_source_ = std::move(warnings);
    Take_Warnings(/*report=*/true);
}

void Rule_Table_Model::Update_Warnings() {
    Take_Warnings(/*report=*/true);
}

// Builds a fresh row-major grid, joins several warnings for one cell with newlines, drops those
// outside 1..M by 1..C, then keeps only the cells whose text differs.
void Rule_Table_Model::Take_Warnings(bool report) {
    const size_t columns = static_cast<size_t>(table_.Columns());
    std::vector<QString> taken(static_cast<size_t>(table_.Rows()) * columns);
    if (warning_source_)
        for (const Cell_Warning& warning : warning_source_())
            if (warning.row >= 1 && warning.row <= table_.Rows() && warning.column >= 1 &&
                warning.column <= table_.Columns()) {
                QString& cell = taken[static_cast<size_t>(warning.row - 1) * columns +
                                      static_cast<size_t>(warning.column - 1)];
                cell += (cell.isEmpty() ? QString() : QStringLiteral("\n")) + Q(warning.text);
            }
    // When the table's size changed, every old mark is dropped and each non-empty new one counts
    // as changed.
    if (warnings_.size() != taken.size())
        warnings_.assign(taken.size(), QString());
    // One signal around every mark that changed, after the signals of the cells themselves:
    // a paste that moves the marks of 500 rows repaints once.
    int first_row = table_.Rows(), last_row = -1, first_column = table_.Columns(), last_column = -1;
    // Grows the bounding rectangle of changed marks in model coordinates: changes at (0,4) and
    // (7,1) report rows 0..7 and columns 1..4.
    for (size_t i = 0; i < taken.size(); ++i) {
        if (warnings_[i] == taken[i])
            continue;
        warnings_[i] = std::move(taken[i]);
        const int row = static_cast<int>(i / columns);
        const int column = static_cast<int>(i % columns);
        first_row = std::min(first_row, row);
        last_row = std::max(last_row, row);
        first_column = std::min(first_column, column);
        last_column = std::max(last_column, column);
    }
    // Replace passes false, as its model reset already makes the views read everything again.
    if (report && last_row >= 0)
        emit dataChanged(index(first_row, first_column), index(last_row, last_column),
                         {Warning_Role, Qt::ToolTipRole});
}

// Stores cells row-major, the order that Report_Changes walks with its single index, which assumes
// the row and column counts are still the same.
void Rule_Table_Model::Take_Snapshot() {
    before_.clear();
    before_.reserve(static_cast<size_t>(table_.Rows()) * static_cast<size_t>(table_.Columns()));
    for (int row = 1; row <= table_.Rows(); ++row)
        for (int column = 1; column <= table_.Columns(); ++column)
            before_.push_back(table_.Value(row, column));
}

// One signal for each run of changed rows, spanning the columns and roles that changed in
// them: a row operation on 512 rows sends one signal, and a single edit repaints one cell.
std::vector<Rule_Table_Model::Cell_Change> Rule_Table_Model::Report_Changes() {
    std::vector<Cell_Change> changes;
    struct Run {
        int first_row = -1, last_row = -1, first_column = 0, last_column = 0;
        unsigned changed = 0;
    } run;
    auto report = [this](const Run& r) {
        if (r.first_row >= 0)
            emit dataChanged(index(r.first_row, r.first_column), index(r.last_row, r.last_column),
                             Roles_Of(r.changed));
    };
    size_t i = 0;
    for (int row = 0; row < table_.Rows(); ++row) {
        unsigned changed = 0;
        int first = -1, last = -1;
        for (int column = 0; column < table_.Columns(); ++column, ++i) {
            const Cell_Value& was = before_[i];
            unsigned cell = 0;
            // A check box shows no text: its "Y"/"N" changing is its state changing.
            const bool check_box = table_.Is_Check_Box(column + 1);
            if (was.text != table_.Text(row + 1, column + 1))
                cell |= check_box ? Check_Changed : Text_Changed;
            if (was.checked != table_.Checked(row + 1, column + 1))
                cell |= Check_Changed;
            if (was.locked != table_.Locked(row + 1, column + 1))
                cell |= Lock_Changed;
            if (cell) {
                changes.push_back({row + 1, column + 1, was, table_.Value(row + 1, column + 1)});
                changed |= cell;
                if (first < 0)
                    first = column;
                last = column;
            }
        }
        // An unchanged row ends the current run: if rows 3, 4 and 6 changed, one signal covers
        // 3..4 and another covers 6.
        if (!changed) {
            report(run);
            run = Run{};
        } else if (run.first_row < 0) {
            run = Run{row, row, first, last, changed};
        } else {
            // The run widens to every changed column of its rows and gathers their roles, so
            // unchanged cells in between may repaint too.
            run.last_row = row;
            run.first_column = std::min(run.first_column, first);
            run.last_column = std::max(run.last_column, last);
            run.changed |= changed;
        }
    }
    report(run);
    before_.clear();
    return changes;
}

// change_depth_ lets nested calls share the outer snapshot; only the call that brings the depth
// back to 0 compares, reports and records.
void Rule_Table_Model::Change(const std::function<void()>& change) {
    if (change_depth_++ == 0)
        Take_Snapshot();
    change();
    if (--change_depth_ != 0)
        return;
    std::vector<Cell_Change> changes = Report_Changes();
    if (changes.empty())
        return;
    // Warnings are read again after the cells' own signals; undo and redo pass through here too,
    // by way of Restore.
    Take_Warnings(/*report=*/true);
    if (!restoring_)
        undo_.push(new Table_Change(*this, std::move(changes)));
}

// restoring_ only matters to the outermost Change. If Restore runs inside another Change, the flag
// is already cleared when that outer call finishes, and the outer call pushes the step.
void Rule_Table_Model::Restore(const std::vector<Cell_Change>& changes, bool undo) {
    restoring_ = true;
    Change([&] {
        for (const Cell_Change& change : changes)
            table_.Set_Value(change.row, change.column, undo ? change.before : change.after);
    });
    restoring_ = false;
}

// The warnings are taken silently inside the reset. Clearing the stack afterwards stops old steps
// from being applied to the new list.
void Rule_Table_Model::Replace(const std::function<void()>& replace) {
    beginResetModel();
    replace();
    Take_Warnings(/*report=*/false);
    endResetModel();
    undo_.clear();
}

// Skips cells of other models, locked cells and check-box or pick-list cells; all the clears form
// one undo step.
void Rule_Table_Model::Clear_Text_Cells(const QModelIndexList& cells) {
    Change([&] {
        for (const QModelIndex& cell : cells)
            if (cell.model() == this && (flags(cell) & Qt::ItemIsEditable) &&
                Column(Grid_Column(cell)).editor == Cell_Editor::Text)
                edit_(Grid_Row(cell), Grid_Column(cell), std::string());
    });
}

// Makes the headers read every title again, model columns 0..C-1.
void Rule_Table_Model::Retitle() {
    emit headerDataChanged(Qt::Horizontal, 0, table_.Columns() - 1);
}

} // namespace zr9::ui
