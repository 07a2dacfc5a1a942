#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel waiting(QStringLiteral("The configurator's main window comes next."));
    waiting.show();
    return application.exec();
}
