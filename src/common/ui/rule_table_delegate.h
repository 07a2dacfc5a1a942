// Edits and paints the cells of a rule-table grid by the kind of editor their column has:
// a line edit for text, a list to choose from for a pick list (typing searches it by prefix
// and only its items are taken), and a check box drawn in the cell (centred where the column
// says so) that toggles in place without an editor. A cell with a warning carries a coloured
// corner.
#pragma once

#include <QStyledItemDelegate>

namespace zr9::ui {

class Rule_Table_Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // Enter ended an edit; the entry is already in the model and the editor closed.
    void Enter_Committed();
    // A pick-list entry that is not one of the column's items was not taken.
    void Pick_Refused(const QModelIndex& index, const QString& text);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Paint_Check_Box(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;
};

} // namespace zr9::ui
