// Frames on the desktop as it changes: kept above other windows on request, moved back onto
// a screen that shrank under them, and the monitors that edges can be snapped to.
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>

namespace pm {

namespace {

    bool holds(display::Rect const& r, LONG x, LONG y)
    {
        return x >= r.x && x < r.x + r.cx && y >= r.y && y < r.y + r.cy;
    }

    // A move that brings the window wholly onto the screen, if it needs one. A window larger
    // than the screen keeps its lower-left corner on it.
    bool fit_onto_screen(LONG& x, LONG& y, LONG cx, LONG cy, display::Size screen)
    {
        LONG const nx = std::max<LONG>(0, std::min<LONG>(x, screen.cx - cx));
        LONG const ny = std::max<LONG>(0, std::min<LONG>(y, screen.cy - cy));
        bool const moved = nx != x || ny != y;
        x = nx;
        y = ny;
        return moved;
    }

}

// Frames that now lie partly or wholly off the screen come back onto it. The move goes
// through WM_ADJUSTFRAMEPOS like a drag's, so a frame that snaps to edges snaps here too.
void screen_changed()
{
    if (!driver())
        return;
    display::Size const screen = driver()->screen_size();
    for (HWND hwnd : all_windows()) {
        Window* w = window_from_handle(hwnd);
        if (!w || !w->is_frame || !is_top_level(*w) || !w->visible())
            continue;
        LONG x = w->x, y = w->y;
        if (fit_onto_screen(x, y, w->cx, w->cy, screen))
            WinSetWindowPos(hwnd, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
    }
}

}

using namespace pm;

BOOL WinSetKeepAbove(HWND hwndFrame, BOOL fAbove)
{
    Window* w = window_from_handle(hwndFrame);
    if (!w || !is_top_level(*w))
        return FALSE;
    bool const above = fAbove != FALSE;
    if (w->keep_above == above)
        return TRUE;
    w->keep_above = above;
    if (w->top_level && driver())
        driver()->set_keep_above(w->top_level, above);
    return TRUE;
}

BOOL WinQueryMonitorRect(HWND, LONG x, LONG y, PRECTL prcl)
{
    if (!prcl || !driver())
        return FALSE;
    auto const monitors = driver()->monitors();
    if (monitors.empty())
        return FALSE;
    display::Rect found = monitors.front();
    for (auto const& m : monitors)
        if (holds(m, x, y)) {
            found = m;
            break;
        }
    *prcl = RECTL { found.x, found.y, found.x + found.cx, found.y + found.cy };
    return TRUE;
}
