// The main window's two kinds of button, painted here rather than by a style sheet so that the
// start-up stays quick: the step buttons (icon, caption, a light frame) and the icon buttons
// (an icon alone on the window's colour). Both change colour under the mouse and when pressed.
#pragma once

#include <QPushButton>

namespace zr9::ui {

class Step_Button : public QPushButton {
    Q_OBJECT
public:
    explicit Step_Button(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class Icon_Button : public QPushButton {
    Q_OBJECT
public:
    explicit Icon_Button(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zr9::ui
