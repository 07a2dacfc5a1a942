// The device update window: the device's address, what to write and whether to read it
// back; a check that the device answers, what the image changes against the last one written
// to that address (with Continue and Cancel), then the update job and the Ethernet updater.
#pragma once

#include "common/start_program.h"
#include "common/ui/localised.h"
#include "update/reachability.h"

#include <QChar>
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class TFBoot : public QDialog, public Localised {
    Q_OBJECT
public:
    // `open_echo_client` and `clock` default to the system's; tests give their own, so that
    // no request leaves the machine and no check waits out its real bounds.
    TFBoot(Program_State& state, Start_Program_Function start_program, QWidget* parent = nullptr,
           Echo_Client_Opener open_echo_client = {}, Tick_Clock* clock = nullptr);
    void Set_Lang() override;

    // The mode the window updates in: the Ethernet update is the only mode of this model.
    static constexpr int Form_Type_Ethernet_Update = 1;
    int Form_Type = Form_Type_Ethernet_Update;

    int ping_res() const { return ping_.ping_res; }
    // Runs after the updater ended with every operation done (exit code 0).
    void Set_After_Update(std::function<void()> after) { after_update_ = std::move(after); }
    // The four octet fields joined with ".", exactly as typed.
    QString Address_Text() const;

public slots:
    void FormShow();
    // Key handler of the four octet fields; sets `Key` to null when it is used up.
    void KeyPress(QLineEdit* Sender, QChar& Key);
    void Btn_UpdateClick();
    void Btn_CancelClick();
    bool Send_Ping();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Enter_Field(QLineEdit* field);
    // When the update writes the banks and the configuration's history holds an image written
    // to `device` before: the differences, with Continue and Cancel; true to go on. Without
    // such an image, or without a difference, it asks nothing.
    bool Confirm_Changes(const std::string& device, int update_option);
    bool Check_Device(const QString& address);
    QString Text(int n) const;

    Program_State& state_;
    Start_Program_Function start_program_;
    std::function<void()> after_update_;
    Echo_Client_Opener open_echo_client_;
    Tick_Clock& clock_;
    Ping_Check ping_;
    bool checking_ = false;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_IP_Address = nullptr;
    QLineEdit* E_IP1 = nullptr;
    QLineEdit* E_IP2 = nullptr;
    QLineEdit* E_IP3 = nullptr;
    QLineEdit* E_IP4 = nullptr;
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Update = nullptr;
};

} // namespace zr9::ui
