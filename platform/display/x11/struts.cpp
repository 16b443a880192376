// Monitors narrowed by the struts of panels and docks, and by the window manager's work area.
#include "display/x11/struts.h"

#include <algorithm>

namespace display::x11 {

namespace {

    // Sides in X coordinates, with right and bottom exclusive: a monitor at x 1920 and 1920 wide
    // has right 3840.
    struct Edges {
        long left, top, right, bottom;
        bool empty() const { return right <= left || bottom <= top; }
    };

    // The order is that of the property's values, since strut_from uses a side as an index into
    // them.
    enum Side { Left, Right, Top, Bottom };

    // Widened before adding, so the sums are taken in long and not in int.
    Edges edges_of(Rect const& r) { return { r.x, r.y, long { r.x } + r.cx, long { r.y } + r.cy }; }

    // The strut's range includes its last pixel and the monitor's does not, hence >= on one side
    // and < on the other.
    bool overlaps(long from, long to, long start, long end) { return from < end && to >= start; }

    // A panel narrows a monitor when its inner edge falls inside the monitor, on rows or
    // columns the monitor has. One that covers the monitor wholly belongs to a monitor
    // beyond it (a strut counts from the screen's edge, across the monitors between).
    void narrow(Strut const& strut, Edges const& monitor, Edges& work, Size screen)
    {
        // Strict at both ends: an edge on the monitor's near side takes nothing from it, and one
        // on its far side covers it wholly.
        auto inside_x = [&](long edge) { return edge > monitor.left && edge < monitor.right; };
        auto inside_y = [&](long edge) { return edge > monitor.top && edge < monitor.bottom; };
        auto along_rows = [&](int side) {
            return strut.reach[side] > 0 && overlaps(strut.from[side], strut.to[side], monitor.top, monitor.bottom);
        };
        auto along_columns = [&](int side) {
            return strut.reach[side] > 0 && overlaps(strut.from[side], strut.to[side], monitor.left, monitor.right);
        };
        if (along_rows(Left) && inside_x(strut.reach[Left]))
            work.left = std::max(work.left, strut.reach[Left]);
        // On a screen 3840 wide with two monitors of 1920, a right reach of 40 puts the edge at
        // 3800, which narrows only the second.
        if (along_rows(Right) && inside_x(screen.cx - strut.reach[Right]))
            work.right = std::min(work.right, screen.cx - strut.reach[Right]);
        if (along_columns(Top) && inside_y(strut.reach[Top]))
            work.top = std::max(work.top, strut.reach[Top]);
        if (along_columns(Bottom) && inside_y(screen.cy - strut.reach[Bottom]))
            work.bottom = std::min(work.bottom, screen.cy - strut.reach[Bottom]);
    }

}

std::optional<Strut> strut_from(long const* values, unsigned long count, Size screen)
{
    if (!values || (count != 12 && count != 4))
        return std::nullopt;
    Strut strut;
    for (int side = 0; side < 4; ++side) {
        strut.reach[side] = values[side];
        bool const vertical = side == Left || side == Right;
        // The from and to pairs follow the four reaches: Top, side 2, has its pair at values 8 and
        // 9.
        strut.from[side] = count == 12 ? values[4 + 2 * side] : 0;
        // Less one because the end is inclusive: a screen 1080 high gives rows 0 to 1079.
        strut.to[side] = count == 12 ? values[5 + 2 * side] : (vertical ? screen.cy : screen.cx) - 1;
    }
    return strut;
}

std::vector<Rect> narrow_monitors(
    Size screen, std::vector<Rect> const& monitors, std::vector<Strut> const& struts, std::optional<Rect> manager_area)
{
    std::vector<Rect> result;
    for (Rect const& monitor : monitors) {
        Edges const whole = edges_of(monitor);
        Edges work = whole;
        if (manager_area && monitors.size() == 1) {
            Edges const given = edges_of(*manager_area);
            Edges const both { std::max(work.left, given.left), std::max(work.top, given.top),
                std::min(work.right, given.right), std::min(work.bottom, given.bottom) };
            // A manager area that misses the monitor is ignored, and the struts still apply.
            if (!both.empty())
                work = both;
        }
        // Each strut is tested against the whole monitor, not what earlier ones left, so their
        // order doesn't matter and the deepest on each side wins.
        for (Strut const& strut : struts)
            narrow(strut, whole, work, screen);
        // Top and bottom struts of 600 on a monitor 1080 high leave top 600 and bottom 480, so the
        // whole monitor is returned.
        Edges const& e = work.empty() ? whole : work;
        result.push_back({ static_cast<int>(e.left), static_cast<int>(e.top), static_cast<int>(e.right - e.left),
            static_cast<int>(e.bottom - e.top) });
    }
    return result;
}

}
