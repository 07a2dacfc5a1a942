// The open-configuration dialog: lists the configuration folders and returns the chosen one.
#pragma once

#include "common/ui/localised.h"

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class TFOpenConf : public QDialog, public Localised {
    Q_OBJECT
public:
    explicit TFOpenConf(const Program_State& state, QWidget* parent = nullptr);
    void Set_Lang() override;

    // The configuration folders listed at the last showing.
    std::vector<std::string> SL;
    // The chosen configuration; empty when the list was empty.
    std::string Name_Conf;

public slots:
    // Lists the folders again and preselects the active configuration, else the first one.
    void FormShow();
    void ListBox1Click();
    // A double click or Enter on a configuration opens it, as OK would.
    void ListBox1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void FormCreate();

    const Program_State& state_;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace zr9::ui
