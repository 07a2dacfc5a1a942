/*
 * The main window: it lays out its labels and buttons, runs the windowless start-up, and fills its
 * texts from the text table. It dispatches each button to a step. The step and options dialogs are
 * created together on the first click and kept for reuse; their results flow back through
 * Program_State, which they all share. Test hooks in Main_Window_Options replace opening
 * addresses, the version check, modal display, report file choice and program start. A single
 * timer runs the version check, and the settings are saved when the options are accepted and when
 * the window closes.
 */
#include "app/ui/main_window.h"

#include "app/app_texts.h"
#include "app/configurations.h"
#include "app/settings_file.h"
#include "app/start_up.h"
#include "app/ui/about_dialog.h"
#include "app/ui/band_buttons.h"
#include "app/ui/click_label.h"
#include "app/ui/new_project_dialog.h"
#include "app/ui/open_conf_dialog.h"
#include "app/ui/program_icons.h"
#include "app/ui/soft_options_window.h"
#include "app/ui/version_check_client.h"
#include "app/version_check.h"
#include "common/fill_text.h"
#include "common/project_files.h"
#include "common/ui/look.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "common/utf8_path.h"
#include "image/image_builder.h"
#include "j1939/ui/receive_window.h"
#include "j1939/ui/transmit_window.h"
#include "lint/lint_texts.h"
#include "lint/list_lint.h"
#include "opcua/ui/opcua_window.h"
#include "report/commissioning_report.h"
#include "report/project_lists.h"
#include "report/report_texts.h"
#include "report/ui/data_areas_window.h"
#include "report/ui/report_file.h"
#include "settings/ui/par_gen_window.h"
#include "update/ui/boot_window.h"
#include "update/update_job.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace zr9::ui {

namespace {

constexpr int Client_Width = 694;
constexpr int Right_Margin = 8;
constexpr int Step_Left = 80;
constexpr int Step_Top = 112;
constexpr int Step_Pitch = 44;
constexpr QSize Step_Button_Size{170, 36};
constexpr int Step_Icon_Size = 24;
constexpr int Icon_Button_Size = 50;
constexpr int Icon_Button_Icon_Size = 32;

// Step 1 sits at 112; each later step is 44 pixels lower, so step 6 is at 112 + 44 * 5 = 332.
int Step_Button_Top(int step) {
    return Step_Top + Step_Pitch * (step - 1);
}

void Make_Grey(QWidget* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Label_Grey);
    label->setPalette(palette);
}

void Paint_Silver(QWidget* shape, QPalette::ColorRole role) {
    QPalette palette = shape->palette();
    palette.setColor(role, QColor(0xC0, 0xC0, 0xC0));
    shape->setPalette(palette);
}

void Make_Bold(QWidget* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

void Set_Label_Text(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

// Empty hooks are replaced with the real behaviour before FormCreate, so every later call can
// invoke them without checking.
TFQuilloneFirmWare::TFQuilloneFirmWare(Program_State& state,
                                       const std::filesystem::path& workspace_dir,
                                       Main_Window_Options options, QWidget* parent)
    : QWidget(parent), state_(state), options_(std::move(options)) {
    options_.open_address = Or_Default(std::move(options_.open_address));
    if (!options_.check_version)
        options_.check_version = [] { return Check_Version(); };
    if (!options_.show_modal)
        options_.show_modal = [](QDialog& dialog) { return dialog.exec(); };
    // Message boxes take their texts from this state's table until the destructor clears the link
    // again.
    Set_Message_Texts(&state_.Texts);
    FormCreate(workspace_dir);
}

// Cleared so that no message box reads the table after the window that set it is gone.
TFQuilloneFirmWare::~TFQuilloneFirmWare() {
    Set_Message_Texts(nullptr);
}

void TFQuilloneFirmWare::FormCreate(const std::filesystem::path& workspace_dir) {
    // The text table exists with the state; the window comes next, so that the start-up
    // below finds every label it fills.
    Lay_Out();

    // Folders, settings file, fixed texts, the table for the stored language, the remembered
    // configuration, its file paths and an empty row clipboard. The labels are filled after
    // all of it; they read only the outcome.
    const Start_Up_Report report = Start_Up_Core(state_, workspace_dir);
    // The timer is created in Lay_Out, so this call must come after it.
    Enable_Version_Timer(report.Run_Version_Timer);

    setWindowTitle(Q(state_.Window_Title));
    Set_Label_Text(L_SW_Code, Q(state_.SW_Code));
    Set_Label_Text(L_SW_Desc, Q(state_.SW_Desc));
    // Runs last, because the texts come from the table that Start_Up_Core loaded for the stored
    // language.
    Set_Lang();
}

void TFQuilloneFirmWare::Lay_Out() {
    setObjectName(QStringLiteral("FQuilloneFirmWare"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(Program_Font());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    setPalette(palette);

    // Labels are parented to the window and start grey; adjustSize is left to Set_Label_Text once
    // the text is known.
    const auto add_label = [this](const char* name, QPoint at) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->move(at);
        Make_Grey(label);
        return label;
    };

    L_SW_Code = add_label("L_SW_Code", {16, 8});
    QFont code_font = L_SW_Code->font();
    code_font.setPixelSize(32);
    L_SW_Code->setFont(code_font);
    L_SW_Desc = add_label("L_SW_Desc", {16, 42});
    Make_Bold(L_SW_Desc);
    L_Begin = add_label("L_Begin", {16, 84});
    Make_Bold(L_Begin);

    auto* Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Paint_Silver(Shape2, QPalette::WindowText);
    L_Name_Conf = add_label("L_Name_Conf", {87, 75});
    L_Name_Conf_L2 = add_label("L_Name_Conf_L2", {87, 88});

    LL_Update = new QLabel(this);
    LL_Update->setObjectName(QStringLiteral("LL_Update"));
    LL_Update->move(208, 19);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFQuilloneFirmWare::LL_UpdateLinkClick);

    Btn_Info = Add_Icon_Button("Btn_Info", 516, Program_Icon::Information);
    Btn_Opz = Add_Icon_Button("Btn_Opz", 574, Program_Icon::Options);
    Btn_Close = Add_Icon_Button("Btn_Close", 632, Program_Icon::Close);

    static const char* const step_label_names[6] = {"L_Step_1", "L_Step_2", "L_Step_3",
                                                    "L_Step_4", "L_Step_5", "L_Step_6"};
    // Step labels start 16 pixels below their buttons' tops, so each sits beside its 36-pixel
    // button: step 1 at 128 against a button at 112.
    for (int step = 1; step <= 6; ++step)
        L_Step[step - 1] =
            add_label(step_label_names[step - 1], {16, 128 + Step_Pitch * (step - 1)});

    Btn_New =
        Add_Step_Button("Btn_New", Step_Left, Step_Button_Top(1), Program_Icon::New_Configuration);
    Btn_Open =
        Add_Step_Button("Btn_Open", 258, Step_Button_Top(1), Program_Icon::Open_Configuration);
    Btn_Prm_Gen =
        Add_Step_Button("Btn_Prm_Gen", Step_Left, Step_Button_Top(2), Program_Icon::Communication);
    Btn_OPC_UA_Server_Access = Add_Step_Button("Btn_OPC_UA_Server_Access", Step_Left,
                                               Step_Button_Top(3), Program_Icon::OPC_UA_Variables);
    Btn_CAN_Rec_Frame = Add_Step_Button("Btn_CAN_Rec_Frame", Step_Left, Step_Button_Top(4),
                                        Program_Icon::Receive_Frames);
    Btn_CAN_Send_Frame = Add_Step_Button("Btn_CAN_Send_Frame", Step_Left, Step_Button_Top(5),
                                         Program_Icon::Send_Frames);
    Btn_CreateBin = Add_Step_Button("Btn_CreateBin", Step_Left, Step_Button_Top(6),
                                    Program_Icon::Update_Device);

    // Everything below the last step hangs from it.
    const int last_step_top = Btn_CreateBin->y();
    L_Norvex = new Click_Label(this);
    L_Norvex->setObjectName(QStringLiteral("L_Norvex"));
    Make_Grey(L_Norvex);
    Make_Bold(L_Norvex);
    Set_Label_Text(L_Norvex, Q(Maker_Web_Host));
    // Where the font makes the address too wide for its place, it ends at the right margin
    // instead of being cut.
    L_Norvex->move(std::min(565, Client_Width - Right_Margin - L_Norvex->width()), L_Step[5]->y());
    connect(L_Norvex, &Click_Label::clicked, this, &TFQuilloneFirmWare::L_NorvexClick);

    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // For step 6 at 332 the rule lies at 383 and the window is 332 + 152 = 484 high.
    Shape1->setGeometry(10, last_step_top + 51, 674, 1);
    Shape1->setAutoFillBackground(true);
    Paint_Silver(Shape1, QPalette::Window);

    setFixedSize(Client_Width, last_step_top + 152);
    Btn_New->setFocus(); // step 1 is where the work starts

    timer_update_ = new QTimer(this);
    timer_update_->setObjectName(QStringLiteral("Timer_Update"));
    // The first check waits first_check_period; Timer_UpdateTimer switches to check_period after
    // the first run.
    timer_update_->setInterval(options_.first_check_period);
    connect(timer_update_, &QTimer::timeout, this, &TFQuilloneFirmWare::Timer_UpdateTimer);
}

QPushButton* TFQuilloneFirmWare::Add_Step_Button(const char* name, int left, int top,
                                                 Program_Icon icon) {
    auto* button = new Step_Button(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(QRect(QPoint(left, top), Step_Button_Size));
    button->setIcon(Make_Icon(icon, Step_Icon_Size));
    button->setIconSize(QSize(Step_Icon_Size, Step_Icon_Size));
    // Every button goes through Btn_Click, which tells them apart by the sender pointer.
    connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
    return button;
}

QPushButton* TFQuilloneFirmWare::Add_Icon_Button(const char* name, int left, Program_Icon icon) {
    auto* button = new Icon_Button(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 8, Icon_Button_Size, Icon_Button_Size);
    button->setIcon(Make_Icon(icon, Icon_Button_Icon_Size));
    button->setIconSize(QSize(Icon_Button_Icon_Size, Icon_Button_Icon_Size));
    connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
    return button;
}

// Builds every dialog on the first call only; new_project_ serves as the marker for all of them,
// since they are created together.
void TFQuilloneFirmWare::Create_Windows() {
    if (new_project_)
        return;
    new_project_ = new TFNew_Project(state_, this);
    open_conf_ = new TFOpenConf(state_, this);
    about_ = new TFAbout(state_, options_.open_address, this);
    soft_options_ = new TFSoftOptions(
        state_, [this] { Change_Language(); }, options_.check_version, this);
    par_gen_ = new TFParGen(state_, this);
    opcua_ = new TFOPC_UA_Server_Access(state_, this);
    boot_ = new TFBoot(
        state_,
        [this](const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo) {
            return Start_Program(NomeSW, Parameter, tipo);
        },
        this);
    // The report offer follows a finished update, while the boot window may still be showing.
    boot_->Set_After_Update([this] { Offer_Report(); });
    receive_ = new TFReceiveJ1939(state_, this);
    transmit_ = new TFTransmitJ1939(state_, this);
    // Each grid's command passes its own window and list, so the picture shows that table as
    // edited.
    opcua_->Add_Grid_Command(report_text::Show_Picture,
                             [this] { Show_Data_Areas(*opcua_, Lint_List::Variables); });
    receive_->Add_Grid_Command(report_text::Show_Picture,
                               [this] { Show_Data_Areas(*receive_, Lint_List::Receive); });
    transmit_->Add_Grid_Command(report_text::Show_Picture,
                                [this] { Show_Data_Areas(*transmit_, Lint_List::Transmit); });
}

void TFQuilloneFirmWare::Show_Data_Areas(Rule_Table_Window& window, Lint_List list) {
    // The other two lists as saved, this one as it is being edited.
    const std::unique_ptr<Project_Lists> saved = Load_Project_Lists(Active_Files());
    Lint_Tables tables = saved->Tables();
    switch (list) {
    case Lint_List::Variables:
        tables.variables = &window.Table();
        break;
    case Lint_List::Receive:
        tables.receive = &window.Table();
        break;
    case Lint_List::Transmit:
        tables.transmit = &window.Table();
        break;
    }
    // Parented to the step window, so the modal picture opens over it.
    TFData_Areas picture(state_, &window);
    picture.Show_Lists(tables);
    Show_Modal(picture);
}

Project_Files TFQuilloneFirmWare::Active_Files() const {
    return {state_.ParGen_File, state_.OPC_UA_Server_File, state_.J1939_Rec_Frames_File,
            state_.J1939_Send_Frames_File};
}

void TFQuilloneFirmWare::Offer_Report() {
    const Text_Table& texts = state_.Texts;
    // The question opens over the boot window while it is still shown, so it is not hidden behind
    // it.
    QWidget* over = boot_->isVisible() ? static_cast<QWidget*>(boot_) : this;
    if (!Ask_Choice(over, Q(texts.Get_Text(report_text::Report_Question)),
                    Q(texts.Get_Text(report_text::Write_Report_Button)),
                    Q(texts.Get_Text(report_text::Not_Now_Button))))
        return;
    const std::filesystem::path suggested =
        state_.Project_Dir / Path_From_Utf8(state_.Active_Conf_Name + "-report.pdf");
    const QString file =
        options_.choose_report_file
            ? options_.choose_report_file(over, suggested)
            : QFileDialog::getSaveFileName(
                  over, Q(texts.Get_Text(report_text::Write_Report_Button)), Q_Path(suggested),
                  Q(texts.Get_Text(report_text::Report_File_Filter)));
    // An empty name means the user cancelled the file choice.
    if (file.isEmpty())
        return;
    Report_Facts facts;
    facts.project_dir = state_.Project_Dir;
    facts.configuration_name = state_.Active_Conf_Name;
    facts.date = Utf8(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    facts.device_address = state_.Device_IP;
    // The firmware file names what this update wrote; a configuration alone wrote none.
    if (state_.Update_Option_Index != Update_Configuration)
        facts.firmware_file = state_.Master_Dir / Firmware_File_Name;
    const Commissioning_Report report = Gather_Report(facts, texts);
    if (const Status written = Write_Report_File(report, texts, Path(file)); !written)
        Show_Error(over, Q(written.error().Describe(&texts)));
}

void TFQuilloneFirmWare::Set_Lang() {
    // Qt's own catalogue follows the language code that the loaded table gives.
    qt_catalog_.Use(state_.Workspace_Dir, state_.Texts.Get_Text(main_text::Language_Code));
    const auto text = [this](int n) { return Q(state_.Texts.Get_Text(n)); };
    Set_Label_Text(L_Begin, text(main_text::Begin));
    for (int step = 1; step <= 6; ++step)
        Set_Label_Text(L_Step[step - 1], text(main_text::First_Step + step - 1));

    struct Step_Texts {
        QPushButton* button;
        int caption;
        int hint;
    };
    for (const Step_Texts& step :
         {Step_Texts{Btn_New, main_text::Btn_New, main_text::Hint_New},
          Step_Texts{Btn_Open, main_text::Btn_Open, main_text::Hint_Open},
          Step_Texts{Btn_Prm_Gen, main_text::Btn_Prm_Gen, main_text::Hint_Prm_Gen},
          Step_Texts{Btn_OPC_UA_Server_Access, main_text::Btn_OPC_UA_Server_Access,
                     main_text::Hint_OPC_UA_Server_Access},
          Step_Texts{Btn_CAN_Rec_Frame, main_text::Btn_CAN_Rec_Frame,
                     main_text::Hint_CAN_Rec_Frame},
          Step_Texts{Btn_CAN_Send_Frame, main_text::Btn_CAN_Send_Frame,
                     main_text::Hint_CAN_Send_Frame},
          Step_Texts{Btn_CreateBin, main_text::Btn_CreateBin, main_text::Hint_CreateBin}}) {
        step.button->setText(text(step.caption));
        step.button->setToolTip(text(step.hint));
    }
    Btn_Info->setToolTip(text(main_text::Hint_Info));
    Btn_Opz->setToolTip(text(main_text::Hint_Options));
    Btn_Close->setToolTip(text(main_text::Hint_Close));
    Set_Configuration_Labels();
}

void TFQuilloneFirmWare::Set_Configuration_Labels() {
    const auto text = [this](int n) { return Q(state_.Texts.Get_Text(n)); };
    // The second line shows either the configuration's name or a hint on how to get one.
    if (state_.Is_Configuration_Active()) {
        Set_Label_Text(L_Name_Conf, text(main_text::Opened_Configuration));
        Set_Label_Text(L_Name_Conf_L2, Q(state_.Active_Conf_Name));
    } else {
        Set_Label_Text(L_Name_Conf, text(main_text::No_Configuration));
        Set_Label_Text(L_Name_Conf_L2, text(main_text::No_Configuration_Hint));
    }
}

// Called from the options dialog after it changes the language; the loop skips any window not yet
// created.
void TFQuilloneFirmWare::Change_Language() {
    Set_Lang();
    // The about dialog has no texts from the table.
    for (Localised* window :
         std::initializer_list<Localised*>{new_project_, open_conf_, soft_options_, boot_, par_gen_,
                                           opcua_, receive_, transmit_}) {
        if (window)
            window->Set_Lang();
    }
}

int TFQuilloneFirmWare::Show_Modal(QDialog& dialog) {
    return options_.show_modal(dialog);
}

// Creates the dialogs before any of them is needed. New, Open, Close, Info and Options work
// without a configuration; every other button first needs an active one.
void TFQuilloneFirmWare::Btn_Click(QObject* Sender) {
    Create_Windows();
    if (Sender == Btn_New) {
        Create_New_Project();
        return;
    }
    if (Sender == Btn_Open) {
        Open_Project();
        return;
    }
    if (Sender == Btn_Close) {
        close();
        return;
    }
    if (Sender == Btn_Info) {
        Show_Modal(*about_);
        return;
    }
    if (Sender == Btn_Opz) {
        if (Show_Modal(*soft_options_) == QDialog::Accepted) {
            // The settings are saved only when the options are accepted; the timer then follows
            // the two flags just chosen.
            Save_Settings_Or_Report();
            Enable_Version_Timer(state_.Enable_Internet && state_.Enable_Update);
        }
        return;
    }
    if (!state_.Is_Configuration_Active()) {
        Show_Error(this, Q(state_.Texts.Get_Text(main_text::Project_Not_Valid)));
        return;
    }
    // How a step's window ended does not matter here: each one saved its own file.
    QDialog* step_window = nullptr;
    if (Sender == Btn_Prm_Gen)
        step_window = par_gen_;
    else if (Sender == Btn_OPC_UA_Server_Access)
        step_window = opcua_;
    else if (Sender == Btn_CAN_Rec_Frame)
        step_window = receive_;
    else if (Sender == Btn_CAN_Send_Frame)
        step_window = transmit_;
    if (step_window) {
        Show_Modal(*step_window);
        return;
    }
    if (Sender == Btn_CreateBin)
        Update_Device();
}

void TFQuilloneFirmWare::Create_New_Project() {
    Create_Windows();
    if (Show_Modal(*new_project_) == QDialog::Accepted)
        Set_Configuration_Labels();
}

void TFQuilloneFirmWare::Open_Project() {
    Create_Windows();
    if (Show_Modal(*open_conf_) != QDialog::Accepted)
        return;
    // Opens the configuration only after the user accepts the choice; Name_Conf holds the chosen
    // name.
    Open_Configuration(state_, open_conf_->Name_Conf);
    Set_Configuration_Labels();
}

void TFQuilloneFirmWare::Update_Device() {
    Create_Windows();
    const Project_Files files = Active_Files();
    // Warnings never block the build, but the user sees them before the device gets the
    // image. A file that cannot be read is the build's to report.
    const Project_Lint lint = Lint_Project(files, state_.Texts);
    const Text_Table& texts = state_.Texts;
    if (!lint.warnings.empty() && !Ask_Choice(this, Q(Build_Anyway_Question(lint.warnings, texts)),
                                              Q(texts.Get_Text(lint_text::Continue_Button)),
                                              Q(texts.Get_Text(lint_text::Cancel_Button))))
        return;
    const Result<Config_Image> image = Build_Image(files);
    if (!image) {
        Show_Error(this,
                   Q(Message_With_Details(texts.Get_Text(main_text::Image_Not_Built),
                                          image.error().Describe(&texts, state_.Workspace_Dir),
                                          texts.Get_Text(main_text::Image_Not_Built_Advice))));
        return;
    }
    // The bank files go to the project folder only after the image has been built.
    const Status written = Write_Bank_Files(state_.Project_Dir, *image);
    if (!written) {
        Show_Error(this,
                   Q(Message_With_Details(texts.Get_Text(main_text::Banks_Not_Written),
                                          written.error().Describe(&texts, state_.Workspace_Dir),
                                          texts.Get_Text(main_text::Banks_Not_Written_Advice))));
        return;
    }
    boot_->Form_Type = TFBoot::Form_Type_Ethernet_Update; // this model's only mode
    Show_Modal(*boot_);
}

Program_Exit TFQuilloneFirmWare::Start_Program(const std::filesystem::path& NomeSW,
                                               const std::string& Parameter, bool tipo) {
    // A test hook, when given, replaces the real program start.
    if (options_.start_program)
        return options_.start_program(NomeSW, Parameter, tipo);
    return zr9::Start_Program(NomeSW, Parameter, tipo);
}

// An already running timer is left alone, so accepting the options again does not restart its
// countdown.
void TFQuilloneFirmWare::Enable_Version_Timer(bool enable) {
    if (!enable)
        timer_update_->stop();
    else if (!timer_update_->isActive())
        timer_update_->start();
}

void TFQuilloneFirmWare::Timer_UpdateTimer() {
    // Stopped for the duration of the check and started again after it, so a slow check is not
    // counted as waiting time.
    timer_update_->stop();
    if (options_.check_version()) {
        Set_Label_Text(LL_Update,
                       QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(Q(Download_Page_Address()).toHtmlEscaped(),
                                Q(state_.Texts.Get_Text(main_text::New_Version)).toHtmlEscaped()));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    // Every run after the first waits check_period.
    timer_update_->setInterval(options_.check_period);
    timer_update_->start();
}

void TFQuilloneFirmWare::LL_UpdateLinkClick() {
    options_.open_address(Q(Download_Page_Address()));
}

void TFQuilloneFirmWare::L_NorvexClick() {
    options_.open_address(Q(Home_Page_Address()));
}

void TFQuilloneFirmWare::Save_Settings_Or_Report() {
    const Status saved = Save_Setting(state_);
    if (!saved)
        Show_Error(this, Q(Message_With_Details(
                             state_.Texts.Get_Text(main_text::Settings_Not_Saved),
                             saved.error().Describe(&state_.Texts, state_.Workspace_Dir),
                             state_.Texts.Get_Text(main_text::Settings_Not_Saved_Advice))));
}

void TFQuilloneFirmWare::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Emits First_Shown on the first paint only; shown_ keeps later paints from emitting it again.
    if (!shown_) {
        shown_ = true;
        emit First_Shown();
    }
}

void TFQuilloneFirmWare::closeEvent(QCloseEvent* event) {
    // Stopped first so that no version check runs while the window closes.
    timer_update_->stop();
    // The program ends whether or not the settings could be written; the user is told when
    // they could not, since the next start will not remember this run's choices.
    Save_Settings_Or_Report();
    event->accept();
}

} // namespace zr9::ui
