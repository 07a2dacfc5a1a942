// The software options dialog: language, internet features, table options.
#pragma once

#include "common/ui/localised.h"

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class TFSoftOptions : public QDialog, public Localised {
    Q_OBJECT
public:
    // `change_language` is the main window's Change_Language; `check_version` asks the
    // maker's web service whether a newer version exists.
    TFSoftOptions(Program_State& state, std::function<void()> change_language,
                  std::function<bool()> check_version, QWidget* parent = nullptr);
    void Set_Lang() override;

    // The offered language files, with their extension, in the order the pages show them.
    std::vector<std::string> SL_Languages;
    // 1-based.
    int Show_Page = 1;
    // What the dialog shows as selected; it becomes Current_Language only on OK.
    std::string Language_In_Use;

public slots:
    // The constructor builds the controls and runs this once; it may run again.
    void FormCreate();
    // Runs whenever the dialog is shown.
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    // For Btn_Prev and Btn_Next alike; `sender` tells which.
    void Btn_NextClick(QObject* sender);
    // For the six pictures and the six names; `sender` tells the slot.
    void LangClick(QObject* sender);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick();
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build_Controls();
    void Show_Selection_Labels(int page, int pages);

    Program_State& state_;
    std::function<void()> change_language_;
    std::function<bool()> check_version_;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QWidget* TS_Soft_Settings = nullptr;

    QLabel* L_Sel_Lang = nullptr;
    std::array<QLabel*, 6> I_L{};
    std::array<QLabel*, 6> L_L{};
    QPushButton* Btn_Prev = nullptr;
    QLabel* L_Page_Lang = nullptr;
    QPushButton* Btn_Next = nullptr;

    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;

    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;

    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace zr9::ui
