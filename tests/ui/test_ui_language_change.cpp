// A language change reaches every window: after it, no caption, hint, tab, list item or
// column title that a window would show still reads as its English default. With each shipped
// language, neither do the messages the windows show nor the buttons of the message boxes.
#include "app/ui/main_window.h"
#include "app/ui/new_project_dialog.h"
#include "app/ui/open_conf_dialog.h"
#include "app/ui/quillon_app.h"
#include "app/ui/soft_options_window.h"
#include "common/atomic_file.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "common/utf8_path.h"
#include "j1939/ui/receive_window.h"
#include "j1939/ui/transmit_window.h"
#include "opcua/ui/opcua_window.h"
#include "recording_messages.h"
#include "settings/ui/par_gen_window.h"
#include "shipped_language_app.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/ui/boot_window.h"
#include "update/updater/ui/updater_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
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

// The texts a language file sets, in the words it gives them: a shown text that is an English
// default but none of these is English left behind, while a text the file keeps as in English
// ("OK", "PGN") is the language's own.
QSet<QString> Texts_Of_The_File(const std::filesystem::path& file) {
    const zr9::Result<std::string> bytes = zr9::Read_Whole_File(file);
    if (!bytes)
        qFatal("%s", bytes.error().Describe().c_str());
    zr9::Text_Table table;
    QSet<QString> texts;
    for (int n : table.Apply_Lng_Text(*bytes).set_entries)
        texts.insert(zr9::ui::Q(table.Get_Text(n)).trimmed());
    return texts;
}

// The English defaults that a message in another language must not hold: those of four
// characters or more that are not also texts of the language.
QStringList English_Inside_Messages(const QSet<QString>& in_use) {
    QStringList english;
    for (int n = 0; n < zr9::Text_Count; ++n) {
        const QString text = zr9::ui::Q(zr9::Default_Text(n)).trimmed();
        if (zr9::Has_Default_Text(n) && text.size() >= 4 && !in_use.contains(text))
            english << text;
    }
    return english;
}

void Click(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!button)
        qFatal("no button %s", name);
    button->click();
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
        // Ethernet_Update's window, with the configurator's texts, after a job it cannot use.
        zr9::ui::Updater_Window updater(workspace / "Ethernet_Update.xml", {}, state.Texts);
        updater.show();
        updater.Start();
        // The about dialog shows fixed texts of its own, none from the table.
        QWidget* windows[] = {&updater,
                              &main,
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

    void A_Shipped_Language_Leaves_No_English_Behind_data() {
        QTest::addColumn<QString>("language");
        for (const std::string& language : zr9::test::Shipped_Languages)
            if (language != "English")
                QTest::newRow(language.c_str()) << QString::fromStdString(language);
    }

    void A_Shipped_Language_Leaves_No_English_Behind() {
        QFETCH(QString, language);
        zr9::test::Shipped_Language_App program("English");
        zr9::Program_State& state = program.State();
        state.Current_Language = language.toStdString();
        zr9::Load_Language(state.Texts, state.Language_Dir, state.Current_Language);
        QCOMPARE(QString::fromStdString(state.Current_Language), language);
        program.Main().Change_Language();

        const QSet<QString> english = English_Defaults();
        const QSet<QString> in_use = Texts_Of_The_File(
            state.Language_Dir / zr9::Path_From_Utf8(state.Current_Language + ".lng"));
        QStringList untranslated;
        // Ethernet_Update's window, with the configurator's texts, after a job it cannot use.
        zr9::ui::Updater_Window updater(program.workspace / "Ethernet_Update.xml", {}, state.Texts);
        updater.show();
        updater.Start();
        std::vector<QWidget*> windows = program.Windows();
        windows.push_back(&updater);
        for (QWidget* window : windows)
            for (const QString& entry : Shown_Texts(*window)) {
                const QString text = entry.section(QStringLiteral(": "), 1).trimmed();
                if (english.contains(text) && !in_use.contains(text))
                    untranslated << entry;
            }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));

        // The messages: files that cannot be read, a paste with nothing copied, a step 6
        // that cannot build, an address that is not one.
        const std::filesystem::path project = program.workspace / "PROJECTS" / "Demo_Truck";
        program.workspace.Write("PROJECTS/Demo_Truck/ParGen.xml", "<Par_Gen>");
        program.workspace.Write("PROJECTS/Demo_Truck/OPC_UA_Server.xml", "<OPC_UA_Server>");
        std::filesystem::remove(project / "J1939_Rec_Frames.xml");
        std::filesystem::create_directory(project / "J1939_Rec_Frames.xml");
        program.messages.Clear();
        auto& main = program.Main();
        main.FParGen()->show();
        main.FParGen()->hide();
        main.FOPC_UA_Server_Access()->show();
        // Saving over the unreadable file is asked first; the answer keeps the file.
        program.messages.Answer(zr9::ui::Message_Answer::No);
        Click(main.FOPC_UA_Server_Access(), "Btn_OK");
        main.FOPC_UA_Server_Access()->hide();
        main.FReceiveJ1939()->show();
        Click(main.FReceiveJ1939(), "Btn_PasteRow");
        main.FReceiveJ1939()->hide();
        Click(&main, "Btn_CreateBin");
        main.FBoot()->show();
        main.FBoot()->findChild<QLineEdit*>(QStringLiteral("E_IP1"))->setText(QStringLiteral("x"));
        Click(main.FBoot(), "Btn_Update");
        main.FBoot()->hide();
        QVERIFY2(program.messages.shown.size() >= 6,
                 qPrintable(QString::number(program.messages.shown.size())));

        const QStringList english_words = English_Inside_Messages(in_use);
        QStringList english_messages;
        // A file is named as the workspace shows it, never by the whole path.
        const QString workspace_path = zr9::ui::Q_Path(program.workspace.path());
        for (const zr9::test::Shown_Message& message : program.messages.shown)
            QVERIFY2(!message.text.contains(workspace_path), qPrintable(message.text));
        for (const zr9::test::Shown_Message& message : program.messages.shown)
            for (const QString& text : english_words)
                // Whole words only: "Date" is English, "Datei" is not.
                if (message.text.contains(QRegularExpression(
                        QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text) +
                            QStringLiteral("(?!\\w)"),
                        QRegularExpression::UseUnicodePropertiesOption)))
                    english_messages << QStringLiteral("\"%1\" in: %2").arg(text, message.text);
        QVERIFY2(english_messages.isEmpty(),
                 qPrintable(english_messages.join(QStringLiteral("\n\n"))));

        // The file chooser of the CSV import and export, which Qt draws: Qt's own catalogue
        // of the language, and Qt's English again after a change back.
        const auto chooser_labels = [] {
            QFileDialog chooser;
            chooser.setOption(QFileDialog::DontUseNativeDialog);
            return QStringList{chooser.labelText(QFileDialog::LookIn),
                               chooser.labelText(QFileDialog::FileName),
                               chooser.labelText(QFileDialog::FileType)};
        };
        const QStringList english_labels{QStringLiteral("Look in:"), QStringLiteral("File &name:"),
                                         QStringLiteral("Files of type:")};
        const QStringList labels = chooser_labels();
        for (const QString& label : labels)
            QVERIFY2(!english_labels.contains(label), qPrintable(label));

        // The buttons of the message boxes.
        for (zr9::ui::Message_Kind kind :
             {zr9::ui::Message_Kind::Error, zr9::ui::Message_Kind::Question}) {
            const auto box = zr9::ui::Make_Message_Box(&main, kind, QStringLiteral("?"));
            for (QAbstractButton* button : box->buttons()) {
                const QString caption = button->text().trimmed();
                QVERIFY2(in_use.contains(caption), qPrintable(caption));
            }
        }

        state.Current_Language = "English";
        zr9::Load_Language(state.Texts, state.Language_Dir, state.Current_Language);
        program.Main().Change_Language();
        QCOMPARE(chooser_labels(), english_labels);
    }
};

QTEST_MAIN(Language_Change_Test)
#include "test_ui_language_change.moc"
