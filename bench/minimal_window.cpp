// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the main window's size, ended the same way Quillon is ended when it is timed: once the
// window has been painted.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!shown_) {
            shown_ = true;
            QMetaObject::invokeMethod(
                this, [] { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); },
                Qt::QueuedConnection);
        }
    }

private:
    bool shown_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Window window;
    window.setFixedSize(694, 484);
    window.show();
    return application.exec();
}
