/*
 * Extends a Qt table view into the rule grid, where row 0 is the title row and column 0 the
 * row-number column. It turns model indexes and header sections into these grid coordinates and
 * reports clicks, key commands and refused input as signals for the owning window to act on. Keys
 * go first to an optional key handler, then through the copy, paste, undo, redo, Delete and Enter
 * rules of keyPressEvent, and only the rest reach the base view. The delegate's committed Enter is
 * fed back to that same handler, and a label laid over the corner button carries the corner title.
 */
#include "common/ui/rule_table_view.h"

#include "common/ui/rule_table_delegate.h"
#include "common/ui/rule_table_model.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <climits>

namespace zr9::ui {

namespace {

// Every row gets this height in pixels, and because the vertical header's resize mode is Fixed the
// user cannot drag rows taller.
constexpr int Row_Height = 20;

bool Is_Enter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool Is_Redo(const QKeyEvent* event) {
    // The keypad flag is dropped so a shortcut typed with keypad keys still matches. Besides the
    // platform's Redo sequence, Ctrl+Y and Ctrl+Shift+Z are accepted.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->matches(QKeySequence::Redo) ||
           (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
           (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

// A key that would type a character into a cell.
bool Types_Text(const QKeyEvent* event) {
    // Shift is ignored so capitals and shifted symbols count as typing, while any Ctrl, Alt or
    // Meta press makes the key a command. The first character must be printable, so keys such as
    // Backspace or Escape do not count.
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::NoModifier && !event->text().isEmpty() && event->text().at(0).isPrint();
}

// A cell the user can neither type into nor tick: a locked cell.
bool Takes_No_Input(const QModelIndex& index) {
    // An invalid index counts as taking input, so with no current cell no typing is reported as
    // refused.
    return index.isValid() && !(index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

} // namespace

Rule_Table_View::Rule_Table_View(QWidget* parent)
    : QTableView(parent), delegate_(new Rule_Table_Delegate(this)) {
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets plain typing open the current cell's editor through the base
    // keyPressEvent, which typing reaches last.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(Row_Height);
    rows->setDefaultAlignment(Qt::AlignCenter);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // The last column is not stretched, so the widths set by Apply_Widths stay as given.
    titles->setStretchLastSection(false);
    titles->setHighlightSections(false);
    rows->setHighlightSections(false);

    // Fitting a column to its contents is the user's option, for the border of a title as for
    // the title itself.
    if (!disconnect(titles, &QHeaderView::sectionHandleDoubleClicked, this,
                    &QTableView::resizeColumnToContents))
        disconnect(titles, SIGNAL(sectionHandleDoubleClicked(int)), this,
                   SLOT(resizeColumnToContents(int)));
    // After the built-in fitting is disconnected, a double click on a title border reaches the
    // window as a double click on title row 0 of grid column section + 1, as does a double click
    // on the title itself. For section 2 that is column 3, row 0.
    connect(titles, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int section) { emit Cell_Double_Clicked(section + 1, 0); });
    connect(titles, &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit Cell_Double_Clicked(section + 1, 0); });
    // A click on a row number is reported as column 0 of grid row section + 1.
    connect(rows, &QHeaderView::sectionClicked, this,
            [this](int section) { emit Cell_Clicked(0, section + 1); });
    // Cell clicks are converted by the model's Grid_Column and Grid_Row, so receivers never see
    // model indexes.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        emit Cell_Clicked(Rule_Table_Model::Grid_Column(index), Rule_Table_Model::Grid_Row(index));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        emit Cell_Double_Clicked(Rule_Table_Model::Grid_Column(index),
                                 Rule_Table_Model::Grid_Row(index));
    });
    // An edit committed with Enter calls the key handler as if Return had reached the grid, so the
    // same Enter rule applies whether or not a cell was being edited. With no handler installed
    // nothing happens.
    connect(delegate_, &Rule_Table_Delegate::Enter_Committed, this, [this] {
        if (key_handler_)
            key_handler_(Qt::Key_Return);
    });
    // The refusal is passed on in grid coordinates, row first as Cell_Position takes it.
    connect(delegate_, &Rule_Table_Delegate::Pick_Refused, this,
            [this](const QModelIndex& index, const QString& text) {
                emit Pick_Refused(
                    {Rule_Table_Model::Grid_Row(index), Rule_Table_Model::Grid_Column(index)},
                    text);
            });

    // The view's direct child button is the corner over the row numbers. When none is found,
    // corner_title_ stays null and Set_Corner_Title and Corner_Title do nothing.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        corner_title_ = new QLabel(corner);
        corner_title_->setObjectName(QStringLiteral("Corner_Title"));
        corner_title_->setAlignment(Qt::AlignCenter);
        // Mouse events pass through the label to the button, where eventFilter swallows them.
        corner_title_->setAttribute(Qt::WA_TransparentForMouseEvents);
        corner->installEventFilter(this);
    }
}

// Layout entry 0 sizes the row-number header and entry n sizes view column n - 1. Widths {40, 120,
// 60} give a 40-pixel header, column 0 at 120 and column 1 at 60. An empty layout changes nothing.
void Rule_Table_View::Apply_Widths(const Table_Layout& layout) {
    if (layout.columns.empty())
        return;
    verticalHeader()->setFixedWidth(layout.columns.front().width);
    for (size_t column = 1; column < layout.columns.size(); ++column)
        setColumnWidth(static_cast<int>(column) - 1, layout.columns[column].width);
}

void Rule_Table_View::Set_Corner_Title(const QString& title) {
    if (corner_title_)
        corner_title_->setText(title);
}

QString Rule_Table_View::Corner_Title() const {
    return corner_title_ ? corner_title_->text() : QString();
}

bool Rule_Table_View::eventFilter(QObject* object, QEvent* event) {
    if (corner_title_ && object == corner_title_->parent()) {
        switch (event->type()) {
        case QEvent::Resize:
            // The label is stretched over the whole corner button each time the button is resized.
            corner_title_->setGeometry(static_cast<QWidget*>(object)->rect());
            break;
        // The corner is the row-number column's title cell: a click there selects nothing.
        // It stays enabled so that its title reads like the other titles.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(object, event);
}

Cell_Position Rule_Table_View::Current_Cell() const {
    const QModelIndex current = currentIndex();
    return {Rule_Table_Model::Grid_Row(current), Rule_Table_Model::Grid_Column(current)};
}

// Grid row and column are one above the model's, so {1, 1} is the model's first cell. A cell
// outside the model, or row or column 0, gives an invalid index and nothing moves. ClearAndSelect
// leaves only this cell selected, and scrollTo brings it into view.
void Rule_Table_View::Go_To(Cell_Position cell) {
    if (!model())
        return;
    const QModelIndex index = model()->index(cell.row - 1, cell.column - 1);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void Rule_Table_View::Commit_Open_Editor() {
    // Outside EditingState there is no editor to save.
    if (state() != EditingState)
        return;
    // The open editor is looked up at the current index. Its text is written with commitData
    // before closeEditor, because closing with NoHint alone does not store it.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Rule_Table_View::Discard_Open_Editor() {
    if (state() != EditingState)
        return;
    // RevertModelCache closes the editor without commitData, so its text never reaches the model.
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void Rule_Table_View::Clear_Selected_Text_Cells() {
    // Only a Rule_Table_Model can clear cells; with another model or none, nothing happens.
    auto* rules = qobject_cast<Rule_Table_Model*>(model());
    if (!rules)
        return;
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    // The selected cells, or else the current cell, go to the model in one Clear_Text_Cells call.
    rules->Clear_Text_Cells(cells);
}

std::vector<int> Rule_Table_View::Selected_Rows() const {
    std::vector<int> rows;
    if (selectionModel())
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            rows.push_back(Rule_Table_Model::Grid_Row(index));
    if (rows.empty() && currentIndex().isValid())
        rows.push_back(Rule_Table_Model::Grid_Row(currentIndex()));
    std::sort(rows.begin(), rows.end());
    // Sorting and then std::unique keeps each row once: cells in rows 4, 2 and 2 give {2, 4}.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool Rule_Table_View::Whole_Rows_Selected() const {
    if (!selectionModel() || !model() || !selectionModel()->hasSelection())
        return false;
    for (int row : Selected_Rows())
        if (!selectionModel()->isRowSelected(row - 1, QModelIndex()))
            return false;
    return true;
}

Rule_Table_View::Block Rule_Table_View::Selected_Block() const {
    QModelIndexList cells =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    // With no selection and no current cell the result is the zero Block, which callers read as no
    // block by checking first_row < 1.
    if (cells.isEmpty())
        return {};
    // The INT_MAX starts are always replaced because at least one cell is seen. Cells (3,2) and
    // (5,4) give rows 3 to 5 and columns 2 to 4.
    Block block{INT_MAX, INT_MAX, 0, 0};
    for (const QModelIndex& cell : cells) {
        block.first_row = std::min(block.first_row, Rule_Table_Model::Grid_Row(cell));
        block.last_row = std::max(block.last_row, Rule_Table_Model::Grid_Row(cell));
        block.first_column = std::min(block.first_column, Rule_Table_Model::Grid_Column(cell));
        block.last_column = std::max(block.last_column, Rule_Table_Model::Grid_Column(cell));
    }
    return block;
}

// Tab and Shift+Tab step over the cells that take no input, so a locked Length is never
// where the next typing lands.
QModelIndex Rule_Table_View::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Only Tab and Shift+Tab with a model and a current cell are handled here; arrows and the
    // other actions keep the base behaviour.
    if ((action != MoveNext && action != MovePrevious) || !model() || !currentIndex().isValid())
        return QTableView::moveCursor(action, modifiers);
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    const int cells = rows * columns;
    // Cells are numbered row by row from 0 to rows × columns - 1, and the search wraps around.
    int at = currentIndex().row() * columns + currentIndex().column();
    // At most one full lap is made, so when every other cell is locked the cursor stays where it
    // is.
    for (int step = 0; step < cells; ++step) {
        // Adding cells - 1 steps back by one without a negative remainder. With 3 rows of 4
        // columns, cell 0 moved backwards gives (0 + 11) % 12 = 11, which is row 2, column 3.
        at = (at + (action == MoveNext ? 1 : cells - 1)) % cells;
        const QModelIndex next = model()->index(at / columns, at % columns);
        if (!Takes_No_Input(next))
            return next;
    }
    return currentIndex();
}

void Rule_Table_View::keyPressEvent(QKeyEvent* event) {
    // The installed handler sees every key first; a false return lets the key go on to the rules
    // below.
    if (key_handler_ && key_handler_(event->key())) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        emit Copy_Requested();
    } else if (event->matches(QKeySequence::Paste)) {
        emit Paste_Requested();
    } else if (event->matches(QKeySequence::Undo)) {
        emit Undo_Requested();
    } else if (Is_Redo(event)) {
        emit Redo_Requested();
    } else if (state() != EditingState && Takes_No_Input(currentIndex()) && Types_Text(event)) {
        // Said out loud rather than lost, and never a jump to a cell starting with that letter.
        emit Typing_Refused(Current_Cell());
    } else if (event->key() == Qt::Key_Delete &&
               (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Only Delete without Ctrl, Alt or Shift clears; the keypad flag is ignored.
        Clear_Selected_Text_Cells();
    } else if (Is_Enter(event->key())) {
        // Left to the grid: it opens the cell, and never presses a button of the window.
        if (state() != EditingState && currentIndex().isValid())
            edit(currentIndex());
    } else {
        // Only keys not claimed above reach the base view, which accepts or ignores them itself.
        // The claimed keys are accepted below, so they go no further to the window.
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool Rule_Table_View::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The base view decides whether an editor opens. The pick list drops down only when one did
    // and the trigger was a mouse double click or a click on a selected cell, so Enter, F2 or
    // typing leave it closed.
    const bool editing = QTableView::edit(index, trigger, event);
    // A pick list opened with the mouse drops down at once, as a list to choose from.
    if (editing && (trigger == DoubleClicked || trigger == SelectedClicked))
        if (auto* combo = qobject_cast<QComboBox*>(indexWidget(index)))
            combo->showPopup();
    return editing;
}

} // namespace zr9::ui
