// Lines up two lists row by row, as a reader compares them: rows the two have in common stay
// together, so a row inserted into a list reads as one insertion and not as every row below it
// changing. The common rows are a longest common subsequence (LCS); between two common rows, the
// rows left over on both sides are lined up again by a looser match, and a pair found there is
// one row changed rather than a row deleted and another inserted.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace zr9 {

enum class Alignment_Kind {
    Same,    // the row is in both lists, unchanged
    Changed, // the row is in both lists, changed (matched by a looser level)
    Removed, // the row is only in the list before
    Added,   // the row is only in the list after
};

inline constexpr size_t No_Row = static_cast<size_t>(-1);

struct Alignment_Step {
    Alignment_Kind kind = Alignment_Kind::Same;
    size_t before = No_Row; // the row's index in the list before; No_Row for Added
    size_t after = No_Row;  // its index in the list after; No_Row for Removed
    bool operator==(const Alignment_Step&) const = default;
};

// Whether row `before` of the first list and row `after` of the second match at one level.
using Row_Match = std::function<bool(size_t before, size_t after)>;

// Every row of both lists once, in the order of both: `levels` from the strictest (equal rows,
// which become Same) to the loosest (the same row changed, Changed). Each level lines up, by an
// LCS, only the rows the levels before it left over between two of their matches. Within such a
// stretch, rows removed come before rows added.
std::vector<Alignment_Step> Align_Rows(size_t before_count, size_t after_count,
                                       const std::vector<Row_Match>& levels);

} // namespace zr9
