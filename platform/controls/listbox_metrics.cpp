// The list box's geometry.
#include "controls/listbox_metrics.h"

#include <algorithm>

namespace controls {

// Divides the area inside the edge into rows on the left and the scroll strip on the right, with y
// growing upwards. For 100 by 64, row height 14 and strip 15, rows span x 2 to 83 and 60 / 14
// gives 4 visible.
ListLayout listbox_layout(LONG cx, LONG cy, LONG row_height, LONG strip)
{
    ListLayout layout {};
    // At least 1, because heights are divided by it.
    layout.row_height = std::max<LONG>(row_height, 1);
    RECTL inner { listbox_edge, listbox_edge, cx - listbox_edge, cy - listbox_edge };
    layout.strip = { std::max(inner.xLeft, inner.xRight - strip), inner.yBottom, inner.xRight, inner.yTop };
    layout.up = { layout.strip.xLeft, inner.yTop - strip, inner.xRight, inner.yTop };
    layout.down = { layout.strip.xLeft, inner.yBottom, inner.xRight, inner.yBottom + strip };
    layout.rows = { inner.xLeft, inner.yBottom, layout.strip.xLeft, inner.yTop };
    layout.visible = std::max<LONG>((inner.yTop - inner.yBottom) / layout.row_height, 1);
    return layout;
}

RECTL listbox_row(ListLayout const& layout, LONG top, LONG index)
{
    LONG y_top = layout.rows.yTop - (index - top) * layout.row_height;
    return { layout.rows.xLeft, y_top - layout.row_height, layout.rows.xRight, y_top };
}

LONG listbox_item_at(ListLayout const& layout, LONG top, LONG count, LONG x, LONG y)
{
    if (x < layout.rows.xLeft || x >= layout.rows.xRight || y < layout.rows.yBottom || y >= layout.rows.yTop)
        return -1;
    // yTop is exclusive, hence the -1: with yTop 62 and height 14, y 48 is still the first row and
    // 47 the second.
    LONG index = top + (layout.rows.yTop - 1 - y) / layout.row_height;
    return index < count ? index : -1;
}

LONG listbox_top_to_show(ListLayout const& layout, LONG top, LONG count, LONG index)
{
    if (index < top)
        top = index;
    else if (index >= top + layout.visible)
        top = index - layout.visible + 1;
    // Avoids blank rows after the last item when enough items exist.
    return std::clamp<LONG>(top, 0, std::max<LONG>(count - layout.visible, 0));
}

}
