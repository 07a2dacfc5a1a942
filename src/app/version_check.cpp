/*
 * Turns the version service's reply into a yes or no about a newer version, and builds the maker's
 * web addresses from one host constant. Is_Newer_Version trims the reply and refuses an empty
 * reply or the no-version answer in any letter case. It then reads both the program's own version
 * and the reply through Conv_Version and compares the two numbers. Each address is the host plus a
 * fixed path, and two of them end in the program's SW code.
 */
#include "app/version_check.h"

#include "common/text_encoding.h"
#include "state/program_state.h"

namespace zr9 {

namespace {

constexpr std::string_view No_Version_Answer = "VER. 0.000";
// "1.002": five characters; the second is normally the point and is passed over whatever it is.
constexpr size_t Version_Length = 5;
// These index the five kept characters, and index 1 is skipped: "1.002" gives 1, 0, 0, 2, so 1002.
constexpr size_t Digit_Positions[] = {0, 2, 3, 4};

bool Is_Blank_Or_Control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

std::string Upper_Case(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string Address(std::string_view path) {
    return "http://" + std::string(Maker_Web_Host) + std::string(path);
}

} // namespace

std::string Version_Service_Address() {
    return Address("/home/download/GetversionSW.asp?nomesw=") + std::string(Fixed_SW_Code);
}

std::string Download_Page_Address() {
    return Address("/Home/download/download.asp#HDZR9");
}

std::string Home_Page_Address() {
    return Address("/HOME/default.asp?frompg=") + std::string(Fixed_SW_Code);
}

std::string_view Trim_Blanks_And_Controls(std::string_view text) {
    while (!text.empty() && Is_Blank_Or_Control(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Is_Blank_Or_Control(text.back()))
        text.remove_suffix(1);
    return text;
}

int Conv_Version(std::string_view Ver_str) {
    // The first space is looked for before trimming, so "VER. 1.002" keeps "1.002". A trailing
    // blank such as "1.002 " leaves nothing after it and gives -1, which is why Is_Newer_Version
    // trims first.
    const size_t blank = Ver_str.find(' ');
    if (blank != std::string_view::npos)
        Ver_str.remove_prefix(blank + 1);
    // Characters are counted as the text's UTF-16 units, so that a non-ASCII character in the
    // skipped second place is still one character.
    const std::u16string part = Utf8_To_Utf16(Trim_Blanks_And_Controls(Ver_str));
    if (part.size() < Version_Length)
        return -1;
    int value = 0;
    for (size_t position : Digit_Positions) {
        const char16_t digit = part[position];
        if (digit < u'0' || digit > u'9')
            return -1;
        value = value * 10 + (digit - u'0');
    }
    return value;
}

bool Is_Newer_Version(std::string_view answer) {
    const std::string_view trimmed = Trim_Blanks_And_Controls(answer);
    const std::string upper = Upper_Case(trimmed);
    // Compared in upper case, so "ver. 0.000" is refused as well.
    if (upper.empty() || upper == No_Version_Answer)
        return false;
    const int own = Conv_Version(Program_Version);
    const int remote = Conv_Version(trimmed);
    // Either version being unreadable means no; an equal version is not newer.
    return own != -1 && remote != -1 && remote > own;
}

} // namespace zr9
