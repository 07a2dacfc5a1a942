/*
 * Tests the version check helpers: Is_Newer_Version judges an answer of the version service,
 * Conv_Version turns a version text into a number, and three functions give the program's fixed
 * web addresses.
 */
#include "app/version_check.h"

#include <gtest/gtest.h>
#include <string>

namespace zr9 {
namespace {

// Going by the cases, an answer is newer only when it reads as above 1.000, and an answer
// Conv_Version cannot read, such as a web page or blanks, is never newer.
TEST(VersionCheck, AnswersOfTheVersionService) {
    const struct {
        std::string answer;
        bool newer;
    } cases[] = {
        {"VER. 1.002", true},
        {"VER. 1.000", false},
        {"VER. 0.999", false},
        {"VER. 0.000", false},
        {"ver. 0.000", false},
        {"ver. 1.100", true},
        {"1.002", true},
        {"VER. 1,002", true},
        {"VER. 1.0", false},
        {"VER. 1.00a", false},
        {"VER. -.002", false},
        {"VER. 2.000 beta", true},
        {"\r\n VER. 1.002\t\r\n", true},
        {"<html>Not Found</html>", false},
        {"", false},
        {" \r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Is_Newer_Version(c.answer), c.newer) << "\"" << c.answer << "\"";
}

// Going by the cases, the first digit and the three digits after one skipped character form the
// number, so 9x999 gives 9999; too few digits or a non-digit where one is needed gives -1.
TEST(VersionCheck, VersionTextsAsNumbers) {
    const struct {
        std::string text;
        int value;
    } cases[] = {
        {"1.000", 1000},
        {"VER. 1.002", 1002},
        {"VER. 9x999", 9999},
        {"VER. 1\xC3\xA9"
         "002",
         1002}, // the skipped second character is one character
        {"VER.   1.002  ", 1002},
        {"VER. 1.0", -1},
        {"VER. 1.00a", -1},
        {"VER. +.002", -1},
        {"VER.", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conv_Version(c.text), c.value) << "\"" << c.text << "\"";
}

// All three addresses share one host, and the expected texts pin each exactly, including the
// letter case of each path.
TEST(VersionCheck, WebAddressesShareTheMakersHost) {
    EXPECT_EQ(Version_Service_Address(),
              "http://www.norvex.example/home/download/GetversionSW.asp?nomesw=SWZR9");
    EXPECT_EQ(Download_Page_Address(),
              "http://www.norvex.example/Home/download/download.asp#HDZR9");
    EXPECT_EQ(Home_Page_Address(), "http://www.norvex.example/HOME/default.asp?frompg=SWZR9");
}

} // namespace
} // namespace zr9
