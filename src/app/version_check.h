// The check for a newer version: what the maker's version service answers and what that
// means, and the maker's web addresses. The HTTP request itself belongs to the window layer.
#pragma once

#include <string>
#include <string_view>

namespace zr9 {

// The maker's web host; the reserved .example domain keeps every address inert.
inline constexpr std::string_view Maker_Web_Host = "www.norvex.example";

// The version service, asked with the program's SW_Code: "http://HOST/...?nomesw=SWZR9".
std::string Version_Service_Address();
// The download page, opened from a new-version notice.
std::string Download_Page_Address();
// The home page, opened from the maker's address and logo.
std::string Home_Page_Address();

// A version text, "1.002" or "VER. 1.002", as an integer (1002): the part after the first
// blank (all of it without a blank), trimmed; its first, third, fourth and fifth characters
// as a decimal number. The second character, normally the point, is not looked at. -1 when
// the part is shorter than five characters or those four are not all digits.
int Conv_Version(std::string_view Ver_str);

// Whether the version service's answer announces a newer version than the program's own.
// An empty answer (the request failed) and "VER. 0.000" in any letter case never do.
bool Is_Newer_Version(std::string_view answer);

// Blanks and control characters off both ends.
std::string_view Trim_Blanks_And_Controls(std::string_view text);

} // namespace zr9
