#include "app/ui/version_check_client.h"

namespace zr9::ui {

// The request itself comes with the software options.
bool Check_Version(const QString&, std::chrono::milliseconds) { return false; }

} // namespace zr9::ui
