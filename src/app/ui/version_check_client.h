// Asks the maker's web service for the latest version over HTTP/1.0, bounded in time; every
// failure reads as "no newer version".
#pragma once

#include <QString>
#include <chrono>

namespace zr9::ui {

inline constexpr std::chrono::milliseconds Version_Check_Time_Limit{4000};

// True when the service at `address` (the version service by default) announces a newer
// version than the program's own.
bool Check_Version(const QString& address = {},
                   std::chrono::milliseconds time_limit = Version_Check_Time_Limit);

// Where the check's module is (by default beside the program), for programs that are not
// Quillon, such as the tests.
void Use_Version_Fetch_Module(const QString& file);

} // namespace zr9::ui
