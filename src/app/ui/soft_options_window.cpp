#include "app/ui/soft_options_window.h"

#include "app/program_state.h"

namespace zr9::ui {

TFSoftOptions::TFSoftOptions(Program_State& state, std::function<void()> change_language,
                             std::function<bool()> check_version, QWidget* parent)
    : QDialog(parent), state_(state), change_language_(std::move(change_language)),
      check_version_(std::move(check_version)) {
    setObjectName(QStringLiteral("TFSoftOptions"));
}

void TFSoftOptions::Set_Lang() {}

void TFSoftOptions::FormShow() {}

} // namespace zr9::ui
