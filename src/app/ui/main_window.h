// The main window: the active configuration and the six steps, from a new or opened
// configuration to the update of the device. It owns every other window, the version-check
// timer, Change_Language and Start_Program.
#pragma once

#include "app/ui/open_address.h"
#include "common/project_files.h"
#include "common/start_program.h"
#include "common/ui/localised.h"
#include "common/ui/qt_catalog.h"
#include "lint/list_lint.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class Click_Label;
class Rule_Table_Window;
enum class Program_Icon;
class TFAbout;
class TFBoot;
class TFNew_Project;
class TFOPC_UA_Server_Access;
class TFOpenConf;
class TFParGen;
class TFReceiveJ1939;
class TFSoftOptions;
class TFTransmitJ1939;

inline constexpr std::chrono::milliseconds First_Check_Period{60000};
inline constexpr std::chrono::milliseconds Check_Period{7200000};

// What the window reaches outside itself. Every empty member takes the real thing; tests fill
// them in to see the calls without waiting, networking or blocking.
struct Main_Window_Options {
    std::chrono::milliseconds first_check_period = First_Check_Period;
    std::chrono::milliseconds check_period = Check_Period;
    // Whether the maker's web service announces a newer version.
    std::function<bool()> check_version;
    // Launches a program and waits for it (the updater).
    Start_Program_Function start_program;
    Open_Address_Function open_address;
    // Shows a window modally and returns how it ended (QDialog::DialogCode).
    std::function<int(QDialog&)> show_modal;
    // Asks where the commissioning report goes, `suggested` first; empty when the user cancels.
    std::function<QString(QWidget* parent, const std::filesystem::path& suggested)>
        choose_report_file;
};

class TFQuilloneFirmWare : public QWidget, public Localised {
    Q_OBJECT
public:
    // The creation handler: lays the window out and starts the program up in `workspace_dir`
    // (folders, settings file, language, remembered configuration).
    TFQuilloneFirmWare(Program_State& state, const std::filesystem::path& workspace_dir,
                       Main_Window_Options options = {}, QWidget* parent = nullptr);
    ~TFQuilloneFirmWare() override;

    // The other windows, once, in their order; they live as long as this window. The program
    // creates them right after this window is first shown, so that it appears sooner; every
    // command that opens one of them creates them first if that has not happened yet.
    void Create_Windows();

    void Set_Lang() override;
    // Applies the rebuilt text table to every window.
    void Change_Language();
    // Step 1.
    void Create_New_Project();
    void Open_Project();
    // Step 6: shows the warnings about the lists, if any, and builds only when the user
    // continues; then writes the configuration image and opens the update window, which shows
    // what the image changes in the device before it is written.
    void Update_Device();
    Program_Exit Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter,
                               bool tipo);
    // From a list window's grid menu: the picture of the data areas, with that window's list as
    // it is being edited and the other two as saved.
    void Show_Data_Areas(Rule_Table_Window& window, Lint_List list);
    // After the device took the update: asks whether to write the commissioning report, where,
    // and writes it (a PDF, or HTML by the file's name).
    void Offer_Report();

    QTimer* Timer_Update() const { return timer_update_; }

    TFNew_Project* FNew_Project() const { return new_project_; }
    TFOpenConf* FOpenConf() const { return open_conf_; }
    TFAbout* FAbout() const { return about_; }
    TFSoftOptions* FSoftOptions() const { return soft_options_; }
    TFParGen* FParGen() const { return par_gen_; }
    TFOPC_UA_Server_Access* FOPC_UA_Server_Access() const { return opcua_; }
    TFBoot* FBoot() const { return boot_; }
    TFReceiveJ1939* FReceiveJ1939() const { return receive_; }
    TFTransmitJ1939* FTransmitJ1939() const { return transmit_; }

signals:
    // The window has been painted for the first time: the user sees it.
    void First_Shown();

public slots:
    // The one click handler of every button of the window.
    void Btn_Click(QObject* Sender);
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick();
    void L_NorvexClick();

protected:
    // The close box and Btn_Close: the settings are saved and the program ends.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate(const std::filesystem::path& workspace_dir);
    void Lay_Out();
    QPushButton* Add_Step_Button(const char* name, int left, int top, Program_Icon icon);
    QPushButton* Add_Icon_Button(const char* name, int left, Program_Icon icon);
    void Set_Configuration_Labels();
    // Enabling a running timer keeps its countdown; enabling a stopped one starts a full
    // period of the current length.
    void Enable_Version_Timer(bool enable);
    void Save_Settings_Or_Report();
    int Show_Modal(QDialog& dialog);
    Project_Files Active_Files() const;

    Program_State& state_;
    Main_Window_Options options_;
    Qt_Catalog qt_catalog_;
    QTimer* timer_update_ = nullptr;
    bool shown_ = false;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Begin = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* LL_Update = nullptr;
    Click_Label* L_Norvex = nullptr;
    QLabel* L_Step[6] = {};
    QPushButton* Btn_Info = nullptr;
    QPushButton* Btn_Opz = nullptr;
    QPushButton* Btn_Close = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_OPC_UA_Server_Access = nullptr;
    QPushButton* Btn_CAN_Rec_Frame = nullptr;
    QPushButton* Btn_CAN_Send_Frame = nullptr;
    QPushButton* Btn_CreateBin = nullptr;

    TFNew_Project* new_project_ = nullptr;
    TFOpenConf* open_conf_ = nullptr;
    TFAbout* about_ = nullptr;
    TFSoftOptions* soft_options_ = nullptr;
    TFParGen* par_gen_ = nullptr;
    TFOPC_UA_Server_Access* opcua_ = nullptr;
    TFBoot* boot_ = nullptr;
    TFReceiveJ1939* receive_ = nullptr;
    TFTransmitJ1939* transmit_ = nullptr;
};

} // namespace zr9::ui
