// The about dialog: the software's identity. Its texts are fixed, not from the text table.
#pragma once

#include "app/ui/open_address.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class Click_Label;

class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(const Program_State& state, Open_Address_Function open_address = {},
                     QWidget* parent = nullptr);

public slots:
    void FormShow();
    // The logo and the maker's address: both open the home page.
    void Image2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Program_State& state_;
    Open_Address_Function open_address_;
    Click_Label* Image2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label12 = nullptr;
    Click_Label* Label4 = nullptr;
    QPushButton* LbButton1 = nullptr;
};

} // namespace zr9::ui
