/*
 * Builds a fixed-size Qt dialog for an Ethernet update: a title band, four address octet fields,
 * an update option list with a read-back check box, and Cancel and Update buttons. Each show
 * requested by the program refills the texts and restores the address and options from
 * Program_State. An event filter on the octet fields turns a typed dot into a move to the next
 * field. Update checks the address, pings the device while events keep being processed, asks for
 * confirmation when the image differs from the last one written there, stores the choices, writes
 * the job and starts the updater, calling after_update_ when the updater exits 0.
 */
#include "update/ui/boot_window.h"

#include "common/fill_text.h"
#include "common/project_files.h"
#include "common/ui/look.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "common/value_rules.h"
#include "compare/compare_texts.h"
#include "compare/config_compare.h"
#include "history/update_history.h"
#include "state/program_state.h"
#include "update/protocol/udp_socket.h"
#include "update/update_job.h"
#include "update/update_texts.h"
#include "update/updater_program.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace zr9::ui {

namespace {

constexpr int Client_Width = 449;
constexpr int Address_Band_Height = 49;
constexpr int Options_Band_Height = 72;
// The bands are stacked top to bottom, so the height is their sum and each band's top is the sum
// of the heights above it.
constexpr int Client_Height =
    Title_Band_Height + Address_Band_Height + Options_Band_Height + Button_Band_Height;

constexpr int Margin = 16;
constexpr int Octet_Width = 44;
constexpr int Octet_Height = 21;
constexpr int Dot_Width = 12;
constexpr int Update_Button_Width = 180;

// Bands span the whole client width, and their children are placed relative to the band.
QWidget* Make_Band(QWidget* parent, const char* name, int top, int height) {
    auto* band = new QWidget(parent);
    band->setObjectName(QString::fromLatin1(name));
    band->setGeometry(0, top, Client_Width, height);
    return band;
}

QLabel* Make_Label(QWidget* band, const char* name, int left, int top) {
    auto* label = new QLabel(band);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    return label;
}

} // namespace

// A null opener falls back to Open_Echo_Client, and a null clock falls back to the system tick
// clock.
TFBoot::TFBoot(Program_State& state, Start_Program_Function start_program, QWidget* parent,
               Echo_Client_Opener open_echo_client, Tick_Clock* clock)
    : QDialog(parent), state_(state), start_program_(std::move(start_program)),
      open_echo_client_(open_echo_client ? std::move(open_echo_client)
                                         : Echo_Client_Opener([] { return Open_Echo_Client(); })),
      clock_(clock ? *clock : System_Tick_Clock()) {
    setObjectName(QStringLiteral("TFBoot"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(Program_Font());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    setPalette(palette);
    setFixedSize(Client_Width, Client_Height);

    const Title_Band title = Make_Title_Band(this, Q(state_.SW_Code));
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    QWidget* address_band = Make_Band(this, "Address_Band", Title_Band_Height, Address_Band_Height);
    L_IP_Address = Make_Label(address_band, "L_IP_Address", Margin, 6);
    QLineEdit** fields[] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    for (int i = 0; i < 4; ++i) {
        // The fields sit side by side with a dot label between them. Field i starts at 16 + i ×
        // 56, so the fourth field starts at 184.
        const int left = Margin + i * (Octet_Width + Dot_Width);
        auto* field = new QLineEdit(QStringLiteral("0"), address_band);
        field->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        field->setGeometry(left, 22, Octet_Width, Octet_Height);
        field->setAlignment(Qt::AlignCenter);
        // The filter sends each field's key presses through eventFilter, where a dot is handled.
        field->installEventFilter(this);
        *fields[i] = field;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), address_band);
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            dot->setGeometry(left + Octet_Width, 22, Dot_Width, Octet_Height - 4);
        }
    }

    QWidget* options_band = Make_Band(this, "Options_Band", Title_Band_Height + Address_Band_Height,
                                      Options_Band_Height);
    L_Update_Option = Make_Label(options_band, "L_Update_Option", Margin, 6);
    CB_Update_Options = new QComboBox(options_band);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setGeometry(Margin, 23, 220, 22);
    CB_Update_Option_Read_Back = new QCheckBox(options_band);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setGeometry(Margin, 49, Client_Width - 2 * Margin, 18);

    QWidget* button_band =
        Make_Band(this, "Button_Band", Client_Height - Button_Band_Height, Button_Band_Height);
    button_band->setAutoFillBackground(true);
    QPalette band_palette = button_band->palette();
    band_palette.setColor(QPalette::Window, Qt::white);
    button_band->setPalette(band_palette);
    Btn_Cancel = Make_Band_Button(button_band, "Btn_Cancel", Margin);
    Btn_Update =
        Make_Band_Button(button_band, "Btn_Update", Client_Width - Margin - Update_Button_Width);
    // Only the width changes here, so the button's right edge lands Margin from the dialog's right
    // edge.
    Btn_Update->resize(Update_Button_Width, Btn_Update->height());
    // Enter in an octet field must neither cancel nor start an update.
    for (QPushButton* button : {Btn_Cancel, Btn_Update}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::Btn_CancelClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

    // Tab moves through the octets from left to right, then the option list, the check box, Cancel
    // and Update.
    setTabOrder(E_IP1, E_IP2);
    setTabOrder(E_IP2, E_IP3);
    setTabOrder(E_IP3, E_IP4);
    setTabOrder(E_IP4, CB_Update_Options);
    setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Update);

    // Setting the texts here gives the widgets their labels before the first show; FormShow sets
    // them again.
    Set_Lang();
}

QString TFBoot::Text(int n) const {
    return Q(state_.Texts.Get_Text(n));
}

void TFBoot::Set_Lang() {
    setWindowTitle(Text(boot_text::Caption));
    L_SW_Desc->setText(Text(boot_text::Description));
    // Label texts differ by language, so each label is resized to fit after its text is set.
    L_SW_Desc->adjustSize();
    L_IP_Address->setText(Text(boot_text::Address_Label));
    L_IP_Address->adjustSize();
    E_IP1->setToolTip(Text(boot_text::Octet_1_Hint));
    E_IP2->setToolTip(Text(boot_text::Octet_2_Hint));
    E_IP3->setToolTip(Text(boot_text::Octet_3_Hint));
    E_IP4->setToolTip(Text(boot_text::Octet_4_Hint));
    L_Update_Option->setText(Text(boot_text::Update_Option_Label));
    L_Update_Option->adjustSize();
    // Refilling the list selects index 0; FormShow restores the stored option afterwards.
    CB_Update_Options->clear();
    CB_Update_Options->addItems({Text(boot_text::Option_Firmware_And_Configuration),
                                 Text(boot_text::Option_Firmware),
                                 Text(boot_text::Option_Configuration)});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Options->setToolTip(Text(boot_text::Update_Options_Hint));
    CB_Update_Option_Read_Back->setText(Text(boot_text::Read_Back));
    CB_Update_Option_Read_Back->setToolTip(Text(boot_text::Read_Back_Hint));
    Btn_Cancel->setText(Text(boot_text::Cancel));
    Btn_Cancel->setToolTip(Text(boot_text::Cancel_Hint));
    Btn_Update->setText(Text(boot_text::Update));
    Btn_Update->setToolTip(Text(boot_text::Update_Hint));
}

void TFBoot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows requested by the program refill the form. A spontaneous show from the window
    // system, such as restoring a minimised window, keeps what the user typed.
    if (!event->spontaneous())
        FormShow();
}

void TFBoot::FormShow() {
    Set_Lang();
    L_SW_Code->setText(Q(state_.SW_Code));
    L_SW_Code->adjustSize();

    setFixedSize(Client_Width, Client_Height);
    // The dialog is centred on its own screen using the frame geometry, so the title bar is
    // counted.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // An empty stored address, or one that cannot be split, leaves the fields as they are.
    if (!state_.Device_IP.empty()) {
        const Split_Address split = Split_IP_Address(state_.Device_IP);
        if (split.valid) {
            QLineEdit* fields[] = {E_IP1, E_IP2, E_IP3, E_IP4};
            for (int i = 0; i < 4; ++i)
                fields[i]->setText(Q(split.octets[static_cast<std::size_t>(i)]));
        }
    }

    // The stored option and read-back choice replace the index 0 that Set_Lang selected.
    CB_Update_Options->setCurrentIndex(state_.Update_Option_Index);
    CB_Update_Option_Read_Back->setChecked(state_.Update_Read_Back);

    // Focus is set only when the first field can take it.
    if (E_IP1->isVisible() && E_IP1->isEnabled())
        Enter_Field(E_IP1);
}

void TFBoot::Enter_Field(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only single-character key presses on line edits are handled. KeyPress sets the key to
        // null when it has used it, and returning true then keeps the dot out of the field.
        if (field && text.size() == 1) {
            QChar key = text.front();
            KeyPress(field, key);
            if (key.isNull())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFBoot::KeyPress(QLineEdit* Sender, QChar& Key) {
    if (Key != QLatin1Char('.'))
        return;
    QLineEdit* next = nullptr;
    if (Sender == E_IP1)
        next = E_IP2;
    else if (Sender == E_IP2)
        next = E_IP3;
    else if (Sender == E_IP3)
        next = E_IP4;
    else if (Sender != E_IP4)
        return;
    if (next && next->isVisible() && next->isEnabled())
        Enter_Field(next);
    // A dot in the fourth field is swallowed without moving focus.
    Key = QChar();
}

QString TFBoot::Address_Text() const {
    // The fields are joined as typed with nothing checked, so fields 192, 168, empty and 1 give
    // "192.168..1".
    return E_IP1->text() + QLatin1Char('.') + E_IP2->text() + QLatin1Char('.') + E_IP3->text() +
           QLatin1Char('.') + E_IP4->text();
}

bool TFBoot::Check_Device(const QString& address) {
    // processEvents keeps the window painting and responding while the ping waits, which is why a
    // second click can arrive during the check.
    return ping_.Send_Ping(Utf8(address), open_echo_client_, clock_,
                           [] { QCoreApplication::processEvents(); });
}

bool TFBoot::Send_Ping() {
    return Check_Device(Address_Text());
}

void TFBoot::Btn_UpdateClick() {
    // Messages are handled while the device is checked: a second click must not start a
    // second check inside the first.
    if (Form_Type != Form_Type_Ethernet_Update || checking_)
        return;
    // The address checked is the one stored and written, even if the fields change meanwhile.
    const QString address = Address_Text();
    // Never an echo request to an address no device can have; the job would be refused too.
    if (!Parse_Device_Address(Utf8(address))) {
        Show_Error(this, Text(boot_text::Address_Error));
        return;
    }
    checking_ = true;
    // The disabled button also shows the user that a check is running.
    Btn_Update->setEnabled(false);
    const bool answered = Check_Device(address);
    Btn_Update->setEnabled(true);
    checking_ = false;

    if (!answered) {
        // A reply without data is shown as a warning that no device was found; every other failure
        // is shown as an address error.
        if (ping_.ping_res == Ping_Reply_Without_Data)
            Show_Message(this, Message_Kind::Warning, Text(boot_text::Device_Not_Found));
        else
            Show_Error(this, Text(boot_text::Address_Error));
        return;
    }

    // What the image changes in the device, against the last image written there, before
    // anything is written.
    if (!Confirm_Changes(Ipv4_Text(*Parse_Device_Address(Utf8(address))),
                         CB_Update_Options->currentIndex()))
        return;

    // The choices are stored only after the user has confirmed, and the job is then written from
    // these same stored values.
    state_.Device_IP = Utf8(address);
    state_.Update_Option_Index = CB_Update_Options->currentIndex();
    state_.Update_Read_Back = CB_Update_Option_Read_Back->isChecked();
    const Status job = Compile_XML_Parameter_New_Boot(
        state_.Workspace_Dir, state_.Master_Dir, state_.Project_Dir, state_.Device_IP,
        state_.Update_Option_Index, state_.Update_Read_Back);
    if (!job) {
        Show_Error(this, Q(Message_With_Details(
                             state_.Texts.Get_Text(boot_text::Job_Not_Written),
                             job.error().Describe(&state_.Texts, state_.Workspace_Dir),
                             state_.Texts.Get_Text(boot_text::Job_Not_Written_Advice))));
        return;
    }
    // Without a start function the job file is written but no updater runs.
    if (!start_program_)
        return;
    const Program_Exit ended =
        start_program_(Updater_Program(state_.Workspace_Dir), std::string(), Start_Shown);
    // The updater exits 0 only when the device took every operation.
    if (ended == 0 && after_update_)
        after_update_();
}

bool TFBoot::Confirm_Changes(const std::string& device, int update_option) {
    // The firmware-only option writes no configuration, so only the two options that do are
    // compared.
    if (update_option != Update_Firmware_And_Configuration && update_option != Update_Configuration)
        return true;
    const Text_Table& texts = state_.Texts;
    // An unreadable history or bank set still leads to a question that names the device and the
    // error, rather than going on without asking.
    auto unreadable = [&](const Error& error) {
        return Fill_Placeholders(texts.Get_Text(compare_text::History_Unreadable),
                                 {device, error.Describe(&texts)}) +
               "\n\n" + texts.Get_Text(compare_text::Write_Question);
    };
    std::string question;
    const Result<std::vector<History_Entry>> history = Read_History(state_.Project_Dir);
    if (!history) {
        question = unreadable(history.error());
    } else {
        const std::optional<History_Entry> last = Last_Update_To(*history, device);
        if (!last)
            return true; // nothing written there yet from this configuration
        // The banks step 6 has just built; when they cannot be read, the updater says so.
        const std::filesystem::path bin = state_.Project_Dir / Bin_Folder_Name;
        const Result<Image_Banks> now =
            Read_Bank_Files({bin / Bank1_File_Name, bin / Bank2_File_Name});
        if (!now)
            return true;
        const Result<History_Banks> written = Read_History_Banks(*last);
        if (!written) {
            question = unreadable(written.error());
        } else {
            // The earlier image uses the banks stored with the history entry, with file paths
            // inside that entry's folder.
            Image_Banks before;
            before.bank1 = written->bank1;
            before.bank2 = written->bank2;
            before.bank1_file = last->folder / Bank1_File_Name;
            before.bank2_file = last->folder / Bank2_File_Name;
            const Result<std::vector<Difference>> changes = Compare_Images(before, *now, texts);
            if (!changes)
                question = unreadable(changes.error());
            else if (changes->empty())
                return true;
            else
                question = Write_Anyway_Question(*changes, device, last->time, texts);
        }
    }
    // The user's choice between Continue and Cancel decides whether the update goes on.
    return Ask_Choice(this, Q(question), Text(compare_text::Continue_Button),
                      Text(compare_text::Cancel_Button));
}

void TFBoot::Btn_CancelClick() {
    // Closes the dialog with the rejected result.
    reject();
}

} // namespace zr9::ui
