#include "app/start_program.h"

namespace zr9 {

// Filled in with the main window; until then nothing is started.
void Start_Program(const std::filesystem::path&, const std::string&, bool,
                   const Start_Program_Options&) {}

} // namespace zr9
