// The parts of a window that a paint wrote, as a few rectangles apart from one another: the
// clock's digits and a memory figure far along the line go to the screen as two narrow
// pieces, not as everything between them.
#pragma once

#include "pm/types.h"

#include <array>
#include <cstddef>

namespace gpi {

class Changes {
public:
    // More than this many are merged: the two whose bounds add the least area become one.
    static constexpr std::size_t most = 4;

    // Adds a rectangle (an empty one is ignored); rectangles that overlap become their bounds,
    // so the list stays disjoint.
    void add(RECTL const& r);
    void clear() { m_count = 0; }

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    RECTL const* begin() const { return m_rects.data(); }
    RECTL const* end() const { return m_rects.data() + m_count; }
    RECTL const& operator[](std::size_t i) const { return m_rects[i]; }
    // All zero when empty.
    RECTL bounds() const;

private:
    void remove(std::size_t i);
    void merge(std::size_t keep, std::size_t gone);

    std::array<RECTL, most + 1> m_rects {};
    std::size_t m_count { 0 };
};

}
