#include "common/ui/rule_table_delegate.h"

#include "common/rule_table.h"
#include "common/ui/rule_table_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace zr9::ui {

namespace {

const QColor Warning_Mark_Colour{0xE0, 0x60, 0x00};
constexpr int Warning_Mark_Size = 8;

Cell_Editor Editor_Of(const QModelIndex& index) {
    return static_cast<Cell_Editor>(index.data(Rule_Table_Model::Editor_Role).toInt());
}

bool Shows_Check_Box(const QModelIndex& index) {
    return index.data(Qt::CheckStateRole).isValid();
}

// The item of a pick list that an entry names, ignoring case and surrounding blanks.
int Find_Item(const QComboBox* combo, const QString& entry) {
    return combo->findText(entry.trimmed(), Qt::MatchFixedString);
}

// While the entry names no item, it reads in red: Enter then keeps the editor open.
void Mark_Entry(QComboBox* combo) {
    QPalette palette = combo->lineEdit()->palette();
    palette.setColor(QPalette::Text,
                     combo->currentText().isEmpty() || Find_Item(combo, combo->currentText()) >= 0
                         ? combo->palette().color(QPalette::Text)
                         : QColor(Qt::red));
    combo->lineEdit()->setPalette(palette);
}

// A cell with a warning gets a triangle in its top right corner, as spreadsheets mark a cell
// with a note: the cell stays readable, and the warning is its hint.
void Paint_Warning_Mark(QPainter* painter, const QRect& cell) {
    const int size = std::min(Warning_Mark_Size, std::min(cell.width(), cell.height()) / 2);
    const QPoint corner = cell.topRight() + QPoint(1, 0);
    const QPoint corners[] = {corner, corner - QPoint(size, 0), corner + QPoint(0, size)};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Warning_Mark_Colour);
    painter->drawPolygon(corners, 3);
    painter->restore();
}

QStyle* Style_Of(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Where the box sits in its cell: centred or at the left, as the cell's alignment says.
QRect Check_Rect(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QStyle* style = Style_Of(option);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    const auto alignment = static_cast<Qt::Alignment>(index.data(Qt::TextAlignmentRole).toInt()) &
                           Qt::AlignHorizontal_Mask;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1;
    const QRect cell = option.rect.adjusted(margin, 0, -margin, 0);
    return QStyle::alignedRect(option.direction, alignment | Qt::AlignVCenter, size, cell);
}

} // namespace

QWidget* Rule_Table_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    switch (Editor_Of(index)) {
    case Cell_Editor::Text: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    case Cell_Editor::Pick_List: {
        auto* combo = new QComboBox(parent);
        // Typing searches the list by prefix ("Str" reaches "String") and completes in place;
        // nothing is taken before Enter, Tab or a pick, and free text is never added.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(index.data(Rule_Table_Model::Picks_Role).toStringList());
        combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
        connect(combo, &QComboBox::editTextChanged, combo, [combo] { Mark_Entry(combo); });
        // A pick is an entry of its own: it goes into the cell at once, as the list's rules
        // that follow a pick (the OPC UA Length) must run right away.
        auto* self = const_cast<Rule_Table_Delegate*>(this);
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        return combo;
    }
    case Cell_Editor::Check_Box:
        break;
    }
    return nullptr;
}

void Rule_Table_Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        combo->setEditText(text);
        // Typing replaces the cell's pick, as it replaces a text.
        combo->lineEdit()->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

void Rule_Table_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Closing the list without a pick keeps what the cell held; an entry that names no
        // item is refused, and said so.
        const QString entry = combo->currentText();
        const int item = Find_Item(combo, entry);
        if (item >= 0 && combo->itemText(item) != index.data(Qt::EditRole))
            model->setData(index, combo->itemText(item), Qt::EditRole);
        else if (item < 0 && !entry.trimmed().isEmpty())
            emit const_cast<Rule_Table_Delegate*>(this)->Pick_Refused(index, entry);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != index.data(Qt::EditRole).toString())
            model->setData(index, line->text(), Qt::EditRole);
    }
}

void Rule_Table_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (Shows_Check_Box(index))
        Paint_Check_Box(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(Rule_Table_Model::Warning_Role).toString().isEmpty())
        Paint_Warning_Mark(painter, option.rect);
}

void Rule_Table_Delegate::Paint_Check_Box(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = Style_Of(option);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    QStyleOptionViewItem box = cell;
    box.rect = Check_Rect(option, index);
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

bool Rule_Table_Delegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (!Shows_Check_Box(index) || !(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !Check_Rect(option, index).contains(mouse->position().toPoint()))
            return false;
        // The press and the second click of a double click must not toggle twice.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, static_cast<int>(ticked ? Qt::Unchecked : Qt::Checked),
                          Qt::CheckStateRole);
}

bool Rule_Table_Delegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto* combo = qobject_cast<QComboBox*>(editor);
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && combo && combo->isEditable() && !combo->view()->isVisible() &&
            !combo->currentText().trimmed().isEmpty() &&
            Find_Item(combo, combo->currentText()) < 0) {
            // Not an item: the editor stays open with the entry in red, to be corrected.
            QApplication::beep();
            return true;
        }
        if (enter && !(combo && combo->view()->isVisible())) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit Enter_Committed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace zr9::ui
