// The new-configuration dialog: asks for a name and creates the configuration's folder.
#pragma once

#include "common/ui/localised.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class TFNew_Project : public QDialog, public Localised {
    Q_OBJECT
public:
    explicit TFNew_Project(Program_State& state, QWidget* parent = nullptr);
    void Set_Lang() override;

public slots:
    // OK and Enter in E_New_Proj: creates the folder and makes it the active configuration,
    // or says why the name is refused and stays open with it.
    void Btn_OKClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    Program_State& state_;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace zr9::ui
