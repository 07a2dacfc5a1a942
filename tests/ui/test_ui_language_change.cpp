// A language change reaches every window: after it, no caption, hint, tab, list item or
// column title that a window would show still reads as its English default.
#include "app/ui/main_window.h"
#include "app/ui/new_project_dialog.h"
#include "app/ui/open_conf_dialog.h"
#include "app/ui/quillon_app.h"
#include "app/ui/soft_options_window.h"
#include "common/ui/qt_text.h"
#include "j1939/ui/receive_window.h"
#include "j1939/ui/transmit_window.h"
#include "opcua/ui/opcua_window.h"
#include "recording_messages.h"
#include "settings/ui/par_gen_window.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/ui/boot_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Every text of the table that has an English default, shown as "[n]" in the test language.
std::string Test_Language() {
    std::string lines;
    for (int n = 0; n < zr9::Text_Count; ++n)
        if (zr9::Default_Text(n) != " ")
            lines += "STR" + std::to_string(n) + " = [" + std::to_string(n) + "]\n";
    return lines;
}

QSet<QString> English_Defaults() {
    QSet<QString> defaults;
    for (int n = 0; n < zr9::Text_Count; ++n)
        if (zr9::Default_Text(n) != " ")
            defaults.insert(zr9::ui::Q(zr9::Default_Text(n)).trimmed());
    return defaults;
}

// The texts a window shows: its title, and the captions, hints, tabs, list items and column
// titles of the controls that are not hidden.
QStringList Shown_Texts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window))
            continue;
        const QString where = window.objectName() + "/" + widget->objectName() + ": ";
        texts << where + widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << where + label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << where + button->text();
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << where + tabs->tabText(i);
        if (auto* list = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << where + list->itemText(i);
        if (auto* grid = qobject_cast<QTableView*>(widget))
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                    texts << where +
                                 grid->model()->headerData(column, Qt::Horizontal, role).toString();
    }
    return texts;
}

} // namespace

class Language_Change_Test : public QObject {
    Q_OBJECT
private slots:
    void Every_Window_Follows_The_New_Language() {
        zr9::test::Temp_Folder workspace;
        workspace.Write("LANGUAGE/Test.lng", Test_Language());
        zr9::test::Recording_Messages messages;
        zr9::ui::Main_Window_Options options;
        options.check_version = [] { return false; };
        options.show_modal = [](QDialog&) { return int(QDialog::Rejected); };
        zr9::ui::Quillon_App app(workspace.path(), options);
        app.Show();
        QVERIFY(QTest::qWaitFor([&] { return app.Main_Window().FTransmitJ1939() != nullptr; }));

        zr9::Program_State& state = app.State();
        state.Current_Language = "Test";
        zr9::Load_Language(state.Texts, state.Language_Dir, state.Current_Language);
        QCOMPARE(state.Current_Language, std::string("Test"));
        app.Main_Window().Change_Language();

        auto& main = app.Main_Window();
        // The about dialog shows fixed texts of its own, none from the table.
        QWidget* windows[] = {&main,
                              main.FNew_Project(),
                              main.FOpenConf(),
                              main.FSoftOptions(),
                              main.FBoot(),
                              main.FParGen(),
                              main.FOPC_UA_Server_Access(),
                              main.FReceiveJ1939(),
                              main.FTransmitJ1939()};
        const QSet<QString> english = English_Defaults();
        QStringList untranslated;
        int translated = 0;
        for (QWidget* window : windows) {
            QVERIFY(window);
            for (const QString& entry : Shown_Texts(*window)) {
                const QString text = entry.section(QStringLiteral(": "), 1).trimmed();
                if (english.contains(text))
                    untranslated << entry;
                if (text.contains(QLatin1Char('[')))
                    ++translated;
            }
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
        QVERIFY2(translated > 150, qPrintable(QString::number(translated)));
    }
};

QTEST_MAIN(Language_Change_Test)
#include "test_ui_language_change.moc"
