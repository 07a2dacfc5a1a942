// Every caption, label and column title of the fixed layout fits its control in every shipped
// language, at the program's font; a text that is too long fails with the window, the control
// and the text. The main window and the settings window are kept as pictures in German and
// Italian.
#include "app/ui/soft_options_window.h"
#include "shipped_language_app.h"
#include "text_fit.h"
#include "update/updater/ui/updater_window.h"

#include <QTabWidget>
#include <QtTest>

namespace {

using zr9::test::Shipped_Language_App;

// Shows each window as the user opens it, each page of a page control in turn, and collects
// what does not fit.
QStringList Faults_In_Every_Window(Shipped_Language_App& program) {
    QStringList faults;
    for (QWidget* window : program.Windows()) {
        window->show();
        QCoreApplication::processEvents();
        const QList<QTabWidget*> page_controls = window->findChildren<QTabWidget*>();
        if (page_controls.isEmpty())
            faults << zr9::test::Texts_That_Do_Not_Fit(*window);
        for (QTabWidget* pages : page_controls)
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                faults << zr9::test::Texts_That_Do_Not_Fit(*window);
            }
        if (window != &program.Main())
            window->hide();
    }
    faults.removeDuplicates();
    return faults;
}

// Ethernet_Update's window in the program's language, as it opens and after a job it cannot
// use (there is no job in the workspace, so nothing is sent).
QStringList Faults_In_The_Updater_Window(Shipped_Language_App& program) {
    zr9::ui::Updater_Window window(program.workspace / "Ethernet_Update.xml", {},
                                   program.State().Texts);
    window.show();
    QCoreApplication::processEvents();
    QStringList faults = zr9::test::Texts_That_Do_Not_Fit(window);
    window.Start();
    QCoreApplication::processEvents();
    faults << zr9::test::Texts_That_Do_Not_Fit(window);
    faults.removeDuplicates();
    return faults;
}

} // namespace

class Text_Fit_Test : public QObject {
    Q_OBJECT
private slots:
    void Every_Text_Fits_In_Every_Shipped_Language_data() {
        QTest::addColumn<QString>("language");
        for (const std::string& language : zr9::test::Shipped_Languages)
            QTest::newRow(language.c_str()) << QString::fromStdString(language);
    }

    void Every_Text_Fits_In_Every_Shipped_Language() {
        QFETCH(QString, language);
        Shipped_Language_App program(language.toStdString());
        const QStringList faults =
            Faults_In_Every_Window(program) + Faults_In_The_Updater_Window(program);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        if (language == QStringLiteral("Deutsch") || language == QStringLiteral("Italiano")) {
            const QString stem = QStringLiteral(ZR9_SCREENSHOT_DIR "/") + language;
            QVERIFY(program.Main().grab().save(stem + QStringLiteral("_main_window.png")));
            QWidget* settings = program.Main().FParGen();
            settings->show();
            QCoreApplication::processEvents();
            QVERIFY(settings->grab().save(stem + QStringLiteral("_settings_window.png")));
            settings->hide();
        }
    }

    void A_Text_Too_Long_Fails_With_Its_Window_Control_And_Text() {
        Shipped_Language_App program("Deutsch");
        const QString long_caption =
            QStringLiteral("Neue Konfiguration erstellen und sofort öffnen");
        const QString long_label = QStringLiteral("Primärer DNS-Server für die Namensauflösung");
        program.State().Texts.Set_Text(15, long_caption.toStdString()); // a step button
        program.State().Texts.Set_Text(1160, long_label.toStdString()); // a settings label
        const QString long_title = QStringLiteral("Startbyte im Transportprotokoll");
        program.State().Texts.Set_Text(3319, long_title.toStdString()); // a receive grid column
        program.Main().Change_Language();

        const QStringList faults = Faults_In_Every_Window(program);
        const QString joined = faults.join(QLatin1Char('\n'));
        QVERIFY2(faults.size() == 3, qPrintable(joined));
        QVERIFY2(joined.contains(QStringLiteral("TFReceiveJ1939 / ASG, column 5: \"") + long_title),
                 qPrintable(joined));
        QVERIFY2(joined.contains(QStringLiteral("FQuilloneFirmWare / Btn_New: \"") + long_caption),
                 qPrintable(joined));
        QVERIFY2(
            joined.contains(QStringLiteral("TFParGen / L_EthConn_Pri_DNS_IP: \"") + long_label),
            qPrintable(joined));
    }
};

QTEST_MAIN(Text_Fit_Test)
#include "test_ui_text_fit.moc"
