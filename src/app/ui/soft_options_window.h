// The software options dialog: language, internet features, table options.
#pragma once

#include "common/ui/localised.h"

#include <QDialog>
#include <functional>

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

public slots:
    void FormShow();

private:
    Program_State& state_;
    std::function<void()> change_language_;
    std::function<bool()> check_version_;
};

} // namespace zr9::ui
