// A label that reports a click, for the maker's address and logo: hand cursor, no other
// behaviour of its own.
#pragma once

#include <QLabel>

namespace zr9::ui {

class Click_Label : public QLabel {
    Q_OBJECT
public:
    explicit Click_Label(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace zr9::ui
