#include "app/ui/placeholder_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    zr9::ui::Placeholder_Window window;
    window.show();
    return application.exec();
}
