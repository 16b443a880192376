// What a paint wrote, as a few disjoint rectangles: every written pixel stays covered, the
// rectangles never overlap, and past four the nearest ones merge.
#include "gpi/changes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Feeds lists of rectangles to gpi::Changes one at a time and checks what it holds afterwards. A
// case gives the expected count and, where it matters, exact rectangles; the general rules (no
// overlap, full coverage, no more than the limit) are then tested on the result itself. The
// helpers search the whole set, so no case depends on the order in which the rectangles are kept.
bool overlap(RECTL const& a, RECTL const& b)
{
    // Strict comparisons treat upper bounds as exclusive: { 0, 0, 10, 16 } and { 10, 0, 20, 16 }
    // share the edge x = 10, but 10 < 10 fails, so they do not overlap.
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

bool covers(gpi::Changes const& changes, LONG x, LONG y)
{
    for (RECTL const& r : changes)
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop)
            return true;
    return false;
}

bool has(gpi::Changes const& changes, RECTL const& want)
{
    for (RECTL const& r : changes)
        if (r.xLeft == want.xLeft && r.yBottom == want.yBottom && r.xRight == want.xRight && r.yTop == want.yTop)
            return true;
    return false;
}

TEST(Changes, StayDisjointCoverWhatWasWrittenAndMergePastFour)
{
    struct Case {
        char const* what;
        std::vector<RECTL> added;
        std::size_t count;
        std::vector<RECTL> expected; // rectangles that must be among the result
    };
    // In "five spans" the narrowest gap is 3, from 50 to 53, so those two become 40..60. In the
    // last case, joining the first two gives { 0, 0, 22, 10 }, which now overlaps the third at y =
    // 9, so a second merge leaves three rectangles.
    Case const cases[] = {
        { "an empty rectangle", { { 5, 0, 5, 10 }, { 0, 3, 8, 3 } }, 0, {} },
        { "a line over its fill", { { 0, 0, 100, 16 }, { 2, 2, 90, 14 } }, 1, { { 0, 0, 100, 16 } } },
        { "far apart", { { 0, 0, 10, 16 }, { 50, 0, 60, 16 } }, 2, { { 0, 0, 10, 16 }, { 50, 0, 60, 16 } } },
        { "touching sides stay apart", { { 0, 0, 10, 16 }, { 10, 0, 20, 16 } }, 2, {} },
        { "overlapping", { { 0, 0, 10, 16 }, { 8, 4, 20, 20 } }, 1, { { 0, 0, 20, 20 } } },
        { "one that bridges two", { { 0, 0, 10, 16 }, { 30, 0, 40, 16 }, { 5, 0, 35, 16 } }, 1, { { 0, 0, 40, 16 } } },
        { "bounds that grow over a third", { { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, { 5, 5, 25, 25 } }, 1,
            { { 0, 0, 30, 30 } } },
        { "five spans",
            { { 0, 0, 10, 16 }, { 40, 0, 50, 16 }, { 53, 0, 60, 16 }, { 100, 0, 110, 16 }, { 200, 0, 210, 16 } }, 4,
            { { 0, 0, 10, 16 }, { 40, 0, 60, 16 }, { 100, 0, 110, 16 }, { 200, 0, 210, 16 } } },
        { "a merge past four that reaches another",
            { { 0, 0, 10, 10 }, { 12, 0, 22, 10 }, { 10, 9, 12, 20 }, { 100, 0, 110, 16 }, { 200, 0, 210, 16 } }, 3,
            { { 0, 0, 22, 20 }, { 100, 0, 110, 16 }, { 200, 0, 210, 16 } } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        gpi::Changes changes;
        for (RECTL const& r : c.added)
            changes.add(r);
        EXPECT_EQ(changes.size(), c.count);
        EXPECT_LE(changes.size(), gpi::Changes::most);
        for (std::size_t i = 0; i < changes.size(); ++i)
            for (std::size_t j = i + 1; j < changes.size(); ++j)
                EXPECT_FALSE(overlap(changes[i], changes[j])) << i << " and " << j;
        // Walks the written pixels one by one. An empty rectangle contributes none, and the first
        // uncovered pixel ends the test.
        for (RECTL const& r : c.added)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                for (LONG y = r.yBottom; y < r.yTop; ++y)
                    ASSERT_TRUE(covers(changes, x, y)) << "(" << x << "," << y << ")";
        for (RECTL const& want : c.expected)
            EXPECT_TRUE(has(changes, want)) << want.xLeft << ".." << want.xRight;
    }
}

}
