// The notebook's geometry.
#include "controls/notebook_metrics.h"

#include <algorithm>

namespace controls {

// Turns a notebook's size, font height and tab text widths into rectangles, with y growing upward
// from the bottom edge. The layout comes first, since tabs and page windows are placed from it. At
// 300 x 200 with 12-pixel text, the frame ends at y 182 and the page area spans 21 to 180.
NotebookLayout notebook_layout(LONG cx, LONG cy, LONG text_height)
{
    NotebookLayout layout {};
    layout.tab_height = text_height + 6;
    layout.frame = { 0, 0, cx, std::max<LONG>(cy - layout.tab_height, 0) };
    RECTL inner { notebook_border, notebook_border, cx - notebook_border, layout.frame.yTop - notebook_border };
    LONG status_height = text_height + 5;
    layout.status = { inner.xLeft, inner.yBottom, inner.xRight, inner.yBottom + status_height };
    // In a notebook too low for pages, the area gets zero height instead of a top below its
    // bottom.
    layout.page = { inner.xLeft, layout.status.yTop + 2, inner.xRight, std::max(inner.yTop, layout.status.yTop + 2) };
    LONG arrow = status_height - 4;
    LONG bottom = layout.status.yBottom + 2;
    layout.next = { layout.status.xRight - 2 - arrow, bottom, layout.status.xRight - 2, bottom + arrow };
    layout.previous = { layout.next.xLeft - arrow, bottom, layout.next.xLeft, bottom + arrow };
    return layout;
}

std::vector<RECTL> notebook_tab_rects(NotebookLayout const& layout, std::vector<LONG> const& text_widths, int current)
{
    std::vector<RECTL> tabs;
    LONG x = notebook_tab_first;
    LONG const bottom = layout.frame.yTop;
    LONG const top = bottom + layout.tab_height;
    for (std::size_t i = 0; i < text_widths.size(); ++i) {
        LONG w = text_widths[i] + 2 * notebook_tab_padding;
        RECTL tab { x, bottom, x + w, top - notebook_raise };
        // Overlaps both neighbours without shifting them, as x still advances by w: a 40-pixel
        // text at x 2 gives 2 to 58, or 0 to 60 when current.
        if (static_cast<int>(i) == current)
            tab = { x - notebook_raise, bottom - notebook_border, x + w + notebook_raise, top };
        tabs.push_back(tab);
        x += w;
    }
    return tabs;
}

POINTL notebook_page_origin(NotebookLayout const& layout, LONG cx, LONG cy)
{
    LONG room = layout.page.xRight - layout.page.xLeft;
    // A window wider than the area starts at its left edge; a taller one extends down past its
    // bottom.
    return { layout.page.xLeft + std::max<LONG>((room - cx) / 2, 0), layout.page.yTop - cy };
}

}
