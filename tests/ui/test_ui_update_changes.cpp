// Step 6 in the update window: before the image is written into a device, the differences
// against the last image written to that address (from the configuration's history), with
// Continue and Cancel. The device check is scripted and no request leaves the machine.
#include "common/project_files.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "compare/compare_texts.h"
#include "history/update_history.h"
#include "image/image_builder.h"
#include "recording_messages.h"
#include "state/program_state.h"
#include "temp_folder.h"
#include "update/fake_echo.h"
#include "update/ui/boot_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr9::ui::Message_Answer;
using zr9::ui::Message_Kind;

namespace {

// Fixed moment handed to Keep_Update as its clock; the time shown in Port_Question and the history
// folder name the damaged-image test writes into must both match it.
const auto Written_At =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + 10h + 20min + 30s;

// Each test builds its own Fixture: a fresh workspace with a copy of the Demo_Truck example, its
// banks already built, and an update window whose updater launch is replaced by a counter.
struct Fixture {
    zr9::test::Temp_Folder workspace;
    zr9::Program_State state;
    zr9::test::Fake_Network network;
    zr9::test::Fake_Clock clock;
    zr9::test::Recording_Messages messages;
    int started = 0;
    std::unique_ptr<zr9::ui::TFBoot> window;

    // Prepare_Workspace runs before Project_Dir is set. Build runs before the window exists, so
    // the bin banks are there for Keep and for the window's own comparison.
    Fixture() {
        zr9::Prepare_Workspace(state, workspace.path());
        state.Project_Dir = state.Projects_Dir / "Line 1";
        fs::copy(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck", state.Project_Dir,
                 fs::copy_options::recursive);
        Build();
        window = std::make_unique<zr9::ui::TFBoot>(
            state,
            [this](const fs::path&, const std::string&, bool) -> zr9::Program_Exit {
                // Counts how often the window would launch the updater; returning nullopt lets the
                // window go on as if the launch succeeded.
                ++started;
                return std::nullopt;
            },
            nullptr, network.Opener(), &clock);
    }
    // After every test, any recorded network target outside 127.x aborts the whole run through
    // qFatal rather than failing one check.
    ~Fixture() {
        for (const std::string& target : network.targets)
            if (target.rfind("127.", 0) != 0)
                qFatal("a request went to %s", target.c_str());
    }

    // What step 6 does before the update window opens: the banks of the files as they are.
    void Build() const {
        // QVERIFY in a void helper returns from the helper only; the test itself goes on with
        // whatever was written.
        const zr9::Result<zr9::Config_Image> image =
            zr9::Build_Image(zr9::Project_Files::In_Folder(state.Project_Dir));
        QVERIFY(image);
        QVERIFY(zr9::Write_Bank_Files(state.Project_Dir, *image));
    }
    // What a successful update keeps: the banks now in bin, written to `device`.
    void Keep(const char* device) const {
        // Reads the banks from bin, so Keep records whatever the last Build produced. Keeping
        // first and then editing and rebuilding gives exactly one difference.
        const fs::path bin = state.Project_Dir / "bin";
        QVERIFY(zr9::Keep_Update(
            state.Project_Dir, device, zr9::test::Temp_Folder::Read(bin / "bank1.bin"),
            zr9::test::Temp_Folder::Read(bin / "bank2.bin"), [] { return Written_At; }));
    }
    void Edit_Port(const char* port) const {
        const fs::path file = state.Project_Dir / "ParGen.xml";
        std::string text = zr9::test::Temp_Folder::Read(file);
        // The replaced span runs from the opening tag to the next '<', so the old value goes and
        // the closing tag stays. For example, "<OPC_UA_Server_Port>4840</..." becomes
        // "<OPC_UA_Server_Port>4841</...". Only the first such tag in ParGen.xml is changed. The
        // banks stay old until Build runs again.
        const size_t at = text.find("<OPC_UA_Server_Port>");
        text.replace(at, text.find('<', at + 1) - at, std::string("<OPC_UA_Server_Port>") + port);
        workspace.Write(fs::relative(file, workspace.path()).string(), text);
    }
    void Update(int option = 0) {
        window->show();
        const QStringList octets{"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i)
            window->findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))->setText(octets[i]);
        window->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(option);
        window->Btn_UpdateClick();
    }
    // The job file exists only once the window has gone past the question, so it shows whether
    // anything would have been written.
    fs::path Job_File() const { return state.Workspace_Dir / "Ethernet_Update.xml"; }
};

// Expected question text, word for word. "(1)" is the number of differences: the one port edit the
// tests make, 4840 in the example becoming 4841.
const QString Port_Question =
    QStringLiteral("Compared with the image last written to 127.0.0.1 (2026-12-13 10:20:30 UTC), "
                   "the device would change (1):\nbank2.bin, Port: 4840 becomes 4841\n\nWrite "
                   "the image into the device?");

} // namespace

class Update_Changes_Test : public QObject {
    Q_OBJECT
private slots:
    void Cancel_Stops_Before_Anything_Is_Written() {
        Fixture f;
        f.Keep("127.0.0.1");
        f.Edit_Port("4841");
        f.Build();
        // The answer is queued before Update, because the question is asked inside the button
        // click.
        f.messages.Answer(Message_Answer::No); // Cancel

        f.Update();

        QCOMPARE(f.messages.shown.size(), size_t{1});
        QVERIFY(f.messages.shown[0].kind == Message_Kind::Question);
        QCOMPARE(f.messages.Last(), Port_Question);
        QVERIFY(!fs::exists(f.Job_File()));
        QCOMPARE(f.started, 0);
        // After Cancel the typed address is not stored in the program state.
        QCOMPARE(f.state.Device_IP, std::string(zr9::Default_Device_IP));
        QVERIFY(f.window->isVisible()); // back to the window, to choose again
    }

    void Continue_Writes_The_Job_And_Starts_The_Updater() {
        Fixture f;
        f.Keep("127.0.0.1");
        f.Edit_Port("4841");
        f.Build();
        f.messages.Answer(Message_Answer::Yes); // Continue

        // Option 2 still compares the banks, so the same question comes up.
        f.Update(2);

        QCOMPARE(f.messages.shown.size(), size_t{1});
        QCOMPARE(f.messages.Last(), Port_Question);
        QVERIFY(fs::exists(f.Job_File()));
        QCOMPARE(f.started, 1);
    }

    // Each row lacks a reason to ask: nothing kept, an image kept for another address, banks equal
    // to the kept ones, or option 1, which leaves the banks out.
    void Nothing_Is_Asked_Without_Something_To_Compare_data() {
        QTest::addColumn<QString>("kept_for");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("option");
        QTest::newRow("no image written before") << QString() << true << 0;
        QTest::newRow("an image written to another address") << "127.0.0.2" << true << 0;
        QTest::newRow("the same image") << "127.0.0.1" << false << 0;
        QTest::newRow("the firmware alone") << "127.0.0.1" << true << 1;
    }
    void Nothing_Is_Asked_Without_Something_To_Compare() {
        QFETCH(QString, kept_for);
        QFETCH(bool, changed);
        QFETCH(int, option);
        Fixture f;
        if (!kept_for.isEmpty())
            f.Keep(kept_for.toStdString().c_str());
        if (changed) {
            f.Edit_Port("4841");
            f.Build();
        }
        f.Update(option);
        QVERIFY(f.messages.shown.empty());
        QVERIFY(fs::exists(f.Job_File()));
        QCOMPARE(f.started, 1);
    }

    // Keep stores the banks under a folder named from Written_At. Overwriting its bank2.bin with a
    // short text makes the kept image unreadable. The question still comes, and it keeps the same
    // closing sentence.
    void A_Kept_Image_That_Cannot_Be_Read_Is_Said_Before_Writing() {
        Fixture f;
        f.Keep("127.0.0.1");
        const fs::path kept = zr9::History_Folder(f.state.Project_Dir) / "2026-12-13_10-20-30Z";
        f.workspace.Write(fs::relative(kept / "bank2.bin", f.workspace.path()).string(), "damaged");

        f.messages.Answer(Message_Answer::No); // Cancel
        f.Update();

        QCOMPARE(f.messages.shown.size(), size_t{1});
        QVERIFY(f.messages.Last().startsWith(QStringLiteral(
            "The image last written to 127.0.0.1 cannot be read, so nothing can be compared: ")));
        QVERIFY(f.messages.Last().endsWith(QStringLiteral("\n\nWrite the image into the device?")));
        QVERIFY(!fs::exists(f.Job_File()));
        QCOMPARE(f.started, 0);
    }

    // Update records the question text. A real choice box is then built from that text with the
    // Continue and Cancel captions from the text table, and its picture is saved.
    void Screenshot() {
        Fixture f;
        f.Keep("127.0.0.1");
        f.Edit_Port("4841");
        f.Build();
        f.messages.Answer(Message_Answer::No); // Cancel
        f.Update();
        const zr9::Text_Table& texts = f.state.Texts;
        const std::unique_ptr<QMessageBox> box =
            zr9::ui::Make_Choice_Box(f.window.get(), f.messages.Last(),
                                     zr9::ui::Q(texts.Get_Text(zr9::compare_text::Continue_Button)),
                                     zr9::ui::Q(texts.Get_Text(zr9::compare_text::Cancel_Button)));
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Continue"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(box->grab().save(QStringLiteral(ZR9_SCREENSHOT_DIR "/Step6_Changes.png")));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(Update_Changes_Test)
#include "test_ui_update_changes.moc"
