// The checks that communication settings pass before ParGen.xml is written: in a fixed
// order, stopping at the first value out of range, with that value's message.
#pragma once

#include "settings/pargen_settings.h"

#include <optional>
#include <string>

namespace zr9 {

class Text_Table;

// The first failing check, as the text index of its message; none when every check passes.
std::optional<int> First_Failed_Setting(const ParGen_Settings& settings);

// The message of the first failing check in the table's language; none when all pass.
std::optional<std::string> Controllo_Dati(const ParGen_Settings& settings, const Text_Table& texts);

} // namespace zr9
