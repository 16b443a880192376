// The notebook's geometry as pure functions of its size, font and tab texts: the tab row
// across the top, the page area, the status line at the bottom and the page arrows beside
// it. Painting and hit testing both read it; no drawing here.
#pragma once

#include "pm/types.h"

#include <vector>

namespace controls {

inline constexpr LONG notebook_border = 2; // the raised edge around the pages
inline constexpr LONG notebook_tab_padding = 8; // either side of a tab's text
inline constexpr LONG notebook_tab_first = 2; // the first tab's left edge
inline constexpr LONG notebook_raise = 2; // how far the current tab stands out

struct NotebookLayout {
    LONG tab_height;
    RECTL frame; // below the tabs: the edge, the pages and the status line
    RECTL page; // where the page windows go
    RECTL status; // the status line, across the bottom
    RECTL previous; // the page arrows at the status line's right end
    RECTL next;
};

// A notebook of cx x cy pixels whose font is text_height pixels high. Tabs are text_height + 6
// high; the status line text_height + 5, with a two-pixel groove above it.
NotebookLayout notebook_layout(LONG cx, LONG cy, LONG text_height);

// The tabs' rectangles, left to right, from their texts' widths. The current tab (an index,
// or -1) is notebook_raise wider on each side and taller, and reaches down over the edge.
std::vector<RECTL> notebook_tab_rects(NotebookLayout const& layout, std::vector<LONG> const& text_widths, int current);

// Where a page window of cx x cy stands: at the top of the page area, centred across.
POINTL notebook_page_origin(NotebookLayout const& layout, LONG cx, LONG cy);

}
