/*
 * Shows a Data_Array_Picture in a dialog. Data_Areas_View paints the picture at a fixed size
 * inside a scroll area and answers tooltip events with the descriptions of the blocks under the
 * mouse. TFData_Areas builds the layout and sets the localised texts. Show_Lists draws the lint
 * tables into a new picture and sizes the dialog to it. Until Show_Lists runs, the view holds a
 * default-constructed picture.
 */
#include "report/ui/data_areas_window.h"

#include "common/ui/look.h"
#include "common/ui/qt_text.h"
#include "report/report_texts.h"
#include "report/ui/picture_painter.h"
#include "state/program_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace zr9::ui {

Data_Areas_View::Data_Areas_View(const Text_Lookup& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName(QStringLiteral("Data_Areas_View"));
    setMouseTracking(true);
}

void Data_Areas_View::Set_Picture(Data_Array_Picture picture) {
    picture_ = std::move(picture);
    // The fixed size makes the scroll area scroll rather than shrink the view, and it keeps the
    // points given to Hover_Text in picture coordinates.
    setFixedSize(picture_.width, picture_.height);
    update();
}

QSize Data_Areas_View::sizeHint() const {
    return {picture_.width, picture_.height};
}

QString Data_Areas_View::Hover_Text(QPoint at) const {
    QStringList lines;
    // Where blocks share bytes there are several; each gives one line. No block gives an empty
    // string, which hides the hint.
    for (const Picture_Block* block : picture_.Blocks_At(at.x(), at.y()))
        lines << Q(Describe_Block(*block, texts_));
    return lines.join(QLatin1Char('\n'));
}

void Data_Areas_View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint_Picture(painter, picture_);
}

bool Data_Areas_View::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = Hover_Text(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Returning true marks the tooltip event as handled, so the base class does not show a
        // tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

TFData_Areas::TFData_Areas(Program_State& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFData_Areas"));
    setFont(Program_Font());
    auto* layout = new QVBoxLayout(this);
    scroll_ = new QScrollArea(this);
    view_ = new Data_Areas_View(state_.Texts, scroll_);
    scroll_->setWidget(view_);
    // Not resizable: the view keeps the picture's size, and the scroll bars appear when the dialog
    // is smaller than the picture.
    scroll_->setWidgetResizable(false);
    layout->addWidget(scroll_, 1);
    auto* band = new QHBoxLayout;
    band->addStretch(1);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("Btn_Close"));
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    band->addWidget(close_);
    layout->addLayout(band);
    // Called here so the caption and the button have text before any language change.
    Set_Lang();
}

void TFData_Areas::Set_Lang() {
    setWindowTitle(Q(state_.Texts.Get_Text(report_text::Picture_Caption)));
    close_->setText(Q(state_.Texts.Get_Text(report_text::Close_Button)));
}

void TFData_Areas::Show_Lists(const Lint_Tables& tables) {
    // The tables are only read while drawing: the picture keeps what it needs, in the language
    // in use.
    view_->Set_Picture(Draw_Data_Arrays(tables, state_.Texts));
    // Fits the screen, with room for the frame, the scroll bars and the button.
    QSize size = view_->size() + QSize(48, 72);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

} // namespace zr9::ui
