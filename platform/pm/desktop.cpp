// Frames on the desktop as it changes: kept above other windows on request, moved back onto
// a screen that shrank under them or onto a monitor when they come into sight beside every
// one, and the monitors and work areas that edges can be snapped to.
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

    // Each monitor with its work area; a backend that answers a work area for each monitor
    // is believed, any other has whole monitors.
    struct Monitor {
        display::Rect whole;
        display::Rect work;
    };

    std::vector<Monitor> monitors()
    {
        std::vector<Monitor> result;
        if (!driver())
            return result;
        auto const wholes = driver()->monitors();
        auto const works = driver()->work_areas();
        for (std::size_t i = 0; i < wholes.size(); ++i) {
            bool const usable = works.size() == wholes.size() && works[i].cx > 0 && works[i].cy > 0;
            result.push_back({ wholes[i], usable ? works[i] : wholes[i] });
        }
        return result;
    }

    // The monitor that holds the point, or the first.
    Monitor const* monitor_at(std::vector<Monitor> const& all, LONG x, LONG y)
    {
        for (auto const& m : all)
            if (holds(m.whole, x, y))
                return &m;
        return all.empty() ? nullptr : &all.front();
    }

    // How far apart two rectangles are along one axis: 0 when they overlap on it.
    std::int64_t gap(std::int64_t a, std::int64_t a_extent, std::int64_t b, std::int64_t b_extent)
    {
        return std::max<std::int64_t>({ 0, b - (a + a_extent), a - (b + b_extent) });
    }

    // The monitor nearest to the rectangle, and whether the rectangle overlaps none.
    Monitor const* nearest_monitor(std::vector<Monitor> const& all, display::Rect r, bool& off_all)
    {
        Monitor const* best = nullptr;
        std::int64_t best_distance = 0;
        off_all = true;
        for (auto const& m : all) {
            std::int64_t const dx = gap(r.x, r.cx, m.whole.x, m.whole.cx);
            std::int64_t const dy = gap(r.y, r.cy, m.whole.y, m.whole.cy);
            bool const overlaps = m.whole.cx > 0 && m.whole.cy > 0 && r.cx > 0 && r.cy > 0
                && r.x < m.whole.x + m.whole.cx && m.whole.x < r.x + r.cx && r.y < m.whole.y + m.whole.cy
                && m.whole.y < r.y + r.cy;
            off_all = off_all && !overlaps;
            std::int64_t const distance = dx * dx + dy * dy;
            if (!best || distance < best_distance) {
                best = &m;
                best_distance = distance;
            }
        }
        return best;
    }

    // One axis of a move into an area: a window longer than the area starts at its near
    // end (left), or keeps its far end (top) in it, where text and title begin.
    LONG into(LONG origin, LONG extent, LONG area_origin, LONG area_extent, bool keep_far_end)
    {
        if (extent > area_extent)
            return keep_far_end ? area_origin + area_extent - extent : area_origin;
        return std::clamp<LONG>(origin, area_origin, area_origin + area_extent - extent);
    }

    // Where a frame coming into sight belongs: wholly off every monitor, inside the work area
    // of the nearest one; wider than the work area of its monitor, at that area's left edge.
    bool onto_monitor(LONG& x, LONG& y, LONG cx, LONG cy)
    {
        auto const all = monitors();
        bool off_all = false;
        Monitor const* nearest = nearest_monitor(all, { x, y, cx, cy }, off_all);
        if (!nearest)
            return false;
        LONG const old_x = x, old_y = y;
        if (off_all) {
            x = into(x, cx, nearest->work.x, nearest->work.cx, false);
            y = into(y, cy, nearest->work.y, nearest->work.cy, true);
        } else if (Monitor const* m = monitor_at(all, x + cx / 2, y + cy / 2); m && cx > m->work.cx) {
            x = m->work.x;
        }
        return x != old_x || y != old_y;
    }

}

void frame_shown(Window& w)
{
    if (w.is_frame)
        post(w.handle, wm_place_on_monitor);
}

// Asked when the loop runs, once the program has put the frame where it wants it. The move
// goes through WM_ADJUSTFRAMEPOS like a drag's, so a frame that snaps to edges snaps here too.
void place_on_monitor(HWND hwnd)
{
    Window* w = window_from_handle(hwnd);
    if (!w || !w->is_frame || !is_top_level(*w) || !w->visible())
        return;
    LONG x = w->x, y = w->y;
    if (onto_monitor(x, y, w->cx, w->cy))
        WinSetWindowPos(hwnd, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

// Frames that now lie partly or wholly off the screen come back onto it, and those beside
// every monitor onto the nearest. The move goes through WM_ADJUSTFRAMEPOS like a drag's, so
// a frame that snaps to edges snaps here too.
void screen_changed()
{
    if (!driver())
        return;
    rescale_to_display();
    display::Size const screen = driver()->screen_size();
    for (HWND hwnd : all_windows()) {
        Window* w = window_from_handle(hwnd);
        if (!w || !w->is_frame || !is_top_level(*w) || !w->visible())
            continue;
        LONG x = w->x, y = w->y;
        bool const moved = fit_onto_screen(x, y, w->cx, w->cy, screen);
        bool off_all = false;
        auto const all = monitors();
        if (Monitor const* m = nearest_monitor(all, { x, y, w->cx, w->cy }, off_all); m && off_all) {
            x = into(x, w->cx, m->work.x, m->work.cx, false);
            y = into(y, w->cy, m->work.y, m->work.cy, true);
        }
        if (moved || off_all)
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
    auto const all = monitors();
    Monitor const* m = monitor_at(all, x, y);
    if (!prcl || !m)
        return FALSE;
    *prcl = RECTL { m->whole.x, m->whole.y, m->whole.x + m->whole.cx, m->whole.y + m->whole.cy };
    return TRUE;
}

BOOL WinQueryWorkArea(HWND, LONG x, LONG y, PRECTL prcl)
{
    auto const all = monitors();
    Monitor const* m = monitor_at(all, x, y);
    if (!prcl || !m)
        return FALSE;
    *prcl = RECTL { m->work.x, m->work.y, m->work.x + m->work.cx, m->work.y + m->work.cy };
    return TRUE;
}
