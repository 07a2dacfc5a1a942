// The communication settings window: loading, the enabling rules, the dot key, the checks and
// the save, the texts, the layout and the wheel.
#include "common/ui/qt_text.h"
#include "recording_messages.h"
#include "settings/pargen_settings.h"
#include "settings/ui/par_gen_window.h"
#include "short_disk.h"
#include "state/program_state.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>

using zr9::ParGen_Settings;
using zr9::ui::Collapsible_Panel;
using zr9::ui::TFParGen;

namespace {

namespace fs = std::filesystem;

// The twelve fields that DHCP on the cable switches off.
const char* const Address_Fields[] = {
    "E_OPC_UA_Server_IP1",  "E_OPC_UA_Server_IP2",  "E_OPC_UA_Server_IP3",  "E_OPC_UA_Server_IP4",
    "E_OPC_UA_Server_SM1",  "E_OPC_UA_Server_SM2",  "E_OPC_UA_Server_SM3",  "E_OPC_UA_Server_SM4",
    "E_OPC_UA_Server_GAT1", "E_OPC_UA_Server_GAT2", "E_OPC_UA_Server_GAT3", "E_OPC_UA_Server_GAT4"};

// Looks a widget up by object name among all descendants (findChild searches recursively by
// default) and aborts the whole run with qFatal when none of type T has that name, so callers
// never see null and can dereference at once. With the default T any widget matches; a named
// widget of another type counts as missing because findChild filters by type.
template <typename T = QWidget> T* Find(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Shorthand for the many line edits; a widget of that name that is not a QLineEdit aborts the run
// like a missing one.
QLineEdit* Field(const QWidget& window, const char* name) {
    return Find<QLineEdit>(window, name);
}

// Types into whatever field has the focus, as a user would, so that a dot that moves the
// focus sends the next keys elsewhere.
void Type(QWidget& window, const QString& keys) {
    for (QChar key : keys)
        QTest::keyClick(window.focusWidget(), key.toLatin1());
}

// Wraps the given elements in the root element the settings file uses; the text goes in as given,
// with no escaping.
std::string Par_Gen(const std::string& children) {
    return "<Par_Gen>" + children + "</Par_Gen>";
}

// Builds one element such as <NTP_Poll_Time>60</NTP_Poll_Time>; name and text are inserted as
// given, so callers pass only plain names, digits and letters.
std::string Key(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// ZR9_SCREENSHOT_DIR is pasted in as a string literal at compile time. A failed save is recorded
// by QVERIFY2, but only this helper returns, so the calling test runs on to its later checks.
void Save_Screenshot(QWidget& window, const char* name) {
    const QString file = QStringLiteral(ZR9_SCREENSHOT_DIR "/") + QLatin1String(name);
    QVERIFY2(window.grab().save(file), qPrintable(file));
}

} // namespace

// Each private slot runs with a fresh temporary folder, program state and message recorder made by
// init and dropped by cleanup, so no settings file or message carries over from one slot to the
// next.
class Par_Gen_Window_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<zr9::test::Temp_Folder> folder_;
    // Holds the project folder and the file paths derived from it; every window is built on it, so
    // it must outlive any window a slot opens.
    std::unique_ptr<zr9::Program_State> state_;
    // The slots read its shown list and Last() to learn how many messages the window raised, of
    // which kind, and with what text.
    std::unique_ptr<zr9::test::Recording_Messages> messages_;

    // The path the window loads on showing and writes on a successful OK;
    // folder_->Write("ParGen.xml", ...) puts files at this path.
    fs::path File() const { return state_->ParGen_File; }

    // Shows the window as the main window does; every showing loads the file.
    std::unique_ptr<TFParGen> Open() {
        // The window keeps a reference to *state_; each slot's window is a local that dies before
        // cleanup resets state_, which keeps that order.
        auto window = std::make_unique<TFParGen>(*state_);
        window->show();
        // Waiting for exposure makes grabs, focus and synthetic clicks act on a window that is
        // really on screen; if it never appears the run stops rather than failing later in
        // confusing ways.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the settings window was not shown");
        return window;
    }

    // A table text as a QString, so expected messages can be compared without spelling out their
    // wording.
    QString Text(int n) const { return zr9::ui::Q(state_->Texts.Get_Text(n)); }

private slots:
    // Project_Dir is set before Set_Files so that the paths it fills in, File() among them, lie
    // inside the new temporary folder.
    void init() {
        folder_ = std::make_unique<zr9::test::Temp_Folder>();
        state_ = std::make_unique<zr9::Program_State>();
        state_->Project_Dir = folder_->path();
        state_->Set_Files();
        messages_ = std::make_unique<zr9::test::Recording_Messages>();
    }
    // Teardown runs in reverse order of init, so the folder and its files go last, after
    // everything that may refer to them.
    void cleanup() {
        messages_.reset();
        state_.reset();
        folder_.reset();
    }

    // With no file on disk the window shows built-in defaults; an empty poll time is refused on
    // OK, and once it is filled the saved file equals the defaults with only that value changed.
    void Without_A_File_The_Defaults_Show_And_OK_Waits_For_A_Poll_Time() {
        auto window = Open();
        // Pairs of field name and the exact text the defaults put in it; an empty text means the
        // field starts blank.
        const std::pair<const char*, const char*> shown[] = {
            {"E_EthConn_Device_Name", ""},    {"E_EthConn_Pri_DNS_IP1", "8"},
            {"E_EthConn_Sec_DNS_IP4", "8"},   {"E_OPC_UA_Server_IP1", "192"},
            {"E_OPC_UA_Server_IP2", "168"},   {"E_OPC_UA_Server_IP3", "0"},
            {"E_OPC_UA_Server_IP4", "10"},    {"E_OPC_UA_Server_SM3", "255"},
            {"E_OPC_UA_Server_SM4", "0"},     {"E_OPC_UA_Server_GAT4", "1"},
            {"E_OPC_UA_Server_Port", "4840"}, {"E_J1939_TimeOut", "0"},
            {"E_J1939_ID_Device", "0"},       {"E_NTP_Server_URL", ""},
            {"E_NTP_Poll_Time", ""}};
        for (const auto& [name, text] : shown)
            QCOMPARE(Field(*window, name)->text(), QString::fromLatin1(text));
        // No check box starts ticked; the object name in the failure message tells which one was.
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(Find<QComboBox>(*window, "CB_J1939_Baudrate")->currentText(),
                 QStringLiteral("250K"));
        Save_Screenshot(*window, "par_gen_defaults.png");

        // The first OK meets the empty poll time and is refused: one error, the window stays open,
        // and no file is written.
        QTest::mouseClick(Find<QPushButton>(*window, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(messages_->shown.size(), size_t{1});
        QVERIFY(messages_->shown[0].kind == zr9::ui::Message_Kind::Error);
        QCOMPARE(messages_->Last(),
                 QStringLiteral("Error NTP!! Poll Time must be between 0 and 10000000 seconds"));
        QVERIFY(window->isVisible());
        QVERIFY(!fs::exists(File()));

        // keyClicks appends to the empty field, so it now holds exactly "3600".
        QTest::keyClicks(Field(*window, "E_NTP_Poll_Time"), QStringLiteral("3600"));
        QTest::mouseClick(Find<QPushButton>(*window, "Btn_OK"), Qt::LeftButton);
        // Still one message: the accepted OK raises none of its own.
        QCOMPARE(messages_->shown.size(), size_t{1});
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(!window->isVisible());
        // A default-constructed struct with only the poll time set; equality with what was saved
        // shows every other default the window shows matches the struct's defaults.
        ParGen_Settings expected;
        expected.NTP_Poll_Time = "3600";
        const zr9::Result<ParGen_Settings> saved = zr9::Load_ParGen(File());
        QVERIFY(saved.ok());
        QVERIFY(saved.value() == expected);
    }

    // The demo file's values reach the fields as written, including the hex spelling "0x27", and
    // the boxes the file turns on show ticked.
    void The_Demo_Configuration_Shows_As_Its_File_Holds_It() {
        fs::copy_file(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck" / "ParGen.xml", File());
        auto window = Open();
        QCOMPARE(Field(*window, "E_EthConn_Device_Name")->text(), QStringLiteral("ZR9-Demo"));
        QCOMPARE(Field(*window, "E_EthConn_Sec_DNS_IP3")->text(), QStringLiteral("4"));
        QCOMPARE(Field(*window, "E_OPC_UA_Server_IP4")->text(), QStringLiteral("205"));
        QCOMPARE(Field(*window, "E_J1939_ID_Device")->text(), QStringLiteral("0x27"));
        QVERIFY(Find<QCheckBox>(*window, "CB_EthConn_Enable_DNS")->isChecked());
        QVERIFY(Find<QCheckBox>(*window, "CB_OPC_UA_Server_En_GAT")->isChecked());
        Save_Screenshot(*window, "par_gen_demo_truck.png");

        // Saved unchanged, number texts in their own spelling.
        const std::string before = zr9::test::Temp_Folder::Read(File());
        // Calls the OK handler directly instead of clicking; identical bytes before and after show
        // a round trip writes every value back in its original spelling.
        window->Btn_OKClick();
        QVERIFY(messages_->shown.empty());
        QCOMPARE(zr9::test::Temp_Folder::Read(File()), before);
    }

    // The file turns on DHCP for both cable and Wi-Fi, yet only the cable box shows ticked; the
    // Wi-Fi box stays unticked and disabled in every state checked here.
    void DHCP_On_The_Cable_Disables_The_Twelve_Address_Fields_And_Nothing_Else() {
        folder_->Write("ParGen.xml",
                       Par_Gen(Key("Eth_Conn_DHCP_Cable", "1") + Key("Eth_Conn_DHCP_WiFi", "1") +
                               Key("OPC_UA_Server_IP1", "10") + Key("OPC_UA_Server_GAT4", "254") +
                               Key("NTP_Poll_Time", "60")));
        auto window = Open();
        auto* dhcp = Find<QCheckBox>(*window, "CB_EthConn_En_DHCP_Cable");
        auto* wifi = Find<QCheckBox>(*window, "CB_EthConn_En_DHCP_WiFi");
        QVERIFY(dhcp->isChecked());
        QVERIFY(!wifi->isChecked());

        // Whatever the boxes say, only the address fields and the Wi-Fi box ever switch off.
        auto expect_enabled = [&](bool address_fields) {
            QStringList disabled;
            // Only widgets that take tab focus are counted, so labels, panels and other containers
            // never show up as disabled.
            for (QWidget* child : window->findChildren<QWidget*>())
                if ((child->focusPolicy() & Qt::TabFocus) && !child->isEnabled())
                    disabled << child->objectName();
            disabled.sort();
            // The Wi-Fi box is expected disabled every time; the twelve address fields join it
            // only while DHCP on the cable is on (address_fields false).
            QStringList expected{QStringLiteral("CB_EthConn_En_DHCP_WiFi")};
            if (!address_fields)
                for (const char* name : Address_Fields)
                    expected << QString::fromLatin1(name);
            expected.sort();
            QCOMPARE(disabled, expected);
        };
        // As loaded, DHCP on the cable is on, so the twelve fields and the Wi-Fi box are the
        // disabled ones.
        expect_enabled(false);
        Save_Screenshot(*window, "par_gen_dhcp.png");
        // Unticking DHCP enables the twelve address fields; the Wi-Fi box stays disabled.
        QTest::mouseClick(dhcp, Qt::LeftButton);
        expect_enabled(true);
        // Toggling the DNS and gateway boxes leaves every enabled state as it was, so no rule
        // hangs on those boxes.
        Find<QCheckBox>(*window, "CB_EthConn_Enable_DNS")->click();
        Find<QCheckBox>(*window, "CB_OPC_UA_Server_En_GAT")->click();
        expect_enabled(true);
        // Ticking DHCP again disables the same twelve fields.
        QTest::mouseClick(dhcp, Qt::LeftButton);
        expect_enabled(false);

        // The disabled fields keep their values, and so does the file.
        window->Btn_OKClick();
        // Disabled fields are still saved: IP1 keeps 10 and GAT4 keeps 254 from the file, and the
        // Wi-Fi flag is written false although the file had 1.
        QVERIFY(messages_->shown.empty());
        const zr9::Result<ParGen_Settings> saved = zr9::Load_ParGen(File());
        QVERIFY(saved.ok());
        QCOMPARE(saved->OPC_UA_Server_IP1, std::string("10"));
        QCOMPARE(saved->OPC_UA_Server_GAT4, std::string("254"));
        QVERIFY(saved->Eth_Conn_DHCP_Cable);
        QVERIFY(!saved->Eth_Conn_DHCP_WiFi);
    }

    // A dotted address typed into the first of four byte fields splits across all four, each dot
    // moving on to the next field.
    void A_Typed_Dotted_Address_Fills_The_Four_Fields() {
        auto window = Open();
        int n = 0;
        // The fields start as 1, 2, 3 and 4 so that each one visibly changes when overwritten.
        for (const char* name : {"E_OPC_UA_Server_IP1", "E_OPC_UA_Server_IP2",
                                 "E_OPC_UA_Server_IP3", "E_OPC_UA_Server_IP4"})
            Field(*window, name)->setText(QString::number(++n));
        QLineEdit* first = Field(*window, "E_OPC_UA_Server_IP1");
        first->setFocus();
        // Selecting all lets the first typed digit replace "1"; each field reached by a dot is
        // selected too, so "2", "3" and "4" are replaced the same way.
        first->selectAll();
        Type(*window, QStringLiteral("192.168.0.10"));
        QCOMPARE(first->text(), QStringLiteral("192"));
        QCOMPARE(Field(*window, "E_OPC_UA_Server_IP2")->text(), QStringLiteral("168"));
        QCOMPARE(Field(*window, "E_OPC_UA_Server_IP3")->text(), QStringLiteral("0"));
        QCOMPARE(Field(*window, "E_OPC_UA_Server_IP4")->text(), QStringLiteral("10"));
        // No dot follows the last part, so the focus stays on the fourth field.
        QCOMPARE(window->focusWidget(), Field(*window, "E_OPC_UA_Server_IP4"));
    }

    // Rows for the dot key: the field typed into, an optional field to disable first, where the
    // focus should end, and the text the starting field should keep.
    void A_Dot_Moves_On_Along_Its_Chain_Or_Is_Dropped_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("disabled"); // a field the test switches off first
        QTest::addColumn<QString>("focus");    // where the dot leaves the focus
        QTest::addColumn<QString>("text");     // what `from` holds afterwards
        // "8", "10" and "0" are the defaults of the starting fields, so an unchanged text shows
        // the dot moved the focus instead of being inserted.
        QTest::newRow("primary DNS runs on into secondary DNS") << "E_EthConn_Pri_DNS_IP4"
                                                                << ""
                                                                << "E_EthConn_Sec_DNS_IP1"
                                                                << "8";
        QTest::newRow("address runs on into mask") << "E_OPC_UA_Server_IP4"
                                                   << ""
                                                   << "E_OPC_UA_Server_SM1"
                                                   << "10";
        QTest::newRow("mask runs on into gateway") << "E_OPC_UA_Server_SM4"
                                                   << ""
                                                   << "E_OPC_UA_Server_GAT1"
                                                   << "0";
        // At the end of a chain there is no next field: the dot is dropped and the focus stays.
        QTest::newRow("end of the DNS chain") << "E_EthConn_Sec_DNS_IP4"
                                              << ""
                                              << "E_EthConn_Sec_DNS_IP4"
                                              << "8";
        QTest::newRow("end of the address chain") << "E_OPC_UA_Server_GAT4"
                                                  << ""
                                                  << "E_OPC_UA_Server_GAT4"
                                                  << "1";
        // A disabled next field stops the move, and the dot is dropped rather than typed.
        QTest::newRow("next field disabled") << "E_EthConn_Pri_DNS_IP1"
                                             << "E_EthConn_Pri_DNS_IP2"
                                             << "E_EthConn_Pri_DNS_IP1"
                                             << "8";
        // A field outside every chain takes the dot as an ordinary character, giving "4840.".
        QTest::newRow("no chain: the dot is typed") << "E_OPC_UA_Server_Port"
                                                    << ""
                                                    << "E_OPC_UA_Server_Port"
                                                    << "4840.";
    }
    void A_Dot_Moves_On_Along_Its_Chain_Or_Is_Dropped() {
        QFETCH(QString, from);
        QFETCH(QString, disabled);
        QFETCH(QString, focus);
        QFETCH(QString, text);
        auto window = Open();
        if (!disabled.isEmpty())
            Field(*window, qPrintable(disabled))->setEnabled(false);
        QLineEdit* field = Field(*window, qPrintable(from));
        field->setFocus();
        // Moves the cursor to the end without selecting, so the dot is appended rather than
        // replacing the text.
        field->end(false);
        Type(*window, QStringLiteral("."));
        QCOMPARE(field->text(), text);
        QCOMPARE(window->focusWidget()->objectName(), focus);
        // The field reached takes the next keys in place of its text.
        auto* reached = qobject_cast<QLineEdit*>(window->focusWidget());
        if (reached != field)
            QCOMPARE(reached->selectedText(), reached->text());
    }

    void A_Dot_Into_A_Collapsed_Panel_Is_Dropped() {
        // The address chain stays within its panel, so the mask fields are hidden along with
        // the address fields; the dot finds the next field not shown.
        auto window = Open();
        // The dot is sent straight to the IP4 field rather than to the focus widget, because
        // collapsing the panel hides that field and may move the focus away.
        QLineEdit* ip4 = Field(*window, "E_OPC_UA_Server_IP4");
        ip4->setFocus();
        Find<Collapsible_Panel>(*window, "CP_OPC_UA_Server")->Set_Collapsed(true);
        QTest::keyClick(ip4, '.');
        // The dot is neither inserted nor allowed to move on: the text stays "10" and the hidden
        // mask field does not get the focus.
        QCOMPARE(ip4->text(), QStringLiteral("10"));
        QVERIFY(window->focusWidget() != Field(*window, "E_OPC_UA_Server_SM1"));
    }

    // Three values are set: the poll time is valid, IP1 is out of range, and port 10000 is refused
    // once IP1 is corrected, so only the first wrong value is reported on each OK.
    void Only_The_First_Wrong_Value_Is_Reported() {
        auto window = Open();
        Field(*window, "E_NTP_Poll_Time")->setText(QStringLiteral("60"));
        Field(*window, "E_OPC_UA_Server_IP1")->setText(QStringLiteral("300"));
        Field(*window, "E_OPC_UA_Server_Port")->setText(QStringLiteral("10000"));

        window->Btn_OKClick();
        QCOMPARE(messages_->shown.size(), size_t{1});
        QCOMPARE(messages_->Last(),
                 QStringLiteral("Error OPC UA Server!! IP Address 1 must be between 0 and 255"));
        QVERIFY(window->isVisible());

        Field(*window, "E_OPC_UA_Server_IP1")->setText(QStringLiteral("10"));
        window->Btn_OKClick();
        QCOMPARE(messages_->shown.size(), size_t{2});
        // The port error is compared against table text 1136, so this check holds in any language.
        QCOMPARE(messages_->Last(), Text(1136));
        QVERIFY(!fs::exists(File()));

        Field(*window, "E_OPC_UA_Server_Port")->setText(QStringLiteral("4841"));
        // With both values corrected the OK raises no message and writes the file.
        window->Btn_OKClick();
        QCOMPARE(messages_->shown.size(), size_t{2});
        QVERIFY(fs::exists(File()));
        // What the user typed stays in the fields, whatever the checks said.
        QCOMPARE(Field(*window, "E_OPC_UA_Server_IP1")->text(), QStringLiteral("10"));
    }

    void A_Broken_File_Is_Reported_With_Its_Line_And_OK_Replaces_It() {
        folder_->Write("ParGen.xml", "<Par_Gen>\n<OPC_UA_Server_Port>502</OPC_UA_Server_Port>\n"
                                     "<NTP_Poll_Time>60</Par_Gen>\n");
        auto window = Open();
        QCOMPARE(messages_->shown.size(), size_t{1});
        QVERIFY(messages_->shown[0].kind == zr9::ui::Message_Kind::Error);
        QVERIFY2(messages_->Last().contains(zr9::ui::Q_Path(File())),
                 qPrintable(messages_->Last()));
        QVERIFY2(messages_->Last().contains(QStringLiteral("line 3")),
                 qPrintable(messages_->Last()));
        QCOMPARE(Field(*window, "E_OPC_UA_Server_Port")->text(), QStringLiteral("4840"));
        QCOMPARE(Field(*window, "E_NTP_Poll_Time")->text(), QString());

        // After the poll time is filled in, OK writes a valid file in place of the broken one,
        // with no further message.
        Field(*window, "E_NTP_Poll_Time")->setText(QStringLiteral("60"));
        window->Btn_OKClick();
        QCOMPARE(messages_->shown.size(), size_t{1});
        const zr9::Result<ParGen_Settings> saved = zr9::Load_ParGen(File());
        QVERIFY(saved.ok());
        QCOMPARE(saved->NTP_Poll_Time, std::string("60"));
    }

    void A_Failed_Save_Is_Reported_And_Keeps_The_Window_And_The_File() {
#ifdef ZR9_CAN_SIMULATE_SHORT_DISK
        // Only builds that define ZR9_CAN_SIMULATE_SHORT_DISK run this; the demo file is copied
        // first so there is an existing file to keep.
        fs::copy_file(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck" / "ParGen.xml", File());
        const std::string before = zr9::test::Temp_Folder::Read(File());
        auto window = Open();
        Field(*window, "E_EthConn_Device_Name")->setText(QStringLiteral("Renamed"));
        {
            // The short disk lives only in this block, so it affects the single OK call and
            // nothing after it.
            zr9::test::Short_Disk disk(64);
            window->Btn_OKClick();
        }
        QCOMPARE(messages_->shown.size(), size_t{1});
        QVERIFY(messages_->shown[0].kind == zr9::ui::Message_Kind::Error);
        QVERIFY2(messages_->Last().contains(zr9::ui::Q_Path(File())),
                 qPrintable(messages_->Last()));
        QVERIFY(window->isVisible());
        QVERIFY(window->result() != QDialog::Accepted);
        // The error names the file, the dialog is not accepted and stays open, and the file on
        // disk is byte for byte what it was before the attempted save.
        QCOMPARE(zr9::test::Temp_Folder::Read(File()), before);
#else
        QSKIP("no way to fill the disk here");
#endif
    }

    // Return, Enter and Escape in a field neither close the window nor raise a message; only the
    // Cancel button closes it, and nothing edited is written.
    void Cancel_Enter_And_Escape_Write_Nothing() {
        folder_->Write("ParGen.xml", Par_Gen(Key("Eth_Conn_Device_Name", "Gateway")));
        auto window = Open();
        QLineEdit* name = Field(*window, "E_EthConn_Device_Name");
        name->setText(QStringLiteral("Edited"));
        name->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(name, key);
        QVERIFY(window->isVisible());
        QVERIFY(messages_->shown.empty());

        QTest::mouseClick(Find<QPushButton>(*window, "Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        // Showing again reloads the file, so the edited text is discarded and the name shows
        // "Gateway" from disk.
        window->show();
        QCOMPARE(name->text(), QStringLiteral("Gateway"));
    }

    // Bit rate 12 matches no entry in the list; the poll time is set only so that OK passes its
    // checks and writes the file.
    void An_Unknown_Bit_Rate_Shows_No_Selection_And_Saves_Minus_One() {
        folder_->Write("ParGen.xml",
                       Par_Gen(Key("J1939_BAUDRATE", "12") + Key("NTP_Poll_Time", "1")));
        auto window = Open();
        // The unknown value leaves no entry selected (index -1), and the save writes -1 in its
        // place.
        QCOMPARE(Find<QComboBox>(*window, "CB_J1939_Baudrate")->currentIndex(), -1);
        window->Btn_OKClick();
        QVERIFY(zr9::test::Temp_Folder::Read(File()).find("<J1939_BAUDRATE>-1</J1939_BAUDRATE>") !=
                std::string::npos);
    }

    // A 40-character name from the file is kept whole; while it is that long a typed character is
    // refused, but deleting still works.
    void The_Device_Name_Takes_31_Typed_Characters_But_Keeps_A_Longer_Loaded_One() {
        const std::string long_name(40, 'n');
        folder_->Write("ParGen.xml", Par_Gen(Key("Eth_Conn_Device_Name", long_name)));
        auto window = Open();
        QLineEdit* name = Field(*window, "E_EthConn_Device_Name");
        QCOMPARE(name->text().size(), 40);
        name->setFocus();
        name->end(false);
        QTest::keyClick(name, 'x');
        QCOMPARE(name->text().size(), 40);
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text().size(), 39);

        // After clearing, typing 40 characters keeps only the first 31.
        name->clear();
        QTest::keyClicks(name, QString(40, QLatin1Char('a')));
        QCOMPARE(name->text(), QString(31, QLatin1Char('a')));
    }

    void A_New_Language_Changes_Every_Text_And_Keeps_The_Panel_Numbers() {
        auto window = Open();
        // Every text of the table becomes #n, so that each one shows where it went.
        std::string lng;
        // Each line has the form "STRn = #n" with CRLF, for n from 0 to Text_Count - 1, so every
        // table text becomes its own number.
        for (int n = 0; n < zr9::Text_Count; ++n)
            lng += "STR" + std::to_string(n) + " = #" + std::to_string(n) + "\r\n";
        // Write returns the path of the file it wrote, which goes straight to Load_Lng_File;
        // Set_Lang then applies the new table to the window already open.
        QVERIFY(state_->Texts.Load_Lng_File(folder_->Write("Test.lng", lng)));
        window->Set_Lang();

        auto text = [](int n) { return QStringLiteral("#%1").arg(n); };
        QCOMPARE(window->windowTitle(), text(400));
        QCOMPARE(Find<QLabel>(*window, "L_SW_Desc")->text(), text(401));
        QCOMPARE(Find<QPushButton>(*window, "Btn_OK")->text(), text(402));
        QCOMPARE(Find<QPushButton>(*window, "Btn_Cancel")->text(), text(403));
        QCOMPARE(Find(*window, "Btn_OK")->toolTip(), text(404));
        QCOMPARE(Find(*window, "Btn_Cancel")->toolTip(), text(405));

        // Panel captions keep their "1. " to "4. " prefix, with only the text after it coming from
        // the table.
        const std::pair<const char*, QString> panels[] = {
            {"CP_Ethernet_Connection", QStringLiteral("1. #1151")},
            {"CP_OPC_UA_Server", QStringLiteral("2. #406")},
            {"CP_J1939", QStringLiteral("3. #616")},
            {"CP_NTP", QStringLiteral("4. #564")}};
        for (const auto& [name, caption] : panels)
            QCOMPARE(Find<Collapsible_Panel>(*window, name)->Caption(), caption);

        // A row is matched first as a check box CB_name; failing that, as a label L_name with an
        // E_ field, or as byte fields name1 to name4 when bytes is 4.
        struct Texts {
            const char* name; // a byte row when it ends in a digit-less prefix with bytes > 0
            int label;        // the label's text, or the check box's caption; -1 for none
            int hint;         // the hint of the (first) field
            int bytes;        // 4 for a row of byte fields named name1..name4
        };
        const Texts rows[] = {
            {"EthConn_Device_Name", 1152, 1153, 0},  {"EthConn_En_DHCP_Cable", 1154, 1155, 0},
            {"EthConn_En_DHCP_WiFi", 1156, 1157, 0}, {"EthConn_Enable_DNS", 1158, 1159, 0},
            {"EthConn_Pri_DNS_IP", 1160, 1161, 4},   {"EthConn_Sec_DNS_IP", 1165, 1166, 4},
            {"OPC_UA_Server_IP", 407, 408, 4},       {"OPC_UA_Server_SM", 412, 413, 4},
            {"OPC_UA_Server_En_GAT", 417, 418, 0},   {"OPC_UA_Server_GAT", -1, 419, 4},
            {"OPC_UA_Server_Port", 1134, 1135, 0},   {"J1939_Baudrate", 617, 618, 0},
            {"J1939_TimeOut", 619, 620, 0},          {"J1939_Enable_Peer_To_Peer", 621, 622, 0},
            {"J1939_ID_Device", 623, 624, 0},        {"NTP_Server_URL", 565, 566, 0},
            {"NTP_Poll_Time", 567, 568, 0}};
        // For a byte row the hints count up from the first: "OPC_UA_Server_IP" with hint 408
        // expects the fields E_OPC_UA_Server_IP1 to IP4 to carry hints 408, 409, 410 and 411.
        for (const Texts& row : rows) {
            const QString name = QString::fromLatin1(row.name);
            QWidget* check_box = window->findChild<QCheckBox*>(QStringLiteral("CB_") + name);
            // The check box row is settled by its caption and tooltip alone; nothing else is
            // looked for under that name.
            if (check_box) {
                QCOMPARE(static_cast<QCheckBox*>(check_box)->text(), text(row.label));
                QCOMPARE(check_box->toolTip(), text(row.hint));
                continue;
            }
            // -1 skips the label check; the gateway row has no label of its own, its box standing
            // in that place.
            if (row.label >= 0)
                QCOMPARE(Find<QLabel>(*window, qPrintable(QStringLiteral("L_") + name))->text(),
                         text(row.label));
            if (row.bytes == 0) {
                QWidget* field = window->findChild<QWidget*>(QStringLiteral("E_") + name);
                // The bit rate row has no E_ field; its widget is the combo box CB_J1939_Baudrate,
                // found here as a plain widget because the QCheckBox lookup above filtered it out
                // by type.
                if (!field)
                    field = Find(*window, qPrintable(QStringLiteral("CB_") + name));
                QCOMPARE(field->toolTip(), text(row.hint));
            }
            for (int i = 0; i < row.bytes; ++i)
                QCOMPARE(Field(*window, qPrintable(QStringLiteral("E_%1%2").arg(name).arg(i + 1)))
                             ->toolTip(),
                         text(row.hint + i));
        }

        // Nothing of English is left: every label but the code and the dots is a table text.
        static const QRegularExpression table_text(QStringLiteral("^#\\d+$"));
        // Every label except the code label and the "." separators between byte fields must read
        // "#n", so any text left out of Set_Lang shows up here.
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->objectName() == QStringLiteral("L_SW_Code") ||
                label->text() == QStringLiteral("."))
                continue;
            QVERIFY2(table_text.match(label->text()).hasMatch(), qPrintable(label->text()));
        }
        Save_Screenshot(*window, "par_gen_language.png");
    }

    // The window opens at 460 by 700, and the four panels stack from the top with no gaps: tops 0,
    // 206, 356 and 506, 600 pixels in all.
    void The_Layout_Follows_The_Grid() {
        auto window = Open();
        QCOMPARE(window->width(), 460);
        QCOMPARE(window->height(), 700);

        const std::pair<const char*, int> panels[] = {{"CP_Ethernet_Connection", 206},
                                                      {"CP_OPC_UA_Server", 150},
                                                      {"CP_J1939", 150},
                                                      {"CP_NTP", 94}};
        int top = 0;
        for (const auto& [name, height] : panels) {
            auto* panel = Find<Collapsible_Panel>(*window, name);
            QCOMPARE(panel->y(), top);
            QCOMPARE(panel->height(), height);
            QCOMPARE(panel->x(), 0);
            top += height;
        }

        // Places inside a panel, below its 24-pixel header.
        struct Place {
            const char* name;
            QRect rect;
        };
        const Place places[] = {{"E_EthConn_Device_Name", {191, 9, 238, 21}},
                                {"L_EthConn_Device_Name", {14, 9, 175, 21}},
                                {"CB_EthConn_En_DHCP_Cable", {14, 37, 415, 21}},
                                {"CB_EthConn_En_DHCP_WiFi", {14, 65, 415, 21}},
                                {"CB_EthConn_Enable_DNS", {14, 93, 415, 21}},
                                {"E_EthConn_Pri_DNS_IP1", {191, 121, 55, 21}},
                                {"E_EthConn_Sec_DNS_IP4", {374, 149, 55, 21}},
                                {"E_OPC_UA_Server_IP2", {252, 9, 55, 21}},
                                {"E_OPC_UA_Server_SM3", {313, 37, 55, 21}},
                                {"CB_OPC_UA_Server_En_GAT", {14, 65, 175, 21}},
                                {"E_OPC_UA_Server_GAT4", {374, 65, 55, 21}},
                                {"E_OPC_UA_Server_Port", {191, 93, 238, 21}},
                                {"CB_J1939_Baudrate", {191, 9, 238, 21}},
                                {"E_J1939_TimeOut", {191, 37, 238, 21}},
                                {"CB_J1939_Enable_Peer_To_Peer", {14, 65, 415, 21}},
                                {"E_J1939_ID_Device", {191, 93, 238, 21}},
                                {"L_NTP_Server_URL", {14, 9, 175, 21}},
                                {"E_NTP_Poll_Time", {191, 37, 238, 21}}};
        for (const Place& place : places) {
            QWidget* widget = Find(*window, place.name);
            // A field's parent is the panel's body and its grandparent the panel; a widget placed
            // any deeper fails the QVERIFY.
            auto* panel = qobject_cast<Collapsible_Panel*>(widget->parentWidget()->parentWidget());
            QVERIFY(panel);
            // The header height is subtracted, so the device name field's top of 9 means 9 pixels
            // below the header.
            const QPoint at =
                widget->mapTo(panel, QPoint(0, 0)) - QPoint(0, Collapsible_Panel::Header_Height);
            QCOMPARE(QRect(at, widget->size()), place.rect);
        }

        // The look of the headers and the fields.
        QWidget* header = Find<Collapsible_Panel>(*window, "CP_NTP")->Header();
        QCOMPARE(header->height(), 24);
        QCOMPARE(header->font().pixelSize(), 15);
        QVERIFY(header->font().bold());
        QCOMPARE(Field(*window, "E_NTP_Poll_Time")->font().pixelSize(), 11);
        QCOMPARE(Find(*window, "CB_J1939_Enable_Peer_To_Peer")->font().pixelSize(), 11);
        // Pixel (4, 4) of the header's grab falls on its background, which must be this colour.
        QCOMPARE(header->grab().toImage().pixelColor(4, 4), QColor(0xE7, 0xD8, 0xD8));

        // The strips and the buttons at the right edge.
        for (const char* name : {"Btn_OK", "Btn_Cancel"})
            QCOMPARE(Find(*window, name)->size(), QSize(110, 28));
        // Cancel's right edge stays inside the 460-pixel width, and its top sits 34 pixels above
        // the bottom edge, at 666.
        QVERIFY(Find(*window, "Btn_Cancel")->mapTo(window.get(), QPoint(110, 0)).x() <= 460);
        QCOMPARE(Find(*window, "Btn_Cancel")->mapTo(window.get(), QPoint(0, 0)).y(), 700 - 34);
        QCOMPARE(Find(*window, "Title_Band")->height(), 69);

        // The height is free, the width is not.
        window->resize(700, 500);
        QCOMPARE(window->width(), 460);
        QCOMPARE(window->height(), 500);
    }

    // Walks the whole focus chain once from the device name back to it, keeping only enabled
    // widgets that take tab focus; the Wi-Fi box is missing because it is disabled, and the
    // address fields are present because DHCP starts off.
    void Tab_Follows_The_Rows_Panel_After_Panel() {
        auto window = Open();
        QStringList order;
        QWidget* widget = Field(*window, "E_EthConn_Device_Name");
        do {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
                order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != Field(*window, "E_EthConn_Device_Name"));
        QStringList expected{"E_EthConn_Device_Name", "CB_EthConn_En_DHCP_Cable",
                             "CB_EthConn_Enable_DNS"};
        for (const char* row : {"E_EthConn_Pri_DNS_IP", "E_EthConn_Sec_DNS_IP",
                                "E_OPC_UA_Server_IP", "E_OPC_UA_Server_SM"})
            for (int i = 1; i <= 4; ++i)
                expected << QStringLiteral("%1%2").arg(QLatin1String(row)).arg(i);
        expected << "CB_OPC_UA_Server_En_GAT";
        for (int i = 1; i <= 4; ++i)
            expected << QStringLiteral("E_OPC_UA_Server_GAT%1").arg(i);
        expected << "E_OPC_UA_Server_Port"
                 << "CB_J1939_Baudrate"
                 << "E_J1939_TimeOut"
                 << "CB_J1939_Enable_Peer_To_Peer"
                 << "E_J1939_ID_Device"
                 << "E_NTP_Server_URL"
                 << "E_NTP_Poll_Time"
                 << "Btn_OK"
                 << "Btn_Cancel";
        QCOMPARE(order, expected);
    }

    void A_Header_Click_Collapses_Its_Panel_And_The_Next_Ones_Move_Up() {
        auto window = Open();
        auto* panel = Find<Collapsible_Panel>(*window, "CP_OPC_UA_Server");
        // Collapsing leaves only the 24-pixel header, so the J1939 panel moves up to 206 + 24;
        // QTRY allows for a layout that settles in the event loop.
        QTest::mouseClick(panel->Header(), Qt::LeftButton);
        QVERIFY(panel->Is_Collapsed());
        QCOMPARE(panel->height(), 24);
        QTRY_COMPARE(Find(*window, "CP_J1939")->y(), 206 + 24);
        QVERIFY(!Field(*window, "E_OPC_UA_Server_IP1")->isVisible());
        Save_Screenshot(*window, "par_gen_collapsed.png");

        QTest::mouseClick(panel->Header(), Qt::LeftButton);
        QVERIFY(!panel->Is_Collapsed());
        // Expanding brings the panel back to 150 pixels, and the J1939 panel returns to 206 + 150.
        QTRY_COMPARE(Find(*window, "CP_J1939")->y(), 206 + 150);
        QVERIFY(Field(*window, "E_OPC_UA_Server_IP1")->isVisible());
    }

    void The_Chevron_Turns_Red_Under_The_Mouse() {
        auto window = Open();
        QWidget* header = Find<Collapsible_Panel>(*window, "CP_J1939")->Header();
        // Looks for a strongly red pixel (red above 200, green and blue below 80) in the rightmost
        // 32 columns of the header's grab.
        auto has_red = [&] {
            const QImage image = header->grab().toImage();
            for (int x = image.width() - 32; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor colour = image.pixelColor(x, y);
                    if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80)
                        return true;
                }
            return false;
        };
        QVERIFY(!has_red());
        // Enter and leave events are sent straight to the header, so the result does not depend on
        // where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(header, &enter);
        QVERIFY(has_red());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(header, &leave);
        QVERIFY(!has_red());
    }

    void The_Wheel_Scrolls_The_Panels_By_The_System_Lines_Whatever_Its_Delta() {
        auto window = Open();
        // At 560 pixels high the 600 pixels of panels no longer fit, so the scroll area has a
        // range to move in.
        window->resize(460, 560);
        // The system's lines-per-notch setting is replaced by a function returning 3, so each step
        // below is known in advance.
        window->Set_Wheel_Scroll_Lines([] { return 3; });
        QScrollBar* bar = window->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 3 * bar->singleStep());
        // Sends one wheel event at the centre of the widget with a vertical angle delta; a
        // negative delta scrolls down.
        auto wheel = [&](QWidget* under, int delta) {
            const QPointF at(under->width() / 2.0, under->height() / 2.0);
            QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &event);
        };
        auto* rates = Find<QComboBox>(*window, "CB_J1939_Baudrate");
        QWidget* timeout = Field(*window, "E_J1939_TimeOut");

        // Over a drop-down list too: the panels scroll and the list keeps its rate.
        wheel(rates, -1200);
        QCOMPARE(bar->value(), 3 * bar->singleStep());
        QCOMPARE(rates->currentText(), QStringLiteral("250K"));
        // Even a delta of +1 scrolls up by a full 3 lines, which brings the bar back to 0.
        wheel(timeout, 1);
        QCOMPARE(bar->value(), 0);

        // When the system gives 0 or -1 lines, the wheel does not scroll the panels at all.
        for (int lines : {0, -1}) {
            window->Set_Wheel_Scroll_Lines([lines] { return lines; });
            wheel(timeout, -120);
            QCOMPARE(bar->value(), 0);
        }

        // Outside the panels the wheel is none of this window's business.
        window->Set_Wheel_Scroll_Lines([] { return 3; });
        // Over the OK button, outside the scroll area, the wheel leaves the panels where they are.
        wheel(Find(*window, "Btn_OK"), -120);
        QCOMPARE(bar->value(), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init and cleanup around
// each; the .moc include is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(Par_Gen_Window_Test)
#include "test_ui_par_gen_window.moc"
