/*
 * Tests Align_Rows, which pairs the rows of a before list with those of an after list in order,
 * using match rules given as a list: exact equality first, then a looser similarity. Align builds
 * both rules from word lists and passes only the row counts and the rules, so Align_Rows sees
 * indexes and never the rows. Steps turns the returned steps into short text so that each case can
 * state its whole alignment in one string. The second test builds long generated lists and checks
 * that every index on each side is visited exactly once, in increasing order.
 */
#include "compare/row_alignment.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

using Rows = std::vector<std::string>;

// Rows are words; a row changed keeps its first letter.
std::vector<Alignment_Step> Align(const Rows& before, const Rows& after) {
    // Rows are compared only through the indexes Align_Rows hands in, so both lambdas capture the
    // lists by reference and must not outlive them.
    const Row_Match equal = [&](size_t b, size_t a) { return before[b] == after[a]; };
    // Rows count as similar when their first letters agree, so "b1" against "b2" is a change while
    // "b1" against "x1" is not; every word must be non-empty for [0] to be valid.
    const Row_Match similar = [&](size_t b, size_t a) { return before[b][0] == after[a][0]; };
    return Align_Rows(before.size(), after.size(), {equal, similar});
}

// The steps as text: "=a" same, "~a>A" changed, "-a" removed, "+b" added.
std::string Steps(const Rows& before, const Rows& after) {
    std::string text;
    for (const Alignment_Step& step : Align(before, after)) {
        // A space goes before every step except the first, so an empty alignment gives "" and
        // matches the "both empty" case.
        text += text.empty() ? "" : " ";
        switch (step.kind) {
        case Alignment_Kind::Same:
            text += "=" + before[step.before];
            break;
        case Alignment_Kind::Changed:
            text += "~" + before[step.before] + ">" + after[step.after];
            break;
        case Alignment_Kind::Removed:
            text += "-" + before[step.before];
            break;
        case Alignment_Kind::Added:
            text += "+" + after[step.after];
            break;
        }
    }
    return text;
}

TEST(Row_Alignment, LinesUpRowsAsAReaderWould) {
    const struct {
        const char* name;
        Rows before, after;
        std::string steps;
    } cases[] = {
        {"both empty", {}, {}, ""},
        {"all new", {}, {"a1", "b1"}, "+a1 +b1"},
        {"all gone", {"a1", "b1"}, {}, "-a1 -b1"},
        {"the same", {"a1", "b1", "c1"}, {"a1", "b1", "c1"}, "=a1 =b1 =c1"},
        {"one row inserted in the middle",
         {"a1", "b1", "c1", "d1"},
         {"a1", "b1", "x1", "c1", "d1"},
         "=a1 =b1 +x1 =c1 =d1"},
        {"one row inserted at the top", {"a1", "b1"}, {"x1", "a1", "b1"}, "+x1 =a1 =b1"},
        {"one row deleted", {"a1", "b1", "c1"}, {"a1", "c1"}, "=a1 -b1 =c1"},
        {"one row changed", {"a1", "b1", "c1"}, {"a1", "b2", "c1"}, "=a1 ~b1>b2 =c1"},
        {"a row changed next to one inserted",
         {"a1", "b1", "c1"},
         {"a1", "x1", "b2", "c1"},
         "=a1 +x1 ~b1>b2 =c1"},
        {"a row replaced by another", {"a1", "b1", "c1"}, {"a1", "x1", "c1"}, "=a1 -b1 +x1 =c1"},
        {"rows swapped", {"a1", "b1"}, {"b1", "a1"}, "-a1 =b1 +a1"},
        {"repeated rows", {"a1", "a1", "b1"}, {"a1", "b1", "a1", "b1"}, "=a1 +b1 =a1 =b1"},
    };
    // In "rows swapped" only one of the two rows can stay in order, so b1 is kept as the same row
    // and a1 shows up as removed and then added, rather than as two changes.
    for (const auto& c : cases)
        EXPECT_EQ(Steps(c.before, c.after), c.steps) << c.name;
}

TEST(Row_Alignment, EveryRowAppearsOnceInOrder) {
    Rows before, after;
    // Every row whose index leaves 3 mod 7 is dropped from after (i = 3, 10, …), every row whose
    // index leaves 5 mod 11 gets an "x" appended and so stays similar to its old row (i = 5 gives
    // "r5x"), and every index divisible by 13 adds a new row starting with 'n' after it (i = 0
    // gives "n0" after "r0").
    for (int i = 0; i < 300; ++i) {
        before.push_back("r" + std::to_string(i));
        if (i % 7 != 3)
            after.push_back(i % 11 == 5 ? "r" + std::to_string(i) + "x" : before.back());
        if (i % 13 == 0)
            after.push_back("n" + std::to_string(i));
    }
    size_t next_before = 0, next_after = 0;
    for (const Alignment_Step& step : Align(before, after)) {
        // No_Row marks the side a step has no row on, as with added and removed rows; every real
        // index must be exactly one more than the last one seen on that side.
        if (step.before != No_Row) {
            EXPECT_EQ(step.before, next_before++);
        }
        if (step.after != No_Row) {
            EXPECT_EQ(step.after, next_after++);
        }
    }
    // The counters reaching the list sizes shows that no row on either side was skipped.
    EXPECT_EQ(next_before, before.size());
    EXPECT_EQ(next_after, after.size());
}

} // namespace
} // namespace zr9
