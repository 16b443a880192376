// Frame geometry: the border on every side, then the row at the top, then the client.
#include "pm/frame_metrics.h"

#include "pm/sysvalue.h"
#include "pm/win.h"

#include <algorithm>

namespace pm::frame_metrics {

// Turns creation flags and sizes into border widths, button bits and rectangles whose y grows
// upward, so the title row has the highest y values. The layout and both frame/client conversions
// take the same border and row from a Parts record and must agree on them. No state is kept
// between calls.
LONG border_for(ULONG frame_flags, double scale)
{
    if (frame_flags & FCF_DLGBORDER)
        return scaled(dialog_border, scale);
    if (frame_flags & FCF_BORDER)
        return thin_border;
    return 0;
}

LONG row_for(double scale) { return scaled(row_height, scale); }

ULONG minmax_buttons(ULONG style)
{
    ULONG buttons = style & (minmax_minimize | minmax_close);
    return buttons ? buttons : minmax_minimize;
}

ULONG minmax_buttons_for(ULONG frame_flags)
{
    // Zero stays zero here, meaning no buttons, whereas minmax_buttons turns it into the minimise
    // button.
    ULONG buttons = 0;
    if (frame_flags & (FCF_MINBUTTON | FCF_MAXBUTTON))
        buttons |= minmax_minimize;
    if (frame_flags & FCF_CLOSEBUTTON)
        buttons |= minmax_close;
    return buttons;
}

static RECTL box(LONG left, LONG bottom, LONG right, LONG top)
{
    // Raising right and top to at least left and bottom makes a cramped part empty, never
    // inverted.
    return { left, bottom, std::max(left, right), std::max(bottom, top) };
}

Layout layout(SIZEL frame, Parts const& parts)
{
    LONG b = parts.border;
    LONG left = b, right = std::max(b, frame.cx - b);
    LONG top = std::max(b, frame.cy - b);
    LONG row = parts.has_row() ? parts.row : 0;
    // The row wins over the client in a short frame: height 20, border 3 and row 25 give top 17
    // and row_bottom 3, so the client has no height.
    LONG row_bottom = std::max(b, top - row);

    Layout out;
    LONG title_left = left, title_right = right;
    if (parts.system_menu) {
        out.system_menu = box(left, row_bottom, std::min(right, left + parts.row), top);
        title_left = out.system_menu.xRight;
    }
    LONG buttons = (parts.minimize_button ? 1 : 0) + (parts.close_button ? 1 : 0);
    if (buttons) {
        // At width 200, border 3 and row 25, two buttons span 147 to 197, and the title ends at
        // 147.
        out.minmax = box(std::max(title_left, right - buttons * parts.row), row_bottom, right, top);
        title_right = out.minmax.xLeft;
    }
    if (parts.title_bar)
        out.title_bar = box(title_left, row_bottom, title_right, top);
    out.client = box(left, b, right, row_bottom);
    return out;
}

// The close button keeps the right end; the minimise button stands before it.
MinMaxLayout minmax_layout(SIZEL control, ULONG buttons)
{
    buttons = minmax_buttons(buttons);
    bool both = (buttons & minmax_minimize) && (buttons & minmax_close);
    LONG each = both ? control.cx / 2 : control.cx;
    MinMaxLayout out;
    if (buttons & minmax_minimize)
        out.minimize = box(0, 0, each, control.cy);
    if (buttons & minmax_close)
        out.close = box(control.cx - each, 0, control.cx, control.cy);
    return out;
}

RECTL frame_from_client(RECTL const& client, Parts const& parts)
{
    LONG b = parts.border;
    LONG row = parts.has_row() ? parts.row : 0;
    return { client.xLeft - b, client.yBottom - b, client.xRight + b, client.yTop + b + row };
}

RECTL client_from_frame(RECTL const& frame, Parts const& parts)
{
    LONG b = parts.border;
    LONG row = parts.has_row() ? parts.row : 0;
    RECTL r { frame.xLeft + b, frame.yBottom + b, frame.xRight - b, frame.yTop - b - row };
    // Because of this clamp, a frame smaller than its borders and row does not survive a round
    // trip through frame_from_client.
    r.xRight = std::max(r.xLeft, r.xRight);
    r.yTop = std::max(r.yBottom, r.yTop);
    return r;
}

}
