// The update window with a scripted device and a clock that moves only when slept on: the
// device check runs whole in no time and no request leaves the machine. Addresses other than
// 127.0.0.1 appear here only as field texts that are never checked.
#include "common/ui/look.h"
#include "recording_messages.h"
#include "state/program_state.h"
#include "temp_folder.h"
#include "update/fake_echo.h"
#include "update/ui/boot_window.h"
#include "update/updater_program.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

namespace fs = std::filesystem;
using zr9::ui::Message_Kind;

namespace {

// One updater launch as the window asked for it. It is recorded rather than run, so tests can
// check the program, the parameter and whether it would have been hidden.
struct Started {
    fs::path program;
    std::string parameter;
    bool hidden;
};

// One window over a workspace of its own, its device and its updater launches all fake.
struct Fixture {
    zr9::test::Temp_Folder workspace;
    zr9::Program_State state;
    zr9::test::Fake_Network network;
    zr9::test::Fake_Clock clock;
    zr9::test::Recording_Messages messages;
    // Gets one entry per launch request, in the order the requests were made.
    std::vector<Started> started;
    // How the updater ends: none when it could not start or outlived the wait.
    zr9::Program_Exit updater_exit;
    std::unique_ptr<zr9::ui::TFBoot> window;

    // Prepares the workspace, points the project at a subfolder that has a bin directory, and only
    // then builds the window. The window gets a launcher that records each request and returns
    // updater_exit, together with the fake network's opener and the fake clock.
    Fixture() {
        zr9::Prepare_Workspace(state, workspace.path());
        state.Project_Dir = state.Projects_Dir / "Line 1";
        fs::create_directories(state.Project_Dir / "bin");
        // The launcher captures this, so the fixture must outlive the window; window is declared
        // last, so it is destroyed first.
        window = std::make_unique<zr9::ui::TFBoot>(
            state,
            [this](const fs::path& program, const std::string& parameter, bool hidden) {
                started.push_back({program, parameter, hidden});
                return updater_exit;
            },
            nullptr, network.Opener(), &clock);
    }
    // Runs when each test body ends. A request to anything outside the loopback range aborts the
    // whole run, not just the current case.
    ~Fixture() {
        // The one address the device check may have reached is the loopback.
        for (const std::string& target : network.targets)
            if (target.rfind("127.", 0) != 0)
                qFatal("a request went to %s", target.c_str());
    }

    // Looks up a child by its object name. A missing or renamed control aborts with qFatal, where
    // dereferencing a null pointer would crash.
    template <typename T> T* Find(const char* name) const {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    // Maps n from 1 to 4 onto the controls E_IP1 to E_IP4.
    QLineEdit* Field(int n) const { return Find<QLineEdit>(("E_IP" + std::to_string(n)).c_str()); }
    // Needs at least four strings. setText skips the window's key handling, so this path never
    // exercises the dot-key logic.
    void Type_Address(const QStringList& octets) const {
        for (int i = 0; i < 4; ++i)
            Field(i + 1)->setText(octets[i]);
    }
    // Reads the four fields in order; after Type_Address({"10","1","2","3"}) it returns the same
    // four strings.
    QStringList Fields() const {
        return {Field(1)->text(), Field(2)->text(), Field(3)->text(), Field(4)->text()};
    }
    // Built from the current Workspace_Dir, so it follows a test that moves the workspace.
    fs::path Job_File() const { return state.Workspace_Dir / "Ethernet_Update.xml"; }
};

} // namespace

// Each slot builds its own Fixture, so no window, network or state carries over between tests. A
// slot ending in _data supplies the rows for the slot of the same name without it.
class Boot_Window_Test : public QObject {
    Q_OBJECT
private slots:
    // FormShow alone fills the texts without showing the window, so labels, hints, button captions
    // and the three option items can all be read from hidden controls.
    void Controls_Texts_And_Hints() {
        Fixture f;
        f.window->FormShow();
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
        const std::pair<const char*, const char*> labels[] = {
            {"L_SW_Code", "SWZR9"},
            {"L_SW_Desc", "Update Device Using the Ethernet Port"},
            {"L_IP_Address", "Insert the IP Address of Device"},
            {"L_Update_Option", "Select Update Options"},
        };
        for (const auto& [name, text] : labels)
            QCOMPARE(f.Find<QLabel>(name)->text(), QString::fromLatin1(text));
        const std::pair<const char*, const char*> hints[] = {
            {"E_IP1", "Insert first byte of IP Address"},
            {"E_IP2", "Insert second byte of IP Address"},
            {"E_IP3", "Insert third byte of IP Address"},
            {"E_IP4", "Insert fourth byte of IP Address"},
            {"CB_Update_Options", "Select the operation to do in update"},
            {"CB_Update_Option_Read_Back",
             "Enable or disable the possibility to read back the Firmware/Configuration"},
            {"Btn_Cancel", "Exit without to do the Update"},
            {"Btn_Update", "Start the update of Device"},
        };
        for (const auto& [name, hint] : hints)
            QCOMPARE(f.Find<QWidget>(name)->toolTip(), QString::fromLatin1(hint));
        QCOMPARE(f.Find<QCheckBox>("CB_Update_Option_Read_Back")->text(),
                 QStringLiteral("Read Back"));
        QCOMPARE(f.Find<QPushButton>("Btn_Cancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(f.Find<QPushButton>("Btn_Update")->text(),
                 QStringLiteral("Execute Update Firmware"));
        auto* options = f.Find<QComboBox>("CB_Update_Options");
        QCOMPARE(options->count(), 3);
        QCOMPARE(options->itemText(0), QStringLiteral("Firmware + Configuration"));
        QCOMPARE(options->itemText(1), QStringLiteral("Firmware"));
        QCOMPARE(options->itemText(2), QStringLiteral("Configuration"));
        QCOMPARE(f.window->Form_Type, 1);
    }

    // The four bands stack with no gaps and fill the height exactly: 0+69=69, 69+49=118,
    // 118+72=190 and 190+40=230, the window's height.
    void Bands_Size_And_Frame() {
        Fixture f;
        f.window->show();
        QCOMPARE(f.window->size(), QSize(449, 230));
        QCOMPARE(f.window->minimumSize(), f.window->maximumSize()); // not resizable
        const std::tuple<const char*, int, int> bands[] = {{"Title_Band", 0, 69},
                                                           {"Address_Band", 69, 49},
                                                           {"Options_Band", 118, 72},
                                                           {"Button_Band", 190, 40}};
        for (const auto& [name, top, height] : bands) {
            const QRect band = f.Find<QWidget>(name)->geometry();
            QCOMPARE(band, QRect(0, top, 449, height));
        }
        // The close button is the only title-bar button allowed.
        const Qt::WindowFlags flags = f.window->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        // A tolerance of one pixel absorbs the rounding when an odd size is centred on the screen.
        const QRect screen = f.window->screen()->availableGeometry();
        QVERIFY(qAbs(f.window->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(f.window->frameGeometry().center().y() - screen.center().y()) <= 1);
        // Every control sits inside the window.
        for (const char* name : {"E_IP1", "E_IP4", "CB_Update_Options",
                                 "CB_Update_Option_Read_Back", "Btn_Cancel", "Btn_Update"}) {
            QWidget* control = f.Find<QWidget>(name);
            // mapTo carries the control's origin up through its band into window coordinates, so
            // controls inside nested bands are checked against the window's own rectangle.
            const QRect area(control->mapTo(f.window.get(), QPoint(0, 0)), control->size());
            QVERIFY2(f.window->rect().contains(area), name);
        }
    }

    // Blanks around the parts and leading zeros are accepted and shown as written, so "05" stays
    // "05". A wrong number of parts, an octet above 255 or an empty string leaves the fields at
    // the zeros a fresh window shows.
    void FormShow_Fills_The_Fields_From_Device_IP_Only_When_It_Splits_data() {
        QTest::addColumn<QString>("device_ip");
        QTest::addColumn<QStringList>("shown");
        const QStringList untouched{"0", "0", "0", "0"};
        QTest::newRow("valid") << "192.168.2.205" << QStringList{"192", "168", "2", "205"};
        QTest::newRow("blanks and a leading zero")
            << " 10 . 0.0.05 " << QStringList{"10", "0", "0", "05"};
        QTest::newRow("three parts") << "192.168.2" << untouched;
        QTest::newRow("octet 300") << "192.168.2.300" << untouched;
        QTest::newRow("empty") << "" << untouched;
    }
    // QtTest runs this slot once for each row added by the _data slot.
    void FormShow_Fills_The_Fields_From_Device_IP_Only_When_It_Splits() {
        QFETCH(QString, device_ip);
        QFETCH(QStringList, shown);
        Fixture f;
        f.state.Device_IP = device_ip.toStdString();
        f.window->FormShow();
        QCOMPARE(f.Fields(), shown);
        QVERIFY(f.network.targets.empty()); // shown, never checked
    }

    // The second FormShow does not reset the fields to zero; an address that fails to split simply
    // leaves the last typed text in place.
    void An_Invalid_Device_IP_Keeps_What_Was_Typed_Last() {
        Fixture f;
        f.window->FormShow();
        f.Type_Address({"10", "1", "2", "3"});
        f.state.Device_IP = "192.168.2.300";
        f.window->FormShow();
        QCOMPARE(f.Fields(), (QStringList{"10", "1", "2", "3"}));
    }

    // With the fake network's default answers the check ends after two requests, and ping_res 1
    // marks success. Only then are the address and the choices stored, the job written and the
    // updater launched.
    void Two_Good_Replies_Store_The_Choices_Write_The_Job_And_Start_The_Updater() {
        Fixture f;
        f.window->show();
        f.Type_Address({"127", "0", "0", "1"});
        f.Find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
        f.Find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);

        f.window->Btn_UpdateClick();

        QCOMPARE(f.network.targets.size(), size_t{2});
        QCOMPARE(f.network.data.front(), std::string("127.0.0.1"));
        QCOMPARE(f.window->ping_res(), 1);
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(f.state.Device_IP, std::string("127.0.0.1"));
        // Index 2 is the Configuration item, so the job names bank2.bin and not SimZR9.sim. Read
        // Back was unchecked, so no enabled read-back flag is written.
        QCOMPARE(f.state.Update_Option_Index, 2);
        QCOMPARE(f.state.Update_Read_Back, false);
        const std::string job = zr9::test::Temp_Folder::Read(f.Job_File());
        QVERIFY(job.find("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>") != std::string::npos);
        QVERIFY(job.find("bank2.bin") != std::string::npos);
        QVERIFY(job.find("SimZR9.sim") == std::string::npos);
        QVERIFY(job.find("<Ope_Read_Back>1") == std::string::npos);
        // Exactly one launch of the workspace's updater, with an empty parameter and not hidden,
        // and the window stays usable afterwards.
        QCOMPARE(f.started.size(), size_t{1});
        QCOMPARE(f.started[0].program, zr9::Updater_Program(f.state.Workspace_Dir));
        QCOMPARE(f.started[0].parameter, std::string());
        QCOMPARE(f.started[0].hidden, false);
        QVERIFY(f.window->isVisible()); // the window stays open
        QVERIFY(f.Find<QPushButton>("Btn_Update")->isEnabled());
    }

    // A fresh fixture for each case. The after-update callback runs only on exit 0, never when no
    // exit was reported or when the exit was 1 or 3.
    void Only_An_Update_The_Device_Took_Runs_What_Follows_It() {
        // The updater exits 0 only when every operation was done.
        const std::pair<zr9::Program_Exit, int> cases[] = {
            {std::nullopt, 0}, {1, 0}, {3, 0}, {0, 1}};
        for (const auto& [exit_code, runs] : cases) {
            Fixture f;
            int after = 0;
            f.window->Set_After_Update([&after] { ++after; });
            f.updater_exit = exit_code;
            f.window->show();
            f.Type_Address({"127", "0", "0", "1"});
            f.window->Btn_UpdateClick();
            QCOMPARE(f.started.size(), size_t{1});
            QCOMPARE(after, runs);
        }
    }

    // The fake clock moves only when the window sleeps, so waiting past Ping_Check_Bound costs no
    // real time, and the 2000 ms real-time limit confirms this. A failed check stores nothing: the
    // address stays at its default and the option index stays 0 although 1 was picked.
    void A_Silent_Device_Is_Not_Found_After_The_5000_ms_Bound() {
        Fixture f;
        f.network.answers = {zr9::test::Silence};
        f.window->show();
        f.Type_Address({"127", "0", "0", "1"});
        f.Find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
        const auto start = f.clock.now;
        QElapsedTimer real_time;
        real_time.start();

        f.window->Btn_UpdateClick();

        QVERIFY(f.clock.now - start > zr9::Ping_Check_Bound);
        QVERIFY(real_time.elapsed() < 2000); // the fake clock waited, not the test
        QCOMPARE(f.window->ping_res(), 2);
        QCOMPARE(f.messages.shown.size(), size_t{1});
        QVERIFY(f.messages.shown[0].kind == Message_Kind::Warning);
        QCOMPARE(f.messages.Last(), QStringLiteral("Device Not Found!"));
        QCOMPARE(f.state.Device_IP, std::string(zr9::Default_Device_IP));
        QCOMPARE(f.state.Update_Option_Index, 0);
        QVERIFY(!fs::exists(f.Job_File()));
        QVERIFY(f.started.empty());
    }

    // Each row must be rejected before any request is sent. A leading blank inside a field counts
    // as unusable, although blanks around the parts of Device_IP are accepted when the window is
    // shown.
    void Unusable_Fields_Are_An_Address_Error_data() {
        QTest::addColumn<QStringList>("octets");
        QTest::newRow("letters") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("octet 300") << QStringList{"127", "0", "0", "300"};
        QTest::newRow("empty field") << QStringList{"127", "0", "", "1"};
        QTest::newRow("blank in a field") << QStringList{"127", "0", "0", " 1"};
        QTest::newRow("name") << QStringList{"localhost", "", "", ""};
    }
    void Unusable_Fields_Are_An_Address_Error() {
        QFETCH(QStringList, octets);
        Fixture f;
        f.window->FormShow();
        f.Type_Address(octets);
        f.window->Btn_UpdateClick();
        QVERIFY(f.network.targets.empty()); // nothing was sent
        QCOMPARE(f.messages.shown.size(), size_t{1});
        QVERIFY(f.messages.shown[0].kind == Message_Kind::Error);
        QCOMPARE(f.messages.Last(), QStringLiteral("Error!!! Check the Ip Address"));
        QCOMPARE(f.state.Device_IP, std::string(zr9::Default_Device_IP));
        QVERIFY(!fs::exists(f.Job_File()));
        QVERIFY(f.started.empty());
    }

    // An opener that fails is reported with the same message as a bad address, and no updater is
    // started.
    void An_Echo_Client_That_Cannot_Be_Opened_Is_An_Address_Error() {
        Fixture f;
        f.network.open_fails = true;
        f.window->FormShow();
        f.Type_Address({"127", "0", "0", "1"});
        f.window->Btn_UpdateClick();
        QCOMPARE(f.messages.Last(), QStringLiteral("Error!!! Check the Ip Address"));
        QVERIFY(f.started.empty());
    }

    // Two rounds on one window. After a silent device, FormShow brings back the stored defaults,
    // index 0 with Read Back checked; after a reply, the picked index 2 and the unchecked box come
    // back instead.
    void The_Choices_Are_Kept_For_The_Next_Showing_Only_After_A_Good_Check() {
        Fixture f;
        f.state.Device_IP = "127.0.0.1";
        auto* options = f.Find<QComboBox>("CB_Update_Options");
        auto* read_back = f.Find<QCheckBox>("CB_Update_Option_Read_Back");

        f.network.answers = {zr9::test::Silence};
        f.window->FormShow();
        options->setCurrentIndex(2);
        read_back->setChecked(false);
        f.window->Btn_UpdateClick();
        f.window->FormShow();
        QCOMPARE(options->currentIndex(), 0);
        QVERIFY(read_back->isChecked());

        f.network.answers = {zr9::test::Reply};
        options->setCurrentIndex(2);
        read_back->setChecked(false);
        f.window->Btn_UpdateClick();
        f.window->FormShow();
        QCOMPARE(options->currentIndex(), 2);
        QVERIFY(!read_back->isChecked());
    }

    // on_send changes the fourth field while the check is running. The stored address is still the
    // one the check used, not the field's later text.
    void The_Address_Checked_Is_The_One_Stored() {
        Fixture f;
        f.window->FormShow();
        f.Type_Address({"127", "0", "0", "1"});
        // Typing goes on while the device is checked; the check's address is the one kept.
        f.network.answers = {zr9::test::Reply_After(3)};
        f.network.on_send = [&] { f.Field(4)->setText(QStringLiteral("9")); };
        f.window->Btn_UpdateClick();
        QCOMPARE(f.state.Device_IP, std::string("127.0.0.1"));
    }

    // Both zero-delay timers can fire only when the check's wait lets the event loop run. The
    // button is disabled during the sends, there is a single opener, one check's worth of requests
    // and a single message, so neither the direct call nor the click started a second check.
    void No_Second_Check_Starts_Inside_The_First() {
        Fixture f;
        f.network.answers = {zr9::test::Silence};
        f.window->show();
        f.Type_Address({"127", "0", "0", "1"});
        auto* update = f.Find<QPushButton>("Btn_Update");
        bool enabled_during_check = true;
        f.network.on_send = [&] { enabled_during_check = update->isEnabled(); };
        // Handled while the first check waits for its replies.
        QTimer::singleShot(0, f.window.get(), &zr9::ui::TFBoot::Btn_UpdateClick);
        QTimer::singleShot(0, update, &QPushButton::click);

        f.window->Btn_UpdateClick();

        QVERIFY(!enabled_during_check);
        QVERIFY(update->isEnabled());
        QCOMPARE(f.network.opened, 1);
        QCOMPARE(f.network.targets.size(), size_t{13}); // one check's requests
        QCOMPARE(f.messages.shown.size(), size_t{1});
    }

    // A workspace that points into a folder that does not exist makes writing the job fail. The
    // error names the file, and the launcher is never called.
    void A_Job_That_Cannot_Be_Written_Is_Shown_And_The_Updater_Not_Started() {
        Fixture f;
        f.state.Workspace_Dir = f.workspace / "missing" / "folder";
        f.window->FormShow();
        f.Type_Address({"127", "0", "0", "1"});
        f.window->Btn_UpdateClick();
        QCOMPARE(f.messages.shown.size(), size_t{1});
        QVERIFY(f.messages.shown[0].kind == Message_Kind::Error);
        QVERIFY(f.messages.Last().contains(QStringLiteral("Ethernet_Update.xml")));
        QVERIFY(f.started.empty());
    }

    // Keys go to whichever widget has the focus at that moment, so each dot's move to the next
    // field decides where the following digits land. After each dot outside the fourth field, the
    // new field's text is fully selected, so typing replaces it.
    void The_Dot_Key_Moves_To_The_Next_Field_With_Its_Text_Selected() {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->focusWidget(), f.Field(1));
        QCOMPARE(f.Field(1)->selectedText(), f.Field(1)->text());
        // Each key to whichever field has the focus, as a person types.
        for (const QChar key : QStringLiteral("10.0.0.5.")) {
            QWidget* focus = f.window->focusWidget();
            QTest::keyClick(focus, key.toLatin1());
            if (key == QLatin1Char('.') && focus != f.Field(4))
                QCOMPARE(f.window->focusWidget()->property("selectedText").toString(),
                         qobject_cast<QLineEdit*>(f.window->focusWidget())->text());
        }
        QCOMPARE(f.Fields(), (QStringList{"10", "0", "0", "5"}));
        QCOMPARE(f.window->focusWidget(), f.Field(4));

        // KeyPress takes the character by reference and discards it by setting it to null. A dot
        // in the last field is nulled, while a digit passes through unchanged.
        QChar dot = QLatin1Char('.');
        f.window->KeyPress(f.Field(4), dot);
        QVERIFY(dot.isNull()); // discarded in the last field too
        QChar digit = QLatin1Char('7');
        f.window->KeyPress(f.Field(1), digit);
        QCOMPARE(digit, QLatin1Char('7'));
        QVERIFY(f.network.targets.empty());
    }

    // Set_Lang refills the option box from the texts, so the earlier selection of index 2 falls
    // back to the first item.
    void A_Language_Change_Applies_The_New_Texts() {
        Fixture f;
        f.window->FormShow();
        auto* options = f.Find<QComboBox>("CB_Update_Options");
        options->setCurrentIndex(2);
        f.state.Texts.Set_Text(1202, "Aggiorna dispositivo via Ethernet (UDP)");
        f.state.Texts.Set_Text(1215, "Firmware + Configurazione");
        f.state.Texts.Set_Text(1220, "Esegui aggiornamento");
        f.state.Texts.Set_Text(1224, "Inserire il quarto byte");
        f.window->Set_Lang();
        QCOMPARE(f.window->windowTitle(),
                 QStringLiteral("Aggiorna dispositivo via Ethernet (UDP)"));
        QCOMPARE(options->itemText(0), QStringLiteral("Firmware + Configurazione"));
        QCOMPARE(options->currentIndex(), 0); // refilled, first item selected
        QCOMPARE(f.Find<QPushButton>("Btn_Update")->text(), QStringLiteral("Esegui aggiornamento"));
        QCOMPARE(f.Field(4)->toolTip(), QStringLiteral("Inserire il quarto byte"));
    }

    // Cancel both hides the window and leaves Rejected as its dialog result.
    void Cancel_Closes_The_Window() {
        Fixture f;
        f.window->show();
        f.Find<QPushButton>("Btn_Cancel")->click();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.window->result(), int(QDialog::Rejected));
    }

    // Only the save is checked; the image is written to the build's screenshot folder.
    void Screenshot() {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.window->grab().save(QStringLiteral(ZR9_SCREENSHOT_DIR "/boot_window.png")));
    }
};

// QTEST_MAIN creates the application and runs the slots. The class is declared in this file, so
// its generated meta-object code has to be included here.
QTEST_MAIN(Boot_Window_Test)
#include "test_ui_boot_window.moc"
