#include "app/ui/click_label.h"

#include <QMouseEvent>

namespace zr9::ui {

Click_Label::Click_Label(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void Click_Label::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the label is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace zr9::ui
