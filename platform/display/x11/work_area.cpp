// The work area of each monitor: the monitor less the panels and docks along its edges.
// With one monitor the window manager's _NET_WORKAREA says it; the struts that panels
// reserve (_NET_WM_STRUT_PARTIAL, or the older _NET_WM_STRUT) say it for each monitor, and
// with no window manager at all.
#include "display/x11/backend.h"

#include <X11/Xatom.h>
#include <algorithm>

namespace display::x11 {

namespace {

    // A rectangle by its edges, X coordinates (y grows downward).
    struct Edges {
        long left, top, right, bottom;
        bool empty() const { return right <= left || bottom <= top; }
    };

    // A strut: how far a panel reaches in from each edge of the screen, and along which part
    // of that edge (from, to; inclusive).
    struct Strut {
        long reach[4] {}; // left, right, top, bottom
        long from[4] {};
        long to[4] {};
    };

    enum Side { Left, Right, Top, Bottom };

    bool overlaps(long from, long to, long start, long end) { return from < end && to >= start; }

    // A panel narrows a monitor when its inner edge falls inside the monitor, on rows or
    // columns the monitor has. One that covers the monitor wholly belongs to a monitor
    // beyond it (the strut counts from the screen's edge, across the monitors between).
    void apply(Strut const& strut, Edges const& monitor, Edges& work, long screen_cx, long screen_cy)
    {
        if (strut.reach[Left] > 0 && overlaps(strut.from[Left], strut.to[Left], monitor.top, monitor.bottom)) {
            long const edge = strut.reach[Left];
            if (edge > monitor.left && edge < monitor.right)
                work.left = std::max(work.left, edge);
        }
        if (strut.reach[Right] > 0 && overlaps(strut.from[Right], strut.to[Right], monitor.top, monitor.bottom)) {
            long const edge = screen_cx - strut.reach[Right];
            if (edge > monitor.left && edge < monitor.right)
                work.right = std::min(work.right, edge);
        }
        if (strut.reach[Top] > 0 && overlaps(strut.from[Top], strut.to[Top], monitor.left, monitor.right)) {
            long const edge = strut.reach[Top];
            if (edge > monitor.top && edge < monitor.bottom)
                work.top = std::max(work.top, edge);
        }
        if (strut.reach[Bottom] > 0 && overlaps(strut.from[Bottom], strut.to[Bottom], monitor.left, monitor.right)) {
            long const edge = screen_cy - strut.reach[Bottom];
            if (edge > monitor.top && edge < monitor.bottom)
                work.bottom = std::min(work.bottom, edge);
        }
    }

}

std::vector<Rect> Backend::work_areas() const
{
    auto* self = const_cast<Backend*>(this);
    if (!m_work_areas && !m_lost)
        self->m_work_areas = self->read_work_areas();
    return m_work_areas ? *m_work_areas : monitors();
}

std::vector<Rect> Backend::read_work_areas()
{
    Size const screen = screen_size();
    std::vector<Rect> const wholes = monitors();
    auto longs = [](Property const& p) { return reinterpret_cast<long const*>(p.bytes.data()); };

    std::vector<Edges> monitor_edges;
    for (Rect const& m : wholes)
        monitor_edges.push_back({ m.x, screen.cy - m.y - m.cy, m.x + m.cx, screen.cy - m.y });
    std::vector<Edges> work = monitor_edges;

    // _NET_WORKAREA is one rectangle for the whole screen, so it is exact only for one monitor.
    if (work.size() == 1) {
        long desktop = 0;
        if (auto current = read_property(m_root, m_atoms.net_current_desktop, 1, false, XA_CARDINAL);
            current && current->format == 32 && current->count == 1)
            desktop = longs(*current)[0];
        auto area = read_property(m_root, m_atoms.net_workarea, 4 * 64, false, XA_CARDINAL);
        if (area && area->format == 32 && area->count >= 4) {
            if (desktop < 0 || static_cast<unsigned long>(desktop) >= area->count / 4)
                desktop = 0;
            long const* a = longs(*area) + 4 * desktop;
            Edges const given { a[0], a[1], a[0] + a[2], a[1] + a[3] };
            Edges const both { std::max(work[0].left, given.left), std::max(work[0].top, given.top),
                std::min(work[0].right, given.right), std::min(work[0].bottom, given.bottom) };
            if (!both.empty())
                work[0] = both;
        }
    }

    // The panels: the manager's clients, or with no manager the windows on the root.
    std::vector<::Window> windows;
    if (auto list = read_property(m_root, m_atoms.net_client_list, 4096, false, XA_WINDOW);
        list && list->format == 32 && list->count > 0) {
        for (unsigned long i = 0; i < list->count; ++i)
            windows.push_back(static_cast<::Window>(longs(*list)[i]));
    } else {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, m_root, &root, &parent, &children, &count) && children) {
            windows.assign(children, children + count);
            XFree(children);
        }
    }
    for (::Window w : windows) {
        if (m_lost)
            break;
        if (find(w) != NoTopLevel || w == m_utility)
            continue;
        auto partial = read_property(w, m_atoms.net_wm_strut_partial, 12, false, XA_CARDINAL);
        bool const has_partial = partial && partial->format == 32 && partial->count == 12;
        auto plain = has_partial ? std::nullopt : read_property(w, m_atoms.net_wm_strut, 4, false, XA_CARDINAL);
        bool const has_plain = plain && plain->format == 32 && plain->count == 4;
        if (!has_partial && !has_plain)
            continue;
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, w, &attributes))
            continue;
        // A panel that changes its strut without a window manager to tell us.
        if (!(attributes.your_event_mask & PropertyChangeMask))
            XSelectInput(m_display, w, attributes.your_event_mask | PropertyChangeMask);
        if (attributes.map_state != IsViewable)
            continue;
        Strut strut;
        long const* v = longs(has_partial ? *partial : *plain);
        for (int side = 0; side < 4; ++side) {
            strut.reach[side] = v[side];
            strut.from[side] = has_partial ? v[4 + 2 * side] : 0;
            strut.to[side] = has_partial ? v[5 + 2 * side] : (side < 2 ? screen.cy : screen.cx) - 1;
        }
        for (std::size_t i = 0; i < work.size(); ++i)
            apply(strut, monitor_edges[i], work[i], screen.cx, screen.cy);
    }

    std::vector<Rect> result;
    for (std::size_t i = 0; i < work.size(); ++i) {
        Edges const& e = work[i].empty() ? monitor_edges[i] : work[i];
        result.push_back({ static_cast<int>(e.left), static_cast<int>(screen.cy - e.bottom),
            static_cast<int>(e.right - e.left), static_cast<int>(e.bottom - e.top) });
    }
    return result;
}

bool Backend::handle_work_area_event(XEvent& event, Events& events)
{
    bool maybe = false;
    switch (event.type) {
    case PropertyNotify: {
        Atom const atom = event.xproperty.atom;
        if (event.xproperty.window == m_root)
            maybe = atom == m_atoms.net_workarea || atom == m_atoms.net_current_desktop
                || atom == m_atoms.net_client_list;
        else
            maybe = atom == m_atoms.net_wm_strut_partial || atom == m_atoms.net_wm_strut;
        break;
    }
    case MapNotify:
        maybe = event.xmap.event == m_root && find(event.xmap.window) == NoTopLevel;
        break;
    case UnmapNotify:
        maybe = event.xunmap.event == m_root && find(event.xunmap.window) == NoTopLevel;
        break;
    case DestroyNotify:
        maybe = event.xdestroywindow.event == m_root;
        break;
    default:
        return false;
    }
    if (!maybe)
        return false;
    if (!m_work_areas)
        return true; // nobody asked yet: the first question reads them
    auto const before = *m_work_areas;
    m_work_areas = read_work_areas();
    auto same = [](Rect const& a, Rect const& b) { return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy; };
    if (!std::equal(before.begin(), before.end(), m_work_areas->begin(), m_work_areas->end(), same))
        events.screen_changed();
    return true;
}

}
