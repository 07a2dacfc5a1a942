#include "compare/row_alignment.h"

#include <algorithm>
#include <cstdint>

namespace zr9 {

namespace {

// The LCS of before[b0, b1) and after[a0, a1) under `match`, as steps: matched pairs as
// `matched`, the rest Removed and Added, removals first where both are left.
void Lcs_Steps(size_t b0, size_t b1, size_t a0, size_t a1, const Row_Match& match,
               Alignment_Kind matched, std::vector<Alignment_Step>& out) {
    // Rows that match at both ends need no table.
    std::vector<Alignment_Step> tail;
    while (b0 < b1 && a0 < a1 && match(b0, a0))
        out.push_back({matched, b0++, a0++});
    while (b0 < b1 && a0 < a1 && match(b1 - 1, a1 - 1))
        tail.push_back({matched, --b1, --a1});

    const size_t n = b1 - b0;
    const size_t m = a1 - a0;
    if (n > 0 && m > 0) {
        // length[i][j]: the LCS of before[b0 + i, b1) and after[a0 + j, a1).
        std::vector<uint32_t> length((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return length[i * (m + 1) + j]; };
        std::vector<char> matches(n * m, 0);
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;) {
                const bool same = match(b0 + i, a0 + j);
                matches[i * m + j] = same ? 1 : 0;
                at(i, j) = same ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
            }
        size_t i = 0, j = 0;
        while (i < n && j < m) {
            if (matches[i * m + j]) {
                out.push_back({matched, b0 + i++, a0 + j++});
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                out.push_back({Alignment_Kind::Removed, b0 + i++, No_Row});
            } else {
                out.push_back({Alignment_Kind::Added, No_Row, a0 + j++});
            }
        }
        b0 += i;
        a0 += j;
    }
    while (b0 < b1)
        out.push_back({Alignment_Kind::Removed, b0++, No_Row});
    while (a0 < a1)
        out.push_back({Alignment_Kind::Added, No_Row, a0++});
    out.insert(out.end(), tail.rbegin(), tail.rend());
}

// Lines up the stretch at `level` and every stretch it leaves over at the levels after it.
void Align_Level(size_t b0, size_t b1, size_t a0, size_t a1, const std::vector<Row_Match>& levels,
                 size_t level, std::vector<Alignment_Step>& out) {
    if (level >= levels.size()) {
        for (size_t b = b0; b < b1; ++b)
            out.push_back({Alignment_Kind::Removed, b, No_Row});
        for (size_t a = a0; a < a1; ++a)
            out.push_back({Alignment_Kind::Added, No_Row, a});
        return;
    }
    std::vector<Alignment_Step> steps;
    Lcs_Steps(b0, b1, a0, a1, levels[level],
              level == 0 ? Alignment_Kind::Same : Alignment_Kind::Changed, steps);
    // The rows between two matches go to the next level together.
    size_t from_b = b0, from_a = a0;
    for (const Alignment_Step& step : steps) {
        if (step.kind == Alignment_Kind::Removed || step.kind == Alignment_Kind::Added)
            continue;
        Align_Level(from_b, step.before, from_a, step.after, levels, level + 1, out);
        out.push_back(step);
        from_b = step.before + 1;
        from_a = step.after + 1;
    }
    Align_Level(from_b, b1, from_a, a1, levels, level + 1, out);
}

} // namespace

std::vector<Alignment_Step> Align_Rows(size_t before_count, size_t after_count,
                                       const std::vector<Row_Match>& levels) {
    std::vector<Alignment_Step> out;
    out.reserve(before_count + after_count);
    Align_Level(0, before_count, 0, after_count, levels, 0, out);
    return out;
}

} // namespace zr9
