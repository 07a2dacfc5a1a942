// Whether the texts a window shows fit the places its fixed layout gives them, measured at the
// window's own font: a caption wider than its control is cut, a control that runs past its
// parent's edge is cut by it, a label or check box whose text runs into a field or another
// caption beside it hides under it, tab titles wider than their page control are cut, and grid
// column titles wider than their columns end in "...". Each text
// that does not fit is one line naming the window, the control and the text.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QWidget>

namespace zr9::test {

namespace fit {

inline QString Plain(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The width the text needs inside its control, 0 for a control that shows no caption of its own.
inline int Needed_Width(QWidget* widget, QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = Plain(label->text());
        if (text.trimmed().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            return 0;
        // A label shows its lines one under the other: the longest must fit.
        int width = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = qMax(width, label->fontMetrics().horizontalAdvance(line));
        return width + 2 * label->margin() + 2 * label->frameWidth();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            return 0;
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            return button->sizeHint().width();
        // A push button: the text, its icon and the frame's margins on both sides.
        int width = button->fontMetrics().horizontalAdvance(text);
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return width + margin + 2 * frame;
    }
    return 0;
}

// A control a caption must not run into: a field, a list, a button, another caption.
inline bool Is_Control(QWidget* widget) {
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QAbstractItemView*>(widget))
        return true;
    if (auto* label = qobject_cast<QLabel*>(widget))
        return !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
    return false;
}

inline QString Name_Of(QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The header draws a title between two margins of the style's header margin.
inline QStringList Column_Titles_That_Do_Not_Fit(const QString& window_name, QTableView& grid) {
    QStringList faults;
    QHeaderView* header = grid.horizontalHeader();
    const QAbstractItemModel* model = grid.model();
    if (!model || header->isHidden())
        return faults;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        int needed = 0;
        for (const QString& line : title.split(QLatin1Char('\n')))
            needed = qMax(needed, header->fontMetrics().horizontalAdvance(line));
        needed += 2 * margin;
        if (!title.trimmed().isEmpty() && needed > header->sectionSize(column))
            faults << QStringLiteral("%1 / %2, column %3: \"%4\" needs %5 px, the column is %6 px "
                                     "wide")
                          .arg(window_name, Name_Of(&grid))
                          .arg(column + 1)
                          .arg(title)
                          .arg(needed)
                          .arg(header->sectionSize(column));
    }
    return faults;
}

} // namespace fit

inline QStringList Texts_That_Do_Not_Fit(QWidget& window) {
    QStringList faults;
    const QString window_name = fit::Name_Of(&window);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->width() <= 0)
            continue;
        // A tab page's title: the tabs share the width of their page control.
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            // The bar's size hint holds every title whole, without eliding it.
            const int width = tabs->tabBar()->sizeHint().width();
            if (width > tabs->width())
                faults << QStringLiteral("%1 / %2: the tab titles need %3 px, the page control "
                                         "is %4 px wide")
                              .arg(window_name, fit::Name_Of(tabs))
                              .arg(width)
                              .arg(tabs->width());
            continue;
        }
        // A grid's column titles at the widths the window gives its columns: a title wider
        // than its column ends in "..." until the user widens the column.
        if (auto* grid = qobject_cast<QTableView*>(widget)) {
            faults << fit::Column_Titles_That_Do_Not_Fit(window_name, *grid);
            continue;
        }
        QString text;
        const int needed = fit::Needed_Width(widget, text);
        if (needed == 0)
            continue;
        const QString where =
            QStringLiteral("%1 / %2: \"%3\"").arg(window_name, fit::Name_Of(widget), text);
        if (needed > widget->width()) {
            faults << QStringLiteral("%1 needs %2 px, the control is %3 px wide")
                          .arg(where)
                          .arg(needed)
                          .arg(widget->width());
            continue;
        }
        QWidget* parent = widget->parentWidget();
        if (!parent)
            continue;
        // Where the text lies: left-aligned from the control's left edge, unless the control
        // centres or right-aligns it.
        QRect text_rect(widget->geometry().topLeft(), QSize(needed, widget->height()));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->alignment() & Qt::AlignRight)
                text_rect.moveRight(widget->geometry().right());
            else if (label->alignment() & Qt::AlignHCenter)
                text_rect.moveCenter(widget->geometry().center());
        }
        if (text_rect.right() > parent->contentsRect().right()) {
            faults << QStringLiteral("%1 runs past the edge of %2 (to %3 px of %4)")
                          .arg(where, fit::Name_Of(parent))
                          .arg(text_rect.right() + 1)
                          .arg(parent->contentsRect().right() + 1);
            continue;
        }
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QCheckBox*>(widget) &&
            !qobject_cast<QRadioButton*>(widget))
            continue;
        for (QObject* object : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(object);
            if (!sibling || sibling == widget || !sibling->isVisibleTo(&window) ||
                !fit::Is_Control(sibling))
                continue;
            // A control beside the text, on the same line: the text runs into it from the left.
            const QRect other = sibling->geometry();
            const int shared_height =
                qMin(text_rect.bottom(), other.bottom()) - qMax(text_rect.top(), other.top()) + 1;
            if (text_rect.intersects(other) && other.left() > text_rect.left() &&
                shared_height * 2 >= qMin(text_rect.height(), other.height())) {
                faults << QStringLiteral("%1 runs under %2").arg(where, fit::Name_Of(sibling));
                break;
            }
        }
    }
    return faults;
}

} // namespace zr9::test
