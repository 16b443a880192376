// The windows' place on the desktop: the frames on every workspace and out of pagers, kept
// above on request (EWMH _NET_WM_STATE), and the screen as RandR reports it changing, with
// its monitors.
#include "display/x11/backend.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace display::x11 {

namespace {

    constexpr long net_wm_state_remove = 0;
    constexpr long net_wm_state_add = 1;
    constexpr unsigned long all_desktops = 0xFFFFFFFF;

}

void Backend::init_randr()
{
    if (m_randr_asked || m_lost)
        return;
    m_randr_asked = true;
    int error_base = 0;
    // The root's properties and its windows coming and going tell of panels (work_area.cpp).
    XSelectInput(m_display, m_root, PropertyChangeMask | SubstructureNotifyMask);
    if (XRRQueryExtension(m_display, &m_randr_event_base, &error_base)) {
        XRRSelectInput(m_display, m_root, RRScreenChangeNotifyMask);
        read_monitors();
    } else {
        m_randr_event_base = -1;
    }
}

// The bar's frame shows on every workspace and stays out of pagers and task bars: it is
// always in sight, so a task entry would only take room. Other managed windows keep out of
// the task bar when they are not in the window list.
void Backend::set_desktop_state(TopWindow& window, TopLevelSpec const& wanted)
{
    window.sticky = wanted.role == Role::Frame && wanted.in_window_list;
    if (!window.sticky)
        return;
    unsigned long const desktop = all_desktops;
    XChangeProperty(m_display, window.xid, m_atoms.net_wm_desktop, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(&desktop), 1);
    write_wm_state(window);
}

// Before the first map the window manager reads the property; afterwards it takes requests.
void Backend::write_wm_state(TopWindow& window)
{
    Atom states[4];
    int count = 0;
    if (window.sticky) {
        states[count++] = m_atoms.net_wm_state_sticky;
        states[count++] = m_atoms.net_wm_state_skip_pager;
        states[count++] = m_atoms.net_wm_state_skip_taskbar;
    }
    if (window.keep_above)
        states[count++] = m_atoms.net_wm_state_above;
    XChangeProperty(m_display, window.xid, m_atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(states), count);
}

void Backend::send_wm_state_change(TopWindow& window, Atom state, bool add)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.xid;
    event.xclient.message_type = m_atoms.net_wm_state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? net_wm_state_add : net_wm_state_remove;
    event.xclient.data.l[1] = static_cast<long>(state);
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void Backend::set_keep_above(TopLevel handle, bool above)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->sticky || window->keep_above == above)
        return;
    window->keep_above = above;
    if (window->ever_mapped && window->wm_managed)
        send_wm_state_change(*window, m_atoms.net_wm_state_above, above);
    else
        write_wm_state(*window);
}

// A manager may not take every state from the property it read at the map (openbox drops
// "above" from a window that did not get the focus); the request is made once more, now
// that it manages the window.
void Backend::now_managed(TopWindow& window)
{
    if (window.sticky && window.keep_above)
        send_wm_state_change(window, m_atoms.net_wm_state_above, true);
}

std::vector<Rect> Backend::monitors() const
{
    // Asked before the first paint (by the placement of the frame): RandR is asked now.
    const_cast<Backend*>(this)->init_randr();
    return m_monitors.empty() ? Driver::monitors() : m_monitors;
}

void Backend::read_monitors()
{
    m_monitors.clear();
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(m_display, m_root, True, &count);
    if (!info)
        return;
    int const height = screen_size().cy;
    for (int n = 0; n < count; ++n)
        m_monitors.push_back(Rect { info[n].x, height - info[n].y - info[n].height, info[n].width, info[n].height });
    XRRFreeMonitors(info);
    if (m_monitors.size() == 1)
        m_monitors.clear(); // one monitor is the screen
}

// X keeps every window where it was, measured from the top; in PM coordinates, measured from
// the bottom, they move when the height changes, and the core is told so before it hears of
// the new screen.
bool Backend::handle_screen_change(XEvent& event, Events& events)
{
    if (m_randr_event_base < 0 || event.type != m_randr_event_base + RRScreenChangeNotify)
        return false;
    int const old_height = screen_size().cy;
    XRRUpdateConfiguration(&event);
    int const new_height = screen_size().cy;
    read_monitors();
    m_work_areas.reset();
    if (new_height != old_height) {
        for (auto& [handle, window] : m_windows) {
            window.rect.y += new_height - old_height;
            if (window.ever_mapped)
                events.moved(handle, Point { window.rect.x, window.rect.y });
        }
    }
    events.screen_changed();
    return true;
}

}
