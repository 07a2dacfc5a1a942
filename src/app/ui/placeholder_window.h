// Shown by Quillon until the main window exists.
#pragma once

#include <QWidget>

namespace zr9::ui {

class Placeholder_Window : public QWidget {
    Q_OBJECT
public:
    explicit Placeholder_Window(QWidget* parent = nullptr);
};

} // namespace zr9::ui
