// Step 1: the new and open configuration dialogs, driven through the main window as the user
// would, with the dialogs shown instead of run modally.
#include "app/configurations.h"
#include "app/ui/new_project_dialog.h"
#include "app/ui/open_conf_dialog.h"
#include "app/ui/quillon_app.h"
#include "recording_messages.h"
#include "temp_folder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

const QString None_Active = QStringLiteral("None Configuration Opened ");
const QString Use_Step_1 = QStringLiteral("Use Step1 to open or create new configuration");
const QString Opened = QStringLiteral("Opened Configuration of the Converter : ");

struct Harness {
    zr9::test::Temp_Folder workspace;
    zr9::test::Recording_Messages messages;
    // What the user does in the dialog once it is shown; returns how the dialog ended.
    std::function<void(QDialog&)> user;
    std::unique_ptr<zr9::ui::Quillon_App> app;

    // Each test builds its own Harness, so every test starts on a fresh temporary workspace and a
    // fresh message recorder. The app is declared last, so it is destroyed before the folder and
    // the recorder.
    Harness() {
        zr9::ui::Main_Window_Options options;
        options.check_version = [] { return false; };
        options.open_address = [](const QString&) {};
        // show_modal replaces the modal run. It shows the dialog, lets the test's script act on
        // it, and then returns the dialog's result. The lambda holds this, so the Harness must
        // stay where it was built.
        options.show_modal = [this](QDialog& dialog) {
            dialog.show();
            // An empty script still works: the dialog is only shown and then rejected below.
            if (user)
                user(dialog);
            // A dialog the script leaves open is rejected here rather than left waiting. It then
            // ends as Rejected, as if cancelled.
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        };
        app = std::make_unique<zr9::ui::Quillon_App>(workspace.path(), options);
        // Must run before any test reaches FNew_Project, FOpenConf or the banner labels through
        // the main window.
        app->Main_Window().Create_Windows();
    }

    zr9::Program_State& State() { return app->State(); }
    zr9::ui::TFQuilloneFirmWare& Main() { return app->Main_Window(); }
    // The name must match a QLabel of the main window. The result of findChild is used without a
    // check.
    QString Label(const char* name) {
        return Main().findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // The two lines of the configuration banner, first line then second.
    QStringList Labels() { return {Label("L_Name_Conf"), Label("L_Name_Conf_L2")}; }
};

// A missing control stops the whole run through qFatal rather than letting a null pointer reach
// the caller.
template <typename T> T* Child(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// The image goes into ZR9_SCREENSHOT_DIR as name.png. Inside this void function, QVERIFY returns
// early and marks the test failed when the save fails.
void Save_Screenshot(QWidget& window, const char* name) {
    QVERIFY(window.grab().save(QStringLiteral(ZR9_SCREENSHOT_DIR "/%1.png").arg(name)));
}

// Returns the row texts of ListBox1 in the order the list shows them.
QStringList Listed(QDialog& dialog) {
    QStringList names;
    auto* list = Child<QListWidget>(dialog, "ListBox1");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace

class Project_Dialogs_Test : public QObject {
    Q_OBJECT
private slots:
    // The dialog is inspected without being shown, so only its fixed size and texts are checked
    // here.
    void The_New_Dialog_Has_Its_Texts_And_Size() {
        Harness h;
        zr9::ui::TFNew_Project& dialog = *h.Main().FNew_Project();
        QCOMPARE(dialog.size(), QSize(331, 162));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create New Configuration"));
        QCOMPARE(Child<QLabel>(dialog, "L_SW_Code")->text(), QStringLiteral("SWZR9"));
        QCOMPARE(Child<QLabel>(dialog, "L_SW_Desc")->text(),
                 QStringLiteral("Create New Configuration"));
        QCOMPARE(Child<QLabel>(dialog, "Label1")->text(),
                 QStringLiteral("Name of the new Configuration"));
        QCOMPARE(Child<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>(dialog, "Btn_OK")->toolTip(),
                 QStringLiteral("Confirm the Name of new Configuration"));
        QCOMPARE(Child<QPushButton>(dialog, "Btn_Cancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(Child<QPushButton>(dialog, "Btn_Cancel")->toolTip(),
                 QStringLiteral("Cancel the New Configuration"));
        QCOMPARE(Child<QLineEdit>(dialog, "E_New_Proj")->toolTip(),
                 QStringLiteral("Insert here the name of new configuration"));
    }

    void A_New_Configuration_Line_1_Becomes_Active() {
        Harness h;
        QStringList typed;
        // The script is only stored at this point. It runs inside Create_New_Project below, after
        // the Existing folder has been made.
        h.user = [&](QDialog& dialog) {
            auto* name = Child<QLineEdit>(dialog, "E_New_Proj");
            QVERIFY(name->text().isEmpty()); // emptied at every showing
            // Each refusal leaves the dialog open with the name; Enter works as OK.
            const struct {
                const char* name;
                const char* message;
            } refusals[] = {
                {"", "Error! Name Project is not valid"},
                {"Existing", "Error! Name project is not valid because directory already exists"},
                {"a:b", "Error! Name project is not valid"},
            };
            // Each refusal clears the recorder and submits a name with Return. It then expects
            // exactly one Error with that text, the dialog still visible, and the typed name still
            // in the field.
            for (const auto& refusal : refusals) {
                h.messages.Clear();
                name->setText(QString::fromLatin1(refusal.name));
                QTest::keyClick(name, Qt::Key_Return);
                QCOMPARE(h.messages.shown.size(), size_t{1});
                QVERIFY(h.messages.shown[0].kind == zr9::ui::Message_Kind::Error);
                QCOMPARE(h.messages.Last(), QString::fromLatin1(refusal.message));
                QVERIFY(dialog.isVisible());
                QCOMPARE(name->text(), QString::fromLatin1(refusal.name));
            }
            // The earlier refusals are cleared so that the check after the dialog sees only what
            // OK with a valid name produced.
            h.messages.Clear();
            name->setText(QStringLiteral("Line 1"));
            Save_Screenshot(dialog, "new_project_dialog");
            Child<QPushButton>(dialog, "Btn_OK")->click();
            // A valid name closes the dialog itself, so show_modal does not reject it and the
            // result comes from OK.
            QVERIFY(!dialog.isVisible());
        };
        // Must come before Create_New_Project, because the second refusal needs a folder of that
        // name to exist.
        fs::create_directory(h.workspace / "PROJECTS" / "Existing");
        h.Main().Create_New_Project();

        QVERIFY(h.messages.shown.empty());
        // The new configuration gets its folder under PROJECTS with a bin subfolder. The state
        // then points at that folder and at ParGen.xml inside it.
        QVERIFY(fs::is_directory(h.workspace / "PROJECTS" / "Line 1" / "bin"));
        QCOMPARE(h.State().Active_Conf_Name, std::string("Line 1"));
        QCOMPARE(h.State().Project_Dir, h.workspace / "PROJECTS" / "Line 1");
        QCOMPARE(h.State().ParGen_File, h.workspace / "PROJECTS" / "Line 1" / "ParGen.xml");
        QCOMPARE(h.Labels(), (QStringList{Opened, QStringLiteral("Line 1")}));
        // No file is written into the new folder, and the settings wait for the close.
        QVERIFY(fs::is_empty(h.workspace / "PROJECTS" / "Line 1" / "bin"));
        QVERIFY(!fs::exists(h.workspace / "Quillon.xml"));

        // Opened again: listed beside the other folder and offered first as the active one.
        h.user = [&](QDialog& dialog) {
            QCOMPARE(Listed(dialog), (QStringList{"Existing", "Line 1"}));
            QCOMPARE(Child<QListWidget>(dialog, "ListBox1")->currentRow(), 1);
            Child<QPushButton>(dialog, "Btn_OK")->click();
        };
        h.Main().Open_Project();
        QCOMPARE(h.State().Project_Dir, h.workspace / "PROJECTS" / "Line 1");
    }

    void Cancel_And_The_Close_Box_Change_Nothing() {
        Harness h;
        // Kept is made active directly through the configuration functions; the check requires a
        // false return. Set_Lang then fills the banner before it is recorded as the reference.
        QVERIFY(!zr9::Create_Configuration(h.State(), "Kept"));
        h.Main().Set_Lang();
        const QStringList labels = h.Labels();
        const fs::path kept = h.State().Project_Dir;
        fs::create_directory(h.workspace / "PROJECTS" / "Other");

        // Each way out is tried on both dialogs in turn, the new one and then the open one.
        for (const char* way_out : {"Btn_Cancel", "close box"}) {
            // One script serves both dialogs. Each control is looked up with findChild and skipped
            // when absent, so the name is typed only in the new dialog and the last row, Other, is
            // picked only in the open dialog.
            h.user = [way_out](QDialog& dialog) {
                if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("E_New_Proj")))
                    name->setText(QStringLiteral("Dropped"));
                if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBox1")))
                    list->setCurrentRow(list->count() - 1);
                // The QByteArray comparison compares the text, not the pointer, of way_out.
                if (QByteArray(way_out) == "Btn_Cancel")
                    Child<QPushButton>(dialog, "Btn_Cancel")->click();
                else
                    dialog.close();
            };
            h.Main().Create_New_Project();
            h.Main().Open_Project();
            // Neither leaving creates the typed folder nor moves the active configuration, its
            // files or the banner away from Kept.
            QVERIFY(!fs::exists(h.workspace / "PROJECTS" / "Dropped"));
            QCOMPARE(h.State().Project_Dir, kept);
            QCOMPARE(h.State().Active_Conf_Name, std::string("Kept"));
            QCOMPARE(h.State().ParGen_File, kept / "ParGen.xml");
            QCOMPARE(h.Labels(), labels);
        }
    }

    void The_Open_Dialog_Lists_Folders_And_Preselects_The_Active_One() {
        Harness h;
        // The list later shows only the three plain folders, so the dot folder and the text file
        // below are not offered.
        for (const char* folder : {"Zeta", "LINE1", "alpha", ".hidden"})
            fs::create_directory(h.workspace / "PROJECTS" / folder);
        h.workspace.Write("PROJECTS/notes.txt", "not a configuration");
        // The active name differs in case from the folder LINE1, which the dialog must still
        // preselect.
        zr9::Open_Configuration(h.State(), "line1"); // case differs from the folder

        // Size and texts are checked on the dialog object before it is shown.
        zr9::ui::TFOpenConf& dialog = *h.Main().FOpenConf();
        QCOMPARE(dialog.size(), QSize(377, 351));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Configuration"));
        QCOMPARE(Child<QLabel>(dialog, "L_SW_Desc")->text(),
                 QStringLiteral("Open an Existing Configuration"));
        QCOMPARE(Child<QLabel>(dialog, "Label1")->text(),
                 QStringLiteral("List of Avaliable Configurations"));
        QCOMPARE(Child<QPushButton>(dialog, "Btn_OK")->toolTip(),
                 QStringLiteral("Open the Selected Configuration"));
        QCOMPARE(Child<QPushButton>(dialog, "Btn_Cancel")->toolTip(),
                 QStringLiteral("Cancel open of Configuration"));
        QCOMPARE(Child<QListWidget>(dialog, "ListBox1")->toolTip(),
                 QStringLiteral("Select from this list the configuration to open"));

        // The parameter is ignored: the script uses the FOpenConf reference taken above, so
        // show_modal must receive that same object.
        h.user = [&](QDialog&) {
            // The order alpha, LINE1, Zeta ignores case. LINE1 is preselected despite the case
            // difference, and Name_Conf takes the folder's own spelling.
            QCOMPARE(Listed(dialog), (QStringList{"alpha", "LINE1", "Zeta"}));
            auto* list = Child<QListWidget>(dialog, "ListBox1");
            QCOMPARE(list->currentRow(), 1);
            QCOMPARE(dialog.Name_Conf, std::string("LINE1"));
            Save_Screenshot(dialog, "open_conf_dialog");
            // A click on row 2 moves Name_Conf to Zeta before OK is pressed.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(2)).center());
            QCOMPARE(dialog.Name_Conf, std::string("Zeta"));
            Child<QPushButton>(dialog, "Btn_OK")->click();
        };
        h.Main().Open_Project();
        // After OK the project folder and the J1939 transmit file both follow the chosen folder.
        QCOMPARE(h.State().Project_Dir, h.workspace / "PROJECTS" / "Zeta");
        QCOMPARE(h.State().J1939_Send_Frames_File,
                 h.workspace / "PROJECTS" / "Zeta" / "J1939_Send_Frames.xml");
        QCOMPARE(h.Labels(), (QStringList{Opened, QStringLiteral("Zeta")}));

        // With none active the first folder is offered.
        zr9::Open_Configuration(h.State(), "");
        // This script presses no button, so show_modal rejects the dialog after the checks and
        // nothing is opened.
        h.user = [&](QDialog&) {
            QCOMPARE(Child<QListWidget>(dialog, "ListBox1")->currentRow(), 0);
            QCOMPARE(dialog.Name_Conf, std::string("alpha"));
        };
        h.Main().Open_Project();
    }

    void A_Double_Click_Or_Enter_Opens_The_Configuration() {
        Harness h;
        for (const char* folder : {"Alpha", "Beta"})
            fs::create_directory(h.workspace / "PROJECTS" / folder);
        h.user = [&](QDialog& dialog) {
            auto* list = Child<QListWidget>(dialog, "ListBox1");
            // The point is the centre of row 1 in the list viewport's coordinates, which is where
            // QTest sends mouse events.
            const QPoint beta = list->visualItemRect(list->item(1)).center();
            // The single click makes Beta current, and the double click that follows opens it
            // without pressing OK.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beta);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, beta);
        };
        h.Main().Open_Project();
        QCOMPARE(h.State().Active_Conf_Name, std::string("Beta"));

        h.user = [&](QDialog& dialog) {
            auto* list = Child<QListWidget>(dialog, "ListBox1");
            // Return on the list opens the current row, Alpha, as OK would.
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        };
        h.Main().Open_Project();
        QCOMPARE(h.State().Active_Conf_Name, std::string("Alpha"));
    }

    void Open_With_An_Empty_Projects_Folder_Leaves_No_Configuration_Active() {
        Harness h;
        // Elsewhere is made active although PROJECTS holds no folder at all.
        zr9::Open_Configuration(h.State(), "Elsewhere");
        h.Main().Set_Lang();
        h.user = [](QDialog& dialog) {
            QVERIFY(Listed(dialog).isEmpty());
            // OK on an empty list must leave no configuration active, not keep Elsewhere, and the
            // banner falls back to its two idle lines.
            Child<QPushButton>(dialog, "Btn_OK")->click();
        };
        h.Main().Open_Project();
        QVERIFY(!h.State().Is_Configuration_Active());
        QCOMPARE(h.State().Active_Conf_Name, std::string());
        QCOMPARE(h.Labels(), (QStringList{None_Active, Use_Step_1}));
    }
};

QTEST_MAIN(Project_Dialogs_Test)
#include "test_ui_project_dialogs.moc"
