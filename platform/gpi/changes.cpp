// A short list of disjoint rectangles, merged past its length.
#include "gpi/changes.h"

#include <algorithm>

namespace gpi {

namespace {

    bool overlap(RECTL const& a, RECTL const& b)
    {
        return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
    }

    RECTL join(RECTL const& a, RECTL const& b)
    {
        return { std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
            std::max(a.yTop, b.yTop) };
    }

    long long area(RECTL const& r)
    {
        return static_cast<long long>(r.xRight - r.xLeft) * static_cast<long long>(r.yTop - r.yBottom);
    }

}

void Changes::remove(std::size_t i) { m_rects[i] = m_rects[--m_count]; }

void Changes::merge(std::size_t keep, std::size_t gone)
{
    m_rects[keep] = join(m_rects[keep], m_rects[gone]);
    remove(gone);
}

void Changes::add(RECTL const& r)
{
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
        return;
    // Most writes fall inside what an earlier one wrote (a line over its fill).
    for (std::size_t i = 0; i < m_count; ++i) {
        RECTL const& c = m_rects[i];
        if (c.xLeft <= r.xLeft && c.yBottom <= r.yBottom && c.xRight >= r.xRight && c.yTop >= r.yTop)
            return;
    }
    m_rects[m_count++] = r;
    // The newest rectangle (at i) grows until it overlaps no other.
    std::size_t i = m_count - 1;
    for (std::size_t j = 0; j < m_count;) {
        if (j != i && overlap(m_rects[i], m_rects[j])) {
            std::size_t const low = std::min(i, j), high = std::max(i, j);
            merge(low, high);
            i = low;
            j = 0;
        } else {
            ++j;
        }
    }
    if (m_count <= most)
        return;
    std::size_t best_a = 0, best_b = 1;
    long long best = -1;
    for (std::size_t a = 0; a < m_count; ++a) {
        for (std::size_t b = a + 1; b < m_count; ++b) {
            long long const added = area(join(m_rects[a], m_rects[b])) - area(m_rects[a]) - area(m_rects[b]);
            if (best < 0 || added < best) {
                best = added;
                best_a = a;
                best_b = b;
            }
        }
    }
    // The bounds may reach over others: added again, they merge with what they overlap.
    RECTL const joined = join(m_rects[best_a], m_rects[best_b]);
    remove(best_b);
    remove(best_a);
    add(joined);
}

RECTL Changes::bounds() const
{
    if (m_count == 0)
        return {};
    RECTL b = m_rects[0];
    for (std::size_t i = 1; i < m_count; ++i)
        b = join(b, m_rects[i]);
    return b;
}

}
