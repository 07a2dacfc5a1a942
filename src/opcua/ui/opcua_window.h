// The OPC UA variables window.
#pragma once

#include "common/ui/localised.h"

#include <QDialog>

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class TFOPC_UA_Server_Access : public QDialog, public Localised {
    Q_OBJECT
public:
    explicit TFOPC_UA_Server_Access(Program_State& state, QWidget* parent = nullptr);
    void Set_Lang() override;

public slots:
    void FormShow();

private:
    Program_State& state_;
};

} // namespace zr9::ui
