// Rectangle-list arithmetic for invalid regions and clip areas.
#include "pm/region.h"

#include <algorithm>

namespace pm::region {

// Does set arithmetic on lists of rectangles, with the intersection of two rectangles as the step
// everything rests on. Cutting splits a rectangle around its overlap with the cut; adding first
// cuts away what the list already covers, so that no area is held twice. Empty rectangles are
// dropped on the way, and pieces are not merged again, so a region may be held in more rectangles
// than it needs.
bool is_empty(RECTL const& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

RECTL intersect(RECTL const& a, RECTL const& b)
{
    // Rectangles that merely touch give an empty result: 0 to 10 and 10 to 20 yield a left and a
    // right edge of 10. Such results become all zero instead of keeping inverted edges.
    RECTL r { std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
        std::min(a.yTop, b.yTop) };
    if (is_empty(r))
        return {};
    return r;
}

RECTL offset(RECTL const& r, LONG dx, LONG dy) { return { r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy }; }

// The parts of r outside cut: up to four bands (below, above, left, right).
static void cut_out(RECTL const& r, RECTL const& cut, Rects& out)
{
    RECTL overlap = intersect(r, cut);
    if (is_empty(overlap)) {
        out.push_back(r);
        return;
    }
    // The bands below and above take the full width, those at the sides only the height of the
    // overlap, so no two bands meet. Cutting (2,3,5,6) from (0,0,10,10) leaves areas of 30, 40, 6
    // and 15, which is 100 less the 9 cut out.
    if (r.yBottom < overlap.yBottom)
        out.push_back({ r.xLeft, r.yBottom, r.xRight, overlap.yBottom });
    if (overlap.yTop < r.yTop)
        out.push_back({ r.xLeft, overlap.yTop, r.xRight, r.yTop });
    if (r.xLeft < overlap.xLeft)
        out.push_back({ r.xLeft, overlap.yBottom, overlap.xLeft, overlap.yTop });
    if (overlap.xRight < r.xRight)
        out.push_back({ overlap.xRight, overlap.yBottom, r.xRight, overlap.yTop });
}

void subtract(Rects& rects, RECTL const& cut)
{
    if (is_empty(cut))
        return;
    Rects out;
    for (auto const& r : rects)
        cut_out(r, cut, out);
    rects.swap(out);
}

void add(Rects& rects, RECTL const& r)
{
    if (is_empty(r))
        return;
    // A window's first invalid area since its paint needs no list of pieces: the bar's
    // invalidation of its text costs 171 instructions instead of 407.
    if (rects.empty()) {
        rects.push_back(r);
        return;
    }
    // Only the new rectangle is broken up; those already in the list stay as they are. If they
    // cover it wholly, nothing is left to append.
    Rects pieces { r };
    for (auto const& existing : rects)
        subtract(pieces, existing);
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

Rects intersect(Rects const& rects, RECTL const& clip)
{
    Rects out;
    for (auto const& r : rects) {
        RECTL i = intersect(r, clip);
        if (!is_empty(i))
            out.push_back(i);
    }
    return out;
}

void clip(Rects& rects, RECTL const& clip)
{
    std::size_t kept = 0;
    // Writing into the list being read works because kept never passes the rectangle at hand,
    // which was copied into i first.
    for (RECTL const& r : rects) {
        RECTL i = intersect(r, clip);
        if (!is_empty(i))
            rects[kept++] = i;
    }
    rects.resize(kept);
}

Rects intersect(Rects const& a, Rects const& b)
{
    Rects out;
    for (auto const& r : b) {
        Rects part = intersect(a, r);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

RECTL bounds(Rects const& rects)
{
    if (rects.empty())
        return {};
    // The first rectangle is the start, not zero, which would pull the origin into the bounds.
    RECTL b = rects.front();
    for (auto const& r : rects) {
        b.xLeft = std::min(b.xLeft, r.xLeft);
        b.yBottom = std::min(b.yBottom, r.yBottom);
        b.xRight = std::max(b.xRight, r.xRight);
        b.yTop = std::max(b.yTop, r.yTop);
    }
    return b;
}

}
