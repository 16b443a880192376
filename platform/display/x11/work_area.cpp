// The work area of each monitor, read from the server: the window manager's _NET_WORKAREA,
// and the struts that panels and docks reserve (_NET_WM_STRUT_PARTIAL, or the older
// _NET_WM_STRUT), which also tell it with no window manager at all. Read when first asked
// for, and again after an event that may change it.
#include "display/x11/backend.h"
#include "display/x11/struts.h"

#include <X11/Xatom.h>
#include <algorithm>

namespace display::x11 {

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
    auto longs = [](Property const& p) { return reinterpret_cast<long const*>(p.bytes.data()); };
    std::vector<Rect> monitors_x;
    for (Rect const& m : monitors())
        monitors_x.push_back({ m.x, screen.cy - m.y - m.cy, m.cx, m.cy });

    std::optional<Rect> manager_area;
    long desktop = 0;
    if (auto current = read_property(m_root, m_atoms.net_current_desktop, 1, false, XA_CARDINAL);
        current && current->format == 32 && current->count == 1)
        desktop = longs(*current)[0];
    if (auto area = read_property(m_root, m_atoms.net_workarea, 4 * 64, false, XA_CARDINAL);
        area && area->format == 32 && area->count >= 4) {
        if (desktop < 0 || static_cast<unsigned long>(desktop) >= area->count / 4)
            desktop = 0;
        long const* a = longs(*area) + 4 * desktop;
        manager_area
            = Rect { static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]) };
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
    std::vector<Strut> struts;
    for (::Window w : windows) {
        if (m_lost)
            break;
        if (find(w) != NoTopLevel || w == m_utility)
            continue;
        auto value = read_property(w, m_atoms.net_wm_strut_partial, 12, false, XA_CARDINAL);
        if (!value || value->format != 32 || value->count != 12)
            value = read_property(w, m_atoms.net_wm_strut, 4, false, XA_CARDINAL);
        if (!value || value->format != 32)
            continue;
        auto strut = strut_from(longs(*value), value->count, screen);
        XWindowAttributes attributes {};
        if (!strut || !XGetWindowAttributes(m_display, w, &attributes))
            continue;
        // A panel that changes its strut without a window manager to tell us.
        if (!(attributes.your_event_mask & PropertyChangeMask))
            XSelectInput(m_display, w, attributes.your_event_mask | PropertyChangeMask);
        if (attributes.map_state == IsViewable)
            struts.push_back(*strut);
    }

    std::vector<Rect> result;
    for (Rect const& w : narrow_monitors(screen, monitors_x, struts, manager_area))
        result.push_back({ w.x, screen.cy - w.y - w.cy, w.cx, w.cy });
    wake_if_events_queued(); // events read in with the answers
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
