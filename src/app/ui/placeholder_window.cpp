/*
 * A plain window titled Quillon whose only content is a vertically laid-out label that points the
 * user to zr9cfg.
 */
#include "app/ui/placeholder_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zr9::ui {

Placeholder_Window::Placeholder_Window(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quillon"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("The configurator's windows are not built yet.\n"
                       "Use zr9cfg to build and inspect configuration images."),
        this));
}

} // namespace zr9::ui
