/*
 * Tests for the text rules: integer reading with hexadecimal prefixes and a caller's fallback, the
 * exact yes/no and flag texts, blank trimming, and splitting a dotted IPv4 address into four
 * octets. Each rule is checked through a table of inputs and expected results, and every failure
 * message quotes the input that failed.
 */
#include "common/value_rules.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zr9 {
namespace {

// A fallback no readable case produces, so a wrong "unreadable" verdict cannot pass unnoticed.
constexpr int32_t Fallback = 424242;
// Unreadable is the same number as Fallback, so a table row expecting Unreadable passes only when
// Read_Int rejected the text and returned the fallback it was given.
constexpr int32_t Unreadable = Fallback;
constexpr int32_t Int_Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int_Min = std::numeric_limits<int32_t>::min();

// One table row: the text given to Read_Int and the value it must return when called with
// Fallback.
struct Read_Int_Case {
    std::string text;
    int32_t expected;
};

// The rows pin down the accepted form. Only leading spaces may come before the number; trailing
// spaces, tabs and newlines are refused. At most one sign may appear, and it goes before any hex
// prefix. Five hex prefixes are accepted. Leading zeros of any length never count toward overflow.
// The range is the signed 32-bit one in both bases, so "-2147483648" and "-0x80000000" read as
// Int_Min while one step beyond either end is refused.
const Read_Int_Case Read_Int_Cases[] = {
    // Decimal, blanks and signs.
    {"12", 12},
    {"0", 0},
    {"   12", 12},
    {"  -12", -12},
    {"+12", 12},
    {"-12", -12},
    {"-0", 0},
    {"007", 7},
    {std::string(500, '0') + "42", 42},
    {std::string(500, '0') + "2147483647", Int_Max},
    {"12 ", Unreadable},
    {"", Unreadable},
    {"   ", Unreadable},
    {"\t12", Unreadable},
    {"\n12", Unreadable},
    {"- 12", Unreadable},
    {"+-12", Unreadable},
    {"--12", Unreadable},
    {"+", Unreadable},
    {"-", Unreadable},
    {"1 2", Unreadable},
    {"12a", Unreadable},
    {"12.0", Unreadable},
    {"1e3", Unreadable},
    {"ff", Unreadable},
    // Every hexadecimal prefix, digits in either case.
    {"$10", 16},
    {"x10", 16},
    {"X10", 16},
    {"0x10", 16},
    {"0X10", 16},
    {"$ff", 255},
    {"$FF", 255},
    {"x1a", 26},
    {"X1A", 26},
    {"0xAbCd", 0xABCD},
    {"0X00ff", 255},
    {"-$10", -16},
    {"+0x10", 16},
    {"  -0X1f", -31},
    {"0x" + std::string(500, '0') + "1", 1},
    {"$", Unreadable},
    {"x", Unreadable},
    {"0x", Unreadable},
    {"0X", Unreadable},
    {"-0x", Unreadable},
    {"$g", Unreadable},
    {"0x1g", Unreadable},
    {"$ 10", Unreadable},
    {"$$10", Unreadable},
    {"0x0x10", Unreadable},
    {"00x10", Unreadable},
    {"0x-10", Unreadable},
    {"$10 ", Unreadable},
    // The 32-bit signed range, decimal and hexadecimal.
    {"2147483647", Int_Max},
    {"+2147483647", Int_Max},
    {"2147483648", Unreadable},
    {"-2147483648", Int_Min},
    {"-2147483649", Unreadable},
    {"4294967296", Unreadable},
    {"99999999999999999999999", Unreadable},
    {"0x7FFFFFFF", Int_Max},
    {"$7fffffff", Int_Max},
    {"0x80000000", Unreadable},
    {"$FFFFFFFF", Unreadable},
    {"-0x80000000", Int_Min},
    {"-0x80000001", Unreadable},
    {"0x1FFFFFFFFFFFFFFFF", Unreadable},
};

// Every row is read with the same Fallback, and a failure names the text that produced it.
TEST(ReadInt, ReadsTheAcceptedFormsAndFallsBackOnAnythingElse) {
    for (const Read_Int_Case& c : Read_Int_Cases)
        EXPECT_EQ(Read_Int(c.text, Fallback), c.expected) << "text: \"" << c.text << "\"";
}

// Several different defaults are used, which shows the caller's value is returned unchanged rather
// than some fixed sentinel.
TEST(ReadInt, AnUnreadableTextGivesExactlyTheCallersDefault) {
    EXPECT_EQ(Read_Int("12 ", -1), -1);
    EXPECT_EQ(Read_Int("", 1000), 1000);
    EXPECT_EQ(Read_Int("2147483648", 0), 0);
    // A readable text ignores the default, even when it equals it.
    EXPECT_EQ(Read_Int("-1", 5), -1);
}

// Is_Yes accepts only "Y" and Is_Flag_Set accepts only "1". Lower case, surrounding blanks, longer
// words, "0", "N" and the empty text are false for both.
TEST(TextYesNo, OnlyTheExactTextsCountAsYes) {
    const struct {
        const char* text;
        bool yes;
        bool set;
    } cases[] = {
        {"Y", true, false},   {"1", false, true},     {"y", false, false},  {"N", false, false},
        {"0", false, false},  {" Y", false, false},   {"Y ", false, false}, {"Yes", false, false},
        {"01", false, false}, {"true", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Is_Yes(c.text), c.yes) << "text: \"" << c.text << "\"";
        EXPECT_EQ(Is_Flag_Set(c.text), c.set) << "text: \"" << c.text << "\"";
    }
}

// Each writer's output must read back as the same bool through the matching reader, for both
// values.
TEST(TextYesNo, WrittenTextsReadBackAsWritten) {
    EXPECT_EQ(Yes_No_Text(true), "Y");
    EXPECT_EQ(Yes_No_Text(false), "N");
    EXPECT_EQ(Flag_Text(true), "1");
    EXPECT_EQ(Flag_Text(false), "0");
    for (bool value : {true, false}) {
        EXPECT_EQ(Is_Yes(Yes_No_Text(value)), value);
        EXPECT_EQ(Is_Flag_Set(Flag_Text(value)), value);
    }
}

// Only the two ends are trimmed, so the inner blank in "a b" stays, and an all-blank text becomes
// empty.
TEST(TextTrimBlanks, RemovesBlanksAtBothEndsOnly) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"abc", "abc"}, {"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {" x", "x"}, {"x ", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim_Blanks(c.text), c.expected) << "text: \"" << c.text << "\"";
}

struct Split_Case {
    const char* text;
    bool valid;
    // A valid row lists the four octets exactly as they must come back.
    std::array<std::string, 4> octets; // checked only for valid addresses
};

// Blanks around each octet are dropped. The octet text is otherwise kept as written, including
// leading zeros and hex prefixes. An address is valid only with exactly four parts, none of them
// empty, each reading as a value from 0 to 255, so "$100" (256) and "-1" are refused.
const Split_Case Split_Cases[] = {
    {"192.168.0.1", true, {"192", "168", "0", "1"}},
    {"0.0.0.0", true, {"0", "0", "0", "0"}},
    {"255.255.255.255", true, {"255", "255", "255", "255"}},
    {"  192 . 168 .  0 .1  ", true, {"192", "168", "0", "1"}},
    {"010.001.0.9", true, {"010", "001", "0", "9"}},
    {"$FF.0x10.x0a.1", true, {"$FF", "0x10", "x0a", "1"}},
    {"1.2.3", false, {}},
    {"1.2.3.4.5", false, {}},
    {"1.2.3.4.", false, {}},
    {"1.2.3.256", false, {}},
    {"256.1.2.3", false, {}},
    {"$100.0.0.0", false, {}},
    {"-1.0.0.0", false, {}},
    {"1..3.4", false, {}},
    {"1.2.3.", false, {}},
    {".1.2.3", false, {}},
    {"1.2.3.4x", false, {}},
    {"a.b.c.d", false, {}},
    {"", false, {}},
    {"...", false, {}},
};

// Octets are compared only for valid rows, because the invalid rows leave them empty in the table.
TEST(SplitIpAddress, ValidatesAndKeepsTheOctetsAsWritten) {
    for (const Split_Case& c : Split_Cases) {
        Split_Address split = Split_IP_Address(c.text);
        EXPECT_EQ(split.valid, c.valid) << "text: \"" << c.text << "\"";
        if (c.valid) {
            EXPECT_EQ(split.octets, c.octets) << "text: \"" << c.text << "\"";
        }
    }
}

// After the third dot no further splitting happens, so "1.2.3.4.5" is refused but its fourth octet
// still holds "4.5".
TEST(SplitIpAddress, AFourthDotStaysInTheFourthOctet) {
    Split_Address split = Split_IP_Address("1.2.3.4.5");
    EXPECT_FALSE(split.valid);
    EXPECT_EQ(split.octets[3], "4.5");
}

} // namespace
} // namespace zr9
