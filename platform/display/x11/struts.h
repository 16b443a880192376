// The work areas of monitors from what panels reserve along the screen's edges, in X
// coordinates (y grows downward from the top of the screen).
#pragma once

#include "display/driver.h"

#include <optional>
#include <vector>

namespace display::x11 {

// How far a panel reaches in from each edge of the screen (left, right, top, bottom), and
// along which part of that edge, from and to inclusive.
struct Strut {
    long reach[4] {};
    long from[4] {};
    long to[4] {};
};

// A strut from the 12 values of _NET_WM_STRUT_PARTIAL, or the 4 of _NET_WM_STRUT, which
// reserve along the whole edge; nothing for any other count.
std::optional<Strut> strut_from(long const* values, unsigned long count, Size screen);

// Each monitor less the struts whose inner edge falls inside it; with one monitor also held
// to the work area a window manager gives (_NET_WORKAREA is one rectangle for the whole
// screen, so exact only then). A monitor that would be left with nothing stays whole.
std::vector<Rect> narrow_monitors(
    Size screen, std::vector<Rect> const& monitors, std::vector<Strut> const& struts, std::optional<Rect> manager_area);

}
