/*
 * Paints the two kinds of main window button by hand: a rounded frame with icon and caption for
 * the step buttons, and a centred icon with a background only under the mouse or when pressed for
 * the icon buttons. Prepare gives both kinds hover repaints, a hand cursor and focus by Tab only.
 * Shows_Focus decides for both when the dotted focus frame appears.
 */
#include "app/ui/band_buttons.h"

#include <QPainter>

namespace zr9::ui {

namespace {

void Prepare(QPushButton* button) {
    button->setAttribute(Qt::WA_Hover); // repaint on entering and leaving
    button->setCursor(Qt::PointingHandCursor);
    // Tab only, so a mouse click does not take focus and so does not draw the focus frame.
    button->setFocusPolicy(Qt::TabFocus);
}

// The focus frame only once the keyboard has moved the focus, as native buttons do.
bool Shows_Focus(const QWidget* button) {
    // The window carries WA_KeyboardFocusChange only after focus has moved by keyboard, so a
    // button focused at start-up shows no frame.
    return button->hasFocus() && button->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace

Step_Button::Step_Button(QWidget* parent) : QPushButton(parent) {
    Prepare(this);
}

void Step_Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    const bool hover = underMouse();
    const QColor fill = down    ? QColor(0xDC, 0xE8, 0xF0)
                        : hover ? QColor(0xEE, 0xF4, 0xF8)
                                : Qt::white;
    const QColor edge = down    ? QColor(0x5F, 0x8A, 0xA6)
                        : hover ? QColor(0x7F, 0xA3, 0xBA)
                                : QColor(0xC9, 0xC5, 0xB2);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    // Moving the edges in by half a pixel puts the 1-pixel pen on pixel centres, so the frame is
    // drawn sharp and not cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    const QSize icon_size = iconSize();
    const int icon_left = 8;
    // A 24-pixel icon on a 36-pixel button sits at x 8 and y (36 - 24) / 2 = 6.
    const QRect icon_place(QPoint(icon_left, (height() - icon_size.height()) / 2), icon_size);
    icon().paint(&p, icon_place);
    // The caption starts 8 pixels past the icon's right edge: with the icon at 8..31, the text
    // begins at 39 and stops 4 pixels before the right edge.
    const QRect text_place = rect().adjusted(icon_place.right() + 8, 0, -4, 0);
    p.setPen(isEnabled() ? QColor(0x30, 0x30, 0x30) : QColor(0xA0, 0xA0, 0xA0));
    p.drawText(text_place, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    if (Shows_Focus(this)) {
        p.setPen(QPen(QColor(0x7F, 0xA3, 0xBA), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
    }
}

Icon_Button::Icon_Button(QWidget* parent) : QPushButton(parent) {
    Prepare(this);
}

void Icon_Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the normal state nothing is filled, so the window's own colour shows behind the icon.
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? QColor(0xDD, 0xD8, 0xC2) : QColor(0xEC, 0xE8, 0xD8));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QSize icon_size = iconSize();
    icon().paint(
        &p, QRect(QPoint((width() - icon_size.width()) / 2, (height() - icon_size.height()) / 2),
                  icon_size));
    if (Shows_Focus(this)) {
        p.setPen(QPen(QColor(0x9A, 0x94, 0x7C), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
}

} // namespace zr9::ui
