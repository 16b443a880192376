// The list box's geometry as pure functions of its size and row height: the rows inside a
// sunken edge and the scroll strip at the right with its two arrows. No drawing here.
#pragma once

#include "pm/types.h"

namespace controls {

inline constexpr LONG listbox_edge = 2;
inline constexpr LONG listbox_strip = 15; // the scroll strip's width and its arrows' height at 96 dpi

struct ListLayout {
    RECTL rows; // where the items are drawn, top row first
    RECTL strip; // the scroll strip
    RECTL up; // its arrows
    RECTL down;
    LONG row_height;
    LONG visible; // whole rows that fit
};

// strip: the scroll strip's width (ControlMetrics::scroll_strip at the display's scale).
ListLayout listbox_layout(LONG cx, LONG cy, LONG row_height, LONG strip = listbox_strip);
// The rectangle of item index when item top stands in the first row (it may lie outside).
RECTL listbox_row(ListLayout const& layout, LONG top, LONG index);
// The item under y, or -1 outside the rows or past the count.
LONG listbox_item_at(ListLayout const& layout, LONG top, LONG count, LONG x, LONG y);
// The first row that keeps index in view, moving top as little as possible.
LONG listbox_top_to_show(ListLayout const& layout, LONG top, LONG count, LONG index);

}
