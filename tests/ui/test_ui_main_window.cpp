// The main window: start-up in a workspace, the step commands and their guard, the update
// step, the version-check timer, the language change, the close, and the about dialog.
#include "app/configurations.h"
#include "app/settings_file.h"
#include "app/ui/about_dialog.h"
#include "app/ui/new_project_dialog.h"
#include "app/ui/open_conf_dialog.h"
#include "app/ui/quillon_app.h"
#include "app/ui/soft_options_window.h"
#include "app/version_check.h"
#include "common/crc32.h"
#include "common/ui/qt_text.h"
#include "common/ui/rule_table_model.h"
#include "image/image_builder.h"
#include "opcua/opcua_variables.h"
#include "opcua/ui/opcua_window.h"
#include "recording_messages.h"
#include "report/commissioning_report.h"
#include "report/ui/data_areas_window.h"
#include "run_program.h"
#include "temp_folder.h"
#include "update/ui/boot_window.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using zr9::ui::Q;
using zr9::ui::TFQuilloneFirmWare;

namespace {

// The five step commands that need an open configuration. With none active, each one shows exactly
// one error message and opens no window. A_Remembered_Configuration counts on there being exactly
// five through std::size.
const char* const Step_Buttons[] = {"Btn_Prm_Gen", "Btn_OPC_UA_Server_Access", "Btn_CAN_Rec_Frame",
                                    "Btn_CAN_Send_Frame", "Btn_CreateBin"};

// One program on a workspace of its own, with every outside effect recorded.
struct Harness {
    // Each harness has a folder of its own. The program is started on its path, and Saved reads
    // Quillon.xml back from it.
    zr9::test::Temp_Folder workspace;
    // Collects the messages the program shows, so that none blocks the test. Tests read shown and
    // Last, empty it with Clear between steps, and set the reply to a question with Answer before
    // the click that asks it.
    zr9::test::Recording_Messages messages;
    // Every modal dialog passed to show_modal, in order. An empty vector means no window was
    // opened; tests compare it with the dialogs they expect.
    std::vector<QDialog*> shown;
    // The addresses the program asked to open, in the order asked; nothing is actually opened.
    std::vector<QString> opened;
    // Counts the calls to check_version. A count of zero shows that the version timer never fired.
    int checks = 0;
    // What each version check returns. Tests may change it between checks to see the notice appear
    // and go again.
    bool newer = false;
    // Plays the user in a modal window; by default the window is closed at once.
    std::function<int(QDialog&)> user = [](QDialog&) { return int(QDialog::Rejected); };
    // Where the commissioning report goes; empty: the user cancels.
    fs::path report_file;
    // Made only by Start. Main, State, Find, Text, Click and Saved all go through it, so none of
    // them may be called before Start.
    std::unique_ptr<zr9::ui::Quillon_App> app;

    // Without arguments the program's own periods are used. The version-timer test passes a first
    // period long enough that it cannot run out during the test, or one short enough to watch the
    // timer fire by itself.
    void Start(std::chrono::milliseconds first_period = zr9::ui::First_Check_Period,
               std::chrono::milliseconds period = zr9::ui::Check_Period) {
        // Each hook below stands in for an effect outside the program, so the test can record or
        // steer it.
        zr9::ui::Main_Window_Options options;
        options.first_check_period = first_period;
        options.check_period = period;
        // Counts the call and answers with newer, without going to the network.
        options.check_version = [this] {
            ++checks;
            return newer;
        };
        // Records the address instead of opening it.
        options.open_address = [this](const QString& address) { opened.push_back(address); };
        // Records the dialog first and only then hands it to user. This is why h.shown holds
        // dialogs even when user just rejects them. Tests may swap user between clicks, as
        // confirm_options does.
        options.show_modal = [this](QDialog& dialog) {
            shown.push_back(&dialog);
            return user(dialog);
        };
        // No outside program is run; every start returns a default Program_Exit.
        options.start_program = [](const fs::path&, const std::string&, bool) {
            return zr9::Program_Exit{};
        };
        // An empty report_file gives an empty path, which the program takes as a cancelled choice.
        options.choose_report_file = [this](QWidget*, const fs::path&) {
            return zr9::ui::Q_Path(report_file);
        };
        // The application is built on the workspace path, so the program makes its folders and
        // reads its settings there.
        app = std::make_unique<zr9::ui::Quillon_App>(workspace.path(), options);
        // Show only starts the program. The other windows exist only once FTransmitJ1939 is set,
        // and qWaitFor keeps the event loop turning until then or until it times out. qFatal ends
        // the whole test run, because no later step could work without those windows.
        app->Show();
        // The other windows follow the main window's first paint.
        if (!QTest::qWaitFor([this] { return Main().FTransmitJ1939() != nullptr; }))
            qFatal("the other windows were not created after the main window was shown");
    }

    // The main window and the program state both belong to app and live only as long as the
    // harness.
    TFQuilloneFirmWare& Main() { return app->Main_Window(); }
    zr9::Program_State& State() { return app->State(); }
    // Searches the main window's own children only, so controls of the other windows cannot be
    // found this way. A missing name stops the run instead of returning null, so callers never
    // check the result.
    template <typename T = QWidget> T* Find(const char* name) {
        T* widget = Main().findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Fails at once if the label is missing or is not a QLabel.
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    // click() sends the button's signal directly, without mouse events.
    void Click(const char* button) { Find<QPushButton>(button)->click(); }
    // Reads the file the program saved on closing or on confirming the options.
    zr9::Stored_Settings Saved() { return zr9::Read_Settings_File(workspace / "Quillon.xml"); }
};

// The example configuration as the configuration `name` of the harness's workspace.
fs::path Copy_Example(Harness& h, const char* name) {
    // The configuration folder must already exist; callers make it with Create_Configuration
    // first, otherwise copy_file throws.
    const fs::path project = h.workspace / "PROJECTS" / name;
    // The directory iterator is not recursive, so only the example's top-level files are copied.
    // overwrite_existing replaces the files Create_Configuration wrote.
    for (const auto& file : fs::directory_iterator(ZR9_EXAMPLES_DIR "/Demo_Truck"))
        fs::copy_file(file.path(), project / file.path().filename(),
                      fs::copy_options::overwrite_existing);
    // The folder is returned so that callers can change its files afterwards.
    return project;
}

// QVERIFY ends only this helper when the image cannot be saved. The failure is still recorded, but
// the calling test goes on.
void Save_Screenshot(QWidget& window, const char* name) {
    QVERIFY(window.grab().save(QStringLiteral(ZR9_SCREENSHOT_DIR "/%1.png").arg(name)));
}

} // namespace

// Each slot builds a Harness of its own, so no state carries over from one test to the next.
class Main_Window_Test : public QObject {
    Q_OBJECT
private slots:
    // An empty workspace: no settings file and no configuration.
    void First_Start_In_An_Empty_Workspace() {
        Harness h;
        h.Start();

        // Start-up makes the three folders the program needs.
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
            QVERIFY(fs::is_directory(h.workspace / folder));
        // The trailing spaces are part of the default texts and are compared as they stand.
        QCOMPARE(h.Main().windowTitle(),
                 QStringLiteral("Norvex - Configurator SWZR9 - OPC UA Server / J1939 "));
        QCOMPARE(h.Text("L_SW_Code"), QStringLiteral("SWZR9"));
        QCOMPARE(h.Text("L_SW_Desc"), QStringLiteral("OPC UA Server / J1939 - Converter"));
        QCOMPARE(h.Text("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(h.Text("L_Name_Conf_L2"),
                 QStringLiteral("Use Step1 to open or create new configuration"));
        // Without a settings file the internet is off, so the version timer must not be running.
        QVERIFY(!h.Main().Timer_Update()->isActive());
        QVERIFY(!h.Find("LL_Update")->isVisible());
        Save_Screenshot(h.Main(), "main_window_no_configuration");

        // The guard: every step but New and Open reports an invalid project. Clearing before each
        // click lets the check expect exactly one message per step.
        for (const char* step : Step_Buttons) {
            h.messages.Clear();
            h.Click(step);
            QCOMPARE(h.messages.shown.size(), size_t{1});
            QVERIFY(h.messages.shown[0].kind == zr9::ui::Message_Kind::Error);
            QCOMPARE(h.messages.Last(), QStringLiteral("Error! Project not Valid"));
        }
        // None of the guarded steps got as far as opening its window.
        QVERIFY(h.shown.empty());

        // New, Open, Information and Options each open their window; nothing is saved until
        // the options are confirmed.
        h.messages.Clear();
        for (const char* button : {"Btn_New", "Btn_Open", "Btn_Info", "Btn_Opz"})
            h.Click(button);
        const std::vector<QDialog*> expected{h.Main().FNew_Project(), h.Main().FOpenConf(),
                                             h.Main().FAbout(), h.Main().FSoftOptions()};
        // The dialogs are recorded in the order of the clicks, so the comparison checks both which
        // windows opened and their order.
        QVERIFY(h.shown == expected);
        QVERIFY(h.messages.shown.empty());
        // Opening dialogs writes nothing; the settings file appears only on closing.
        QVERIFY(!fs::exists(h.workspace / "Quillon.xml"));

        h.Click("Btn_Close");
        QVERIFY(!h.Main().isVisible());
        // Closing writes the settings even when nothing was changed.
        QVERIFY(fs::exists(h.workspace / "Quillon.xml"));
        // An equal default Stored_Settings shows that the values written are the defaults. The
        // next two lines name two of them.
        QVERIFY(h.Saved() == zr9::Stored_Settings{});
        QCOMPARE(h.Saved().Device_IP, std::string("192.168.2.205"));
        QCOMPARE(h.Saved().Current_Language, std::string("English"));
    }

    // The settings name a configuration whose folder does not exist.
    void A_Remembered_Configuration_That_Is_Gone_Is_Not_Active_And_Is_Written_Back() {
        Harness h;
        h.workspace.Write("Quillon.xml", "<Conf_Settings><lastproj><projectname>Gone"
                                         "</projectname></lastproj></Conf_Settings>");
        h.Start();

        // The missing folder leaves no configuration active, so every step is refused.
        QVERIFY(!h.State().Is_Configuration_Active());
        QCOMPARE(h.Text("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(h.Text("L_Name_Conf_L2"),
                 QStringLiteral("Use Step1 to open or create new configuration"));
        for (const char* step : Step_Buttons)
            h.Click(step);
        // One error for each of the five guarded steps, and no window opened.
        QCOMPARE(h.messages.shown.size(), std::size(Step_Buttons));
        QVERIFY(h.shown.empty());

        // Closing through close() goes the same way as Btn_Close. The missing name is still
        // written back unchanged.
        h.Main().close(); // the close box
        QCOMPARE(h.Saved().Active_Conf_Name, std::string("Gone"));
    }

    void The_Layout_Follows_The_Table() {
        Harness h;
        h.Start();
        QWidget& main = h.Main();
        // The main window is 694 by 484. Equal minimum and maximum sizes mean it cannot be
        // resized.
        QCOMPARE(main.size(), QSize(694, 484));
        QCOMPARE(main.minimumSize(), main.maximumSize());
        const Qt::WindowFlags flags = main.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(main.palette().color(QPalette::Window), QColor(0xF8, 0xF7, 0xED));

        // Expected places of the controls. An empty size checks only the position, because a
        // label's size depends on the font.
        const struct {
            const char* name;
            QRect place; // an empty size: only the position is fixed
        } table[] = {
            {"L_SW_Code", {16, 8, 0, 0}},
            {"L_SW_Desc", {16, 42, 0, 0}},
            {"L_Begin", {16, 84, 0, 0}},
            {"Shape2", {80, 70, 348, 36}},
            {"L_Name_Conf", {87, 75, 0, 0}},
            {"L_Name_Conf_L2", {87, 88, 0, 0}},
            {"LL_Update", {208, 19, 0, 0}},
            {"Btn_Info", {516, 8, 50, 50}},
            {"Btn_Opz", {574, 8, 50, 50}},
            {"Btn_Close", {632, 8, 50, 50}},
            {"L_Step_1", {16, 128, 0, 0}},
            {"L_Step_2", {16, 172, 0, 0}},
            {"L_Step_3", {16, 216, 0, 0}},
            {"L_Step_4", {16, 260, 0, 0}},
            {"L_Step_5", {16, 304, 0, 0}},
            {"L_Step_6", {16, 348, 0, 0}},
            {"Btn_New", {80, 112, 170, 36}},
            {"Btn_Open", {258, 112, 170, 36}},
            {"Btn_Prm_Gen", {80, 156, 170, 36}},
            {"Btn_OPC_UA_Server_Access", {80, 200, 170, 36}},
            {"Btn_CAN_Rec_Frame", {80, 244, 170, 36}},
            {"Btn_CAN_Send_Frame", {80, 288, 170, 36}},
            {"Btn_CreateBin", {80, 332, 170, 36}},
            {"Shape1", {10, 383, 674, 1}},
        };
        // Each control must be found, sit at its place and lie wholly inside the window.
        for (const auto& row : table) {
            const QWidget* widget = h.Find(row.name);
            QVERIFY2(widget->pos() == row.place.topLeft(), row.name);
            if (!row.place.size().isEmpty())
                QVERIFY2(widget->size() == row.place.size(), row.name);
            // Every label fits inside the window.
            QVERIFY2(QRect(QPoint(), main.size()).contains(widget->geometry()), row.name);
        }
        // The maker's address stands level with step 6 at 565, or ends at the right margin
        // when the font makes it too wide for that place.
        const QWidget* address = h.Find("L_Norvex");
        QCOMPARE(address->y(), h.Find("L_Step_6")->y());
        // QRect::right() is the last pixel column, so right() + 1 is the first column past the
        // label. For example, with a window width of 694 and an 8-pixel margin, the label must end
        // at 686 whenever it was moved left of 565.
        QVERIFY(address->x() == 565 || address->geometry().right() + 1 == 694 - 8);
        QVERIFY(address->x() <= 565);
        QCOMPARE(h.Text("L_Norvex"), Q(zr9::Maker_Web_Host));
        QCOMPARE(h.Find("L_Norvex")->cursor().shape(), Qt::PointingHandCursor);
    }

    // Step 6 builds the image files first and only then opens the update window.
    void The_Update_Step_Builds_The_Image_Before_The_Update_Window_Opens() {
        Harness h;
        h.Start();
        QVERIFY(!zr9::Create_Configuration(h.State(), "Line 1"));
        const fs::path project = h.workspace / "PROJECTS" / "Line 1";

        // A project file that does not parse: the error names the file and its line, and the
        // update window stays closed.
        h.workspace.Write("PROJECTS/Line 1/ParGen.xml", "<ParGen>\n<Port>502</Port>\n<Bad\n");
        // The broken ParGen.xml stops the build before anything is written.
        h.Click("Btn_CreateBin");
        QCOMPARE(h.messages.shown.size(), size_t{1});
        QVERIFY(h.messages.shown[0].kind == zr9::ui::Message_Kind::Error);
        QVERIFY2(h.messages.Last().contains(QStringLiteral("ParGen.xml")) &&
                     h.messages.Last().contains(QStringLiteral(", line ")),
                 qPrintable(h.messages.Last()));
        QVERIFY(h.shown.empty());
        // No bin folder contents: a failed build leaves no partial image behind.
        QVERIFY(!fs::exists(project / "bin" / "bank1.bin"));

        // A good configuration: both banks, then the update window in its Ethernet mode.
        for (const auto& file : fs::directory_iterator(ZR9_EXAMPLES_DIR "/Demo_Truck"))
            fs::copy_file(file.path(), project / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        // Form_Type is set to 0 first, so that reading 1 afterwards proves the step set the
        // Ethernet mode itself.
        h.messages.Clear();
        h.Main().FBoot()->Form_Type = 0;
        h.Click("Btn_CreateBin");
        QVERIFY(h.messages.shown.empty());
        // With the example files, bank 1 is exactly 2048 bytes.
        QVERIFY(fs::file_size(project / "bin" / "bank1.bin") == 2048);
        QVERIFY(fs::exists(project / "bin" / "bank2.bin"));
        // Only the update window was opened, and only after the build.
        QVERIFY(h.shown == std::vector<QDialog*>{h.Main().FBoot()});
        QCOMPARE(h.Main().FBoot()->Form_Type, 1);
    }

    // A warning found while building is asked about as a question before any file is written.
    void The_Update_Step_Shows_The_Warnings_Before_It_Builds() {
        Harness h;
        h.Start();
        QVERIFY(!zr9::Create_Configuration(h.State(), "Line 1"));
        const fs::path project = h.workspace / "PROJECTS" / "Line 1";
        for (const auto& file : fs::directory_iterator(ZR9_EXAMPLES_DIR "/Demo_Truck"))
            fs::copy_file(file.path(), project / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        // A variable typed by hand with the OPC UA name of its type.
        std::string variables = zr9::test::Temp_Folder::Read(project / "OPC_UA_Server.xml");
        // The new row goes just before the closing tag, so it comes after every row the example
        // already has.
        const std::string last_row = "</OPC_UA_Server_Variables>";
        variables.insert(variables.find(last_row),
                         "<row Enable=\"Y\" Type=\"SByte\" Position=\"1500\" Length=\"1\" "
                         "Name=\"Gear\" ReadWrite=\"Read Only\" Mnemonic=\"\"/>");
        h.workspace.Write("PROJECTS/Line 1/OPC_UA_Server.xml", variables);

        // Cancel: nothing is built and the update window stays closed.
        h.messages.Answer(zr9::ui::Message_Answer::No);
        h.Click("Btn_CreateBin");
        QCOMPARE(h.messages.shown.size(), size_t{1});
        QVERIFY(h.messages.shown[0].kind == zr9::ui::Message_Kind::Question);
        const QString question = h.messages.Last();
        QCOMPARE(question,
                 QStringLiteral("Before the image is built, note these warnings (1):\n"
                                "OPC_UA_Server.xml, row 8, Type: \"SByte\" is not a type of the "
                                "list; the image would take it as Boolean. Did you mean \"Signed "
                                "Byte\"?\n\nBuild the image anyway?"));
        // Answering No builds nothing and opens no window.
        QVERIFY(!fs::exists(project / "bin" / "bank1.bin"));
        QVERIFY(h.shown.empty());

        // Continue: the image as the files say, then the update window.
        h.messages.Clear();
        // With Yes the build continues and the same single question is shown again.
        h.messages.Answer(zr9::ui::Message_Answer::Yes);
        h.Click("Btn_CreateBin");
        QCOMPARE(h.messages.shown.size(), size_t{1});
        QVERIFY(fs::exists(project / "bin" / "bank2.bin"));
        QVERIFY(h.shown == std::vector<QDialog*>{h.Main().FBoot()});

        // The box as the user meets it, with its two answers from the text table.
        const std::unique_ptr<QMessageBox> box =
            zr9::ui::Make_Choice_Box(&h.Main(), question, Q(h.State().Texts.Get_Text(3966)),
                                     Q(h.State().Texts.Get_Text(3967)));
        QCOMPARE(box->buttons().size(), 2);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Continue"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        Save_Screenshot(*box, "Step6_Warnings");
    }

    // The picture must show the rows as typed in the grid, not as saved in the file.
    void The_Grid_Menu_Shows_The_Data_Areas_With_The_List_As_Edited() {
        Harness h;
        h.Start();
        QVERIFY(!zr9::Create_Configuration(h.State(), "Line 1"));
        Copy_Example(h, "Line 1");
        zr9::ui::TFOPC_UA_Server_Access& window = *h.Main().FOPC_UA_Server_Access();
        window.FormShow();
        // Typed, not saved: a variable on the bytes of row 1.
        const int row = window.List().Rows_In_List() + 1;
        for (const auto& [column, text] :
             {std::pair{zr9::Col_Type, "Int16"}, std::pair{zr9::Col_Position, "0"},
              std::pair{zr9::Col_Name, "Typed"}})
            QVERIFY(window.Model()->setData(window.Model()->Cell_Index(row, column),
                                            QString::fromLatin1(text)));

        // The picture command is the last action of the grid's menu.
        const std::unique_ptr<QMenu> menu = window.Make_Grid_Menu();
        QAction* picture = menu->actions().last();
        QCOMPARE(picture->text(), QStringLiteral("Picture of the Data Areas"));
        std::vector<std::string> seen;
        QObject* parent = nullptr;
        // Runs while the dialog is modal. Each block becomes area:row:name, with " red" added when
        // it overlaps another block.
        h.user = [&](QDialog& dialog) {
            // The window lives only while it is shown.
            parent = dialog.parent();
            auto* areas = dynamic_cast<zr9::ui::TFData_Areas*>(&dialog);
            if (areas)
                for (const zr9::Picture_Block& block : areas->View()->Picture().blocks)
                    seen.push_back(std::to_string(static_cast<int>(block.area)) + ":" +
                                   std::to_string(block.row) + ":" + block.name +
                                   (block.overlaps ? " red" : ""));
            return int(QDialog::Accepted);
        };
        // Triggering the action shows the dialog through show_modal, so the hook above runs before
        // trigger returns.
        picture->trigger();
        QCOMPARE(h.shown.size(), size_t{1});
        // The data-areas window is made as a child of the OPC UA window.
        QCOMPARE(parent, &window);
        auto has = [&](const std::string& entry) {
            return std::find(seen.begin(), seen.end(), entry) != seen.end();
        };
        // Both variables on bytes 0 and 1 are marked as overlapping: the one typed and the one
        // already in row 1.
        QVERIFY(has("0:" + std::to_string(row) + ":Typed red"));
        QVERIFY(has("0:1:EngineSpeed red"));
        // The frame lists as saved.
        QVERIFY(has("1:1:EEC1 engine controller 1"));
        QVERIFY(std::any_of(seen.begin(), seen.end(),
                            [](const std::string& e) { return e.starts_with("2:1:"); }));
    }

    // The report is checked by turning the PDF back into text with pdftotext.
    void After_An_Update_The_Report_Is_Offered_And_Written_As_A_Pdf() {
        // findExecutable searches PATH. Without the tool the test is skipped rather than failed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) reads the PDF back");
        Harness h;
        h.Start();
        QVERIFY(!zr9::Create_Configuration(h.State(), "Line 1"));
        const fs::path project = Copy_Example(h, "Line 1");
        // A variable on the bytes of row 1, named with what a page must not take as markup.
        std::string variables = zr9::test::Temp_Folder::Read(project / "OPC_UA_Server.xml");
        // In XML, &lt;b&gt; reads back as <b>. The report must print it as plain text, which the
        // expected "Shadow <b>" checks.
        variables.insert(variables.find("</OPC_UA_Server_Variables>"),
                         "<row Enable=\"Y\" Type=\"Int16\" Position=\"0\" Length=\"2\" "
                         "Name=\"Shadow &lt;b&gt;\" ReadWrite=\"Read Only\" Mnemonic=\"\"/>");
        h.workspace.Write("PROJECTS/Line 1/OPC_UA_Server.xml", variables);
        // The CRC-32 of "123456789" is the standard check value 0xCBF43926, which is expected in
        // the report.
        h.workspace.Write("MASTER/SimZR9.sim", "123456789");
        // The device address and the update option also appear in the report.
        h.State().Device_IP = "127.0.0.1";
        h.State().Update_Option_Index = 0;

        // Not now: nothing is written.
        h.report_file = h.workspace / "report.pdf";
        // Offer_Report is called directly, as after a finished update. Answering No must leave the
        // chosen file unwritten.
        h.messages.Answer(zr9::ui::Message_Answer::No);
        h.Main().Offer_Report();
        QCOMPARE(h.messages.Last(), QStringLiteral("The device has been updated. Write a "
                                                   "commissioning report of this configuration?"));
        QVERIFY(!fs::exists(h.report_file));

        // Answering Yes writes the PDF to report_file, the path the choose_report_file hook
        // returns.
        h.messages.Answer(zr9::ui::Message_Answer::Yes);
        h.Main().Offer_Report();
        QVERIFY(fs::exists(h.report_file));
        const zr9::test::Program_Run text =
            zr9::test::Run_Program(zr9::ui::Path(pdftotext), {h.report_file.string(), "-"});
        QCOMPARE(text.exit_code, std::optional<int>(0));
        // The image is built again from the same files so that the report's CRCs and checksum can
        // be compared with it.
        const zr9::Result<zr9::Config_Image> image =
            zr9::Build_Image(zr9::Project_Files::In_Folder(project));
        QVERIFY(image.ok());
        for (const std::string& expected :
             {std::string("Commissioning Report: Line 1"), std::string("127.0.0.1"),
              std::string("0xCBF43926"), zr9::Hex32(zr9::Crc32(image.value().bank1)),
              zr9::Hex32(zr9::Crc32(image.value().bank2)), zr9::Hex32(image.value().checksum),
              std::string("EngineSpeed"), std::string("VehicleSpeed"), std::string("Shadow <b>"),
              std::string("Bytes 0 to 1 are also used by the variable in row"),
              std::string("EEC1")})
            QVERIFY2(text.out.find(expected) != std::string::npos,
                     (expected + " not in:\n" + text.out).c_str());
    }

    // The timer runs only when both the internet and the update are enabled in the settings.
    void The_Version_Timer_Runs_Only_With_Internet_And_Update_Allowed() {
        // The first check comes after the first period, then the timer waits the long one.
        {
            // newer is true, so the first check finds a newer version.
            Harness h;
            h.newer = true;
            h.workspace.Write("Quillon.xml",
                              "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                              "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
            // A first period that cannot run out during the test: a slow machine (wine) may
            // take longer than a short one to show the window.
            h.Start(std::chrono::minutes(10), std::chrono::hours(1));
            // 600000 ms is the ten-minute first period passed to Start.
            QTimer& timer = *h.Main().Timer_Update();
            QVERIFY(timer.isActive());
            QCOMPARE(timer.interval(), 600000);
            QCOMPARE(h.checks, 0);
            // The slot is called directly instead of waiting. Afterwards the timer has switched to
            // the one-hour period of 3600000 ms.
            h.Main().Timer_UpdateTimer();
            QCOMPARE(h.checks, 1);
            QCOMPARE(timer.interval(), 3600000);
            QVERIFY(timer.isActive());
            QLabel* notice = h.Find<QLabel>("LL_Update");
            QVERIFY(notice->isVisible());
            QVERIFY(notice->text().contains(
                QStringLiteral("New Version Available. Click Here for more Details")));
            QVERIFY(notice->text().contains(Q(zr9::Download_Page_Address())));
            // Clicking the notice opens the download page, recorded in opened.
            h.Main().LL_UpdateLinkClick();
            QCOMPARE(h.opened, std::vector<QString>{Q(zr9::Download_Page_Address())});

            // A later check that finds nothing newer takes the notice away.
            h.newer = false;
            // A check that finds nothing newer hides the notice but keeps the timer running.
            h.Main().Timer_UpdateTimer();
            QVERIFY(!notice->isVisible());
            QVERIFY(timer.isActive());
        }
        // The timer itself runs the check when its first period ends.
        {
            Harness h;
            h.workspace.Write("Quillon.xml",
                              "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                              "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
            // A 20 ms first period lets the timer itself fire during the test.
            h.Start(std::chrono::milliseconds(20), std::chrono::hours(1));
            // QTRY_COMPARE keeps the event loop turning until the count is 1, or fails when its
            // timeout runs out.
            QTRY_COMPARE(h.checks, 1);
            QCOMPARE(h.Main().Timer_Update()->interval(), 3600000);
        }
        // The settings alone decide at start-up; "true" is not "1".
        for (const char* update : {"0", "true"}) {
            Harness h;
            h.workspace.Write("Quillon.xml",
                              std::string("<Conf_Settings><lastinternet><enable_internet>1"
                                          "</enable_internet><enable_update>") +
                                  update + "</enable_update></lastinternet></Conf_Settings>");
            h.Start();
            QVERIFY(!h.Main().Timer_Update()->isActive());
        }
        // The options confirmed: the settings are saved and the rule applied again. A running
        // timer keeps its countdown.
        Harness h;
        h.Start();
        // Clicking Options calls user. It changes the state as the dialog would, then accepts, and
        // the program saves the settings and applies the rule again.
        const auto confirm_options = [&h](bool internet, bool update) {
            h.user = [&h, internet, update](QDialog&) {
                h.State().Enable_Internet = internet;
                h.State().Enable_Update = update;
                return int(QDialog::Accepted);
            };
            h.Click("Btn_Opz");
        };
        QTimer& timer = *h.Main().Timer_Update();
        // Internet on but update off: the timer stays stopped, and the choice is already saved.
        confirm_options(true, false);
        QVERIFY(!timer.isActive());
        QVERIFY(h.Saved().Enable_Internet && !h.Saved().Enable_Update);
        confirm_options(true, true);
        QVERIFY(timer.isActive());
        // After the options are confirmed, the timer starts with 60000 ms, one minute.
        QCOMPARE(timer.interval(), 60000);
        // After 50 ms the countdown has gone down. Confirming again must not restart it, or
        // remainingTime would be back near 60000.
        QTest::qWait(50);
        const int left = timer.remainingTime();
        confirm_options(true, true);
        QVERIFY(timer.remainingTime() <= left);
        QVERIFY(h.Saved().Enable_Update);
        // With the internet off, the update setting alone does not keep the timer running.
        confirm_options(false, true);
        QVERIFY(!timer.isActive());
        // No check ran anywhere in this part, since the timer never reached the end of its period.
        QCOMPARE(h.checks, 0);
    }

    // A left click on the maker's address opens the home page once.
    void The_Makers_Address_Opens_The_Home_Page() {
        Harness h;
        h.Start();
        QTest::mouseClick(h.Find("L_Norvex"), Qt::LeftButton);
        QCOMPARE(h.opened, std::vector<QString>{Q(zr9::Home_Page_Address())});
    }

    // The language file gives texts 0 to 32, 100 and 200 the form "Test n". The table below says
    // which text each control must show.
    void A_Language_Change_Reaches_Every_Caption_Hint_And_Label() {
        Harness h;
        std::string lng;
        // The texts are written as STR entries, one per line, into LANGUAGE/Test.lng before Start.
        for (int n = 0; n <= 32; ++n)
            lng += "STR" + std::to_string(n) + " = Test " + std::to_string(n) + "\n";
        lng += "STR100 = Test 100\nSTR200 = Test 200\n";
        h.workspace.Write("LANGUAGE/Test.lng", lng);
        h.Start();
        QVERIFY(!zr9::Create_Configuration(h.State(), "Line 1"));

        // The language is loaded into the state, and Change_Language then pushes it to the
        // windows.
        h.State().Current_Language = "Test";
        zr9::Load_Language(h.State().Texts, h.State().Language_Dir, h.State().Current_Language);
        h.Main().Change_Language();

        const auto text = [](int n) { return QStringLiteral("Test %1").arg(n); };
        const struct {
            const char* name;
            // -1 means that the control has no such text; the checks below skip it.
            int caption; // -1: none
            int hint;
        } table[] = {
            {"L_Begin", 0, -1},
            {"L_Step_1", 1, -1},
            {"L_Step_2", 2, -1},
            {"L_Step_3", 3, -1},
            {"L_Step_4", 4, -1},
            {"L_Step_5", 5, -1},
            {"L_Step_6", 6, -1},
            {"L_Name_Conf", 11, -1},
            {"Btn_Info", -1, 12},
            {"Btn_Opz", -1, 13},
            {"Btn_Close", -1, 14},
            {"Btn_New", 15, 22},
            {"Btn_Open", 16, 23},
            {"Btn_Prm_Gen", 20, 24},
            {"Btn_OPC_UA_Server_Access", 21, 25},
            {"Btn_CAN_Rec_Frame", 29, 31},
            {"Btn_CAN_Send_Frame", 30, 32},
            {"Btn_CreateBin", 17, 26},
        };
        // property("text") reads a QLabel and a QPushButton alike, so both kinds share one check.
        for (const auto& row : table) {
            QWidget* widget = h.Find(row.name);
            if (row.caption >= 0) {
                const QString shown = widget->property("text").toString();
                QVERIFY2(shown == text(row.caption), row.name);
            }
            if (row.hint >= 0)
                QVERIFY2(widget->toolTip() == text(row.hint), row.name);
        }
        // The second line holds the configuration's name, which no language changes.
        QCOMPARE(h.Text("L_Name_Conf_L2"), QStringLiteral("Line 1"));
        QCOMPARE(h.Main().FNew_Project()->windowTitle(), text(100));
        QCOMPARE(h.Main().FOpenConf()->windowTitle(), text(200));

        // An empty name leaves no configuration open. After the next language change, the two
        // lines show the texts for that case, 9 and 10.
        zr9::Open_Configuration(h.State(), "");
        h.Main().Change_Language();
        QCOMPARE(h.Text("L_Name_Conf"), text(9));
        QCOMPARE(h.Text("L_Name_Conf_L2"), text(10));
    }

    // A folder with the settings file's name makes the write fail.
    void A_Settings_File_That_Cannot_Be_Written_Is_Reported_And_The_Program_Still_Ends() {
        Harness h;
        h.Start();
        fs::create_directory(h.workspace / "Quillon.xml");
        h.Click("Btn_Close");
        // The failure is shown as one error that names the file, and the window still closes.
        QCOMPARE(h.messages.shown.size(), size_t{1});
        QVERIFY(h.messages.shown[0].kind == zr9::ui::Message_Kind::Error);
        QVERIFY2(h.messages.Last().contains(QStringLiteral("Quillon.xml")),
                 qPrintable(h.messages.Last()));
        QVERIFY(!h.Main().isVisible());
    }

    // With a configuration open, the two lines show the open-configuration text and the
    // configuration's name.
    void The_Main_Window_With_A_Configuration() {
        Harness h;
        h.Start();
        QVERIFY(!zr9::Create_Configuration(h.State(), "Demo_Truck"));
        // Set_Lang refreshes the texts so that the lines follow the configuration just made.
        h.Main().Set_Lang();
        QCOMPARE(h.Text("L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(h.Text("L_Name_Conf_L2"), QStringLiteral("Demo_Truck"));
        Save_Screenshot(h.Main(), "main_window_with_configuration");
    }

    void The_About_Dialog_Shows_Its_Fixed_Texts_And_Opens_The_Home_Page() {
        Harness h;
        // The dialog is shown without blocking and accepted at once, so the test can look at it
        // while it is visible.
        h.user = [](QDialog& dialog) {
            dialog.show();
            return int(QDialog::Accepted);
        };
        h.Start();
        h.Click("Btn_Info");
        // Information opens the about dialog, which keeps the size and fixed texts checked below.
        zr9::ui::TFAbout& about = *h.Main().FAbout();
        QVERIFY(about.isVisible());
        QCOMPARE(about.windowTitle(), QStringLiteral("About..."));
        QCOMPARE(about.size(), QSize(425, 148));
        const struct {
            const char* name;
            const char* text;
        } table[] = {
            {"Label1", "Software Quillon "}, {"Label2", "OPC UA Server / J1939 - Converter"},
            {"Label6", "Software Code : "},  {"Label9", "SWZR9"},
            {"Label3", "Version :"},         {"Label10", "1.000"},
            {"Label8", "Document Code :"},   {"Label12", "MNZR9"},
        };
        // Each label must exist, have its text and lie wholly inside the dialog.
        for (const auto& row : table) {
            const QLabel* label = about.findChild<QLabel*>(QString::fromLatin1(row.name));
            QVERIFY2(label && label->text() == QString::fromLatin1(row.text), row.name);
            QVERIFY2(QRect(QPoint(), about.size()).contains(label->geometry()), row.name);
        }
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Image2"))->size(), QSize(81, 81));
        Save_Screenshot(about, "about_dialog");

        // Both the picture and Label4 open the home page, so it is recorded twice.
        QTest::mouseClick(about.findChild<QLabel*>(QStringLiteral("Image2")), Qt::LeftButton);
        QTest::mouseClick(about.findChild<QLabel*>(QStringLiteral("Label4")), Qt::LeftButton);
        QCOMPARE(h.opened, std::vector<QString>(2, Q(zr9::Home_Page_Address())));
        // The button closes the dialog.
        about.findChild<QPushButton*>(QStringLiteral("LbButton1"))->click();
        QVERIFY(!about.isVisible());
    }
};

// QTEST_MAIN gives the program a main that makes the application and runs each private slot as a
// test. The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(Main_Window_Test)
#include "test_ui_main_window.moc"
