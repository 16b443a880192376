// Top-level windows: creation with the hints that keep a window manager from decorating,
// placing, resizing or focusing them on its own, and what the manager tells us back.
#include "base/trace.h"
#include "display/x11/backend.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace display::x11 {

namespace {

    constexpr long motif_hints_decorations = 1L << 1;

    long event_mask_for(Role role)
    {
        long mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask
            | KeyPressMask | KeyReleaseMask | StructureNotifyMask | VisibilityChangeMask;
        if (role != Role::Popup)
            mask |= FocusChangeMask | PropertyChangeMask;
        return mask;
    }

}

// The X top-left corner of a PM rectangle: PM's y grows upward from the screen's bottom.
// Taken in 64 bits and held to the 16-bit positions X has, whatever a damaged record says.
Point Backend::x_origin(Rect const& rect) const
{
    auto x_position
        = [](std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, -32768, 32767)); };
    return { x_position(rect.x), x_position(std::int64_t { screen_size().cy } - rect.y - rect.cy) };
}

TopLevel Backend::create_top_level(TopLevelSpec const& wanted)
{
    if (m_lost)
        return NoTopLevel;
    TopWindow window;
    window.role = wanted.role;
    window.rect = wanted.rect;
    window.rect.cx = std::max(1, wanted.rect.cx);
    window.rect.cy = std::max(1, wanted.rect.cy);
    window.owner = wanted.transient_for;
    if (!make_surface(window, window.rect.cx, window.rect.cy))
        return NoTopLevel;

    Point const origin = x_origin(window.rect);
    XSetWindowAttributes attributes {};
    attributes.colormap = m_colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None; // the backing store answers exposes, no flash
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = event_mask_for(wanted.role);
    attributes.override_redirect = wanted.role == Role::Popup;
    attributes.save_under = wanted.role == Role::Popup;
    window.xid = XCreateWindow(m_display, m_root, origin.x, origin.y, static_cast<unsigned>(window.rect.cx),
        static_cast<unsigned>(window.rect.cy), 0, m_depth, InputOutput, m_visual,
        CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect | CWSaveUnder,
        &attributes);
    if (m_lost || window.xid == None) {
        free_surface(window);
        return NoTopLevel;
    }
    set_wm_hints(window, wanted);
    set_window_type(window, wanted);
    set_desktop_state(window, wanted);
    if (wanted.role != Role::Popup)
        make_drop_target(window);

    TopLevel const handle = m_next_handle++;
    m_windows.emplace(handle, std::move(window));
    m_unsettled = true;
    set_title(handle, wanted.title);
    XFlush(m_display);
    return handle;
}

void Backend::destroy_top_level(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    if (m_grab == handle)
        release_input();
    XDestroyWindow(m_display, window->xid);
    XFlush(m_display);
    free_surface(*window);
    m_windows.erase(handle);
}

void Backend::set_wm_hints(TopWindow& window, TopLevelSpec const& wanted)
{
    XClassHint class_hint {};
    std::string const wm_class = wanted.wm_class.empty() ? std::string("orvel") : wanted.wm_class;
    class_hint.res_name = const_cast<char*>(wm_class.c_str());
    class_hint.res_class = const_cast<char*>(wm_class.c_str());
    XSetClassHint(m_display, window.xid, &class_hint);

    // Input True: the window takes the focus when it is clicked, not when it appears.
    XWMHints hints {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(m_display, window.xid, &hints);
    set_size_hints(window);

    if (window.role == Role::Popup)
        return;
    Atom protocols[] = { m_atoms.wm_delete_window, m_atoms.net_wm_ping };
    XSetWMProtocols(m_display, window.xid, protocols, 2);
    long const pid = getpid();
    XChangeProperty(m_display, window.xid, m_atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XChangeProperty(m_display, window.xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<unsigned char const*>(host), static_cast<int>(strnlen(host, sizeof host)));
    }
    // The platform draws every frame itself: flags, functions, decorations, input mode, status.
    long const motif[5] = { motif_hints_decorations, 0, 0, 0, 0 };
    XChangeProperty(m_display, window.xid, m_atoms.motif_wm_hints, m_atoms.motif_wm_hints, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(motif), 5);
    if (window.owner != NoTopLevel) {
        if (TopWindow* owner = lookup(window.owner))
            XSetTransientForHint(m_display, window.xid, owner->xid);
    }
}

// The position is the user's own and the size is fixed, so a window manager neither
// places the window by its own rules nor lets anyone resize it.
void Backend::set_size_hints(TopWindow& window)
{
    Point const origin = x_origin(window.rect);
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    hints->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    hints->x = origin.x;
    hints->y = origin.y;
    hints->width = hints->min_width = hints->max_width = window.rect.cx;
    hints->height = hints->min_height = hints->max_height = window.rect.cy;
    // Static: the coordinates are those of the window itself, whatever border a manager adds.
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(m_display, window.xid, hints);
    XFree(hints);
}

void Backend::set_window_type(TopWindow& window, TopLevelSpec const& wanted)
{
    Atom type = m_atoms.net_wm_window_type_normal;
    if (wanted.role == Role::Dialog || wanted.role == Role::MessageBox)
        type = m_atoms.net_wm_window_type_dialog;
    else if (wanted.role == Role::Popup)
        type = m_atoms.net_wm_window_type_popup_menu;
    XChangeProperty(m_display, window.xid, m_atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(&type), 1);
    if (wanted.role == Role::Popup || wanted.in_window_list)
        return;
    Atom const states[] = { m_atoms.net_wm_state_skip_taskbar, m_atoms.net_wm_state_skip_pager };
    XChangeProperty(m_display, window.xid, m_atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(states), 2);
}

void Backend::set_title(TopLevel handle, std::string const& title)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    std::string const latin1 = utf8_to_latin1(title);
    auto const* latin1_bytes = reinterpret_cast<unsigned char const*>(latin1.data());
    auto const* utf8_bytes = reinterpret_cast<unsigned char const*>(title.data());
    int const latin1_size = static_cast<int>(latin1.size());
    int const utf8_size = static_cast<int>(title.size());
    XChangeProperty(m_display, window->xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace, latin1_bytes, latin1_size);
    XChangeProperty(m_display, window->xid, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, latin1_bytes, latin1_size);
    XChangeProperty(
        m_display, window->xid, m_atoms.net_wm_name, m_atoms.utf8_string, 8, PropModeReplace, utf8_bytes, utf8_size);
    XChangeProperty(m_display, window->xid, m_atoms.net_wm_icon_name, m_atoms.utf8_string, 8, PropModeReplace,
        utf8_bytes, utf8_size);
    XFlush(m_display);
}

// _NET_WM_ICON holds width, height and then straight (not premultiplied) ARGB rows.
void Backend::set_icon(TopLevel handle, Image const& image)
{
    TopWindow* window = lookup(handle);
    if (!window || image.cx <= 0 || image.cy <= 0
        || image.pixels.size() < static_cast<std::size_t>(image.cx) * image.cy)
        return;
    std::vector<long> data;
    data.reserve(2 + image.pixels.size());
    data.push_back(image.cx);
    data.push_back(image.cy);
    for (std::size_t i = 0; i < static_cast<std::size_t>(image.cx) * image.cy; ++i) {
        std::uint32_t const pixel = image.pixels[i];
        std::uint32_t const alpha = pixel >> 24;
        auto straight = [alpha](std::uint32_t channel) {
            return alpha == 0 ? 0u : std::min(255u, (channel * 255 + alpha / 2) / alpha);
        };
        std::uint32_t const r = straight((pixel >> 16) & 0xff);
        std::uint32_t const g = straight((pixel >> 8) & 0xff);
        std::uint32_t const b = straight(pixel & 0xff);
        data.push_back(static_cast<long>((alpha << 24) | (r << 16) | (g << 8) | b));
    }
    XChangeProperty(m_display, window->xid, m_atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(data.data()), static_cast<int>(data.size()));
    XFlush(m_display);
}

void Backend::place(TopLevel handle, Rect rect)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    rect.cx = std::max(1, rect.cx);
    rect.cy = std::max(1, rect.cy);
    bool const moved = rect.x != window->rect.x || rect.y != window->rect.y;
    bool const resized = rect.cx != window->rect.cx || rect.cy != window->rect.cy;
    if (!moved && !resized)
        return;
    window->rect = rect;
    // A change of height alone moves X's top edge too: PM keeps the bottom edge.
    Point const origin = x_origin(rect);
    if (resized) {
        make_surface(*window, rect.cx, rect.cy);
        window->awaiting_paint = true;
        m_unsettled = true;
        // The hints first, or the manager would hold the window to the old size.
        if (window->role != Role::Popup)
            set_size_hints(*window);
    }
    if (window->pending_positions.size() >= 16)
        window->pending_positions.erase(window->pending_positions.begin());
    window->pending_positions.push_back(origin);
    XMoveResizeWindow(
        m_display, window->xid, origin.x, origin.y, static_cast<unsigned>(rect.cx), static_cast<unsigned>(rect.cy));
    XFlush(m_display);
}

void Backend::show(TopLevel handle, bool visible)
{
    TopWindow* window = lookup(handle);
    if (!window || window->shown == visible)
        return;
    window->shown = visible;
    if (!visible && window->map_pending) {
        window->map_pending = false;
        window->activate_on_map = false;
        return;
    }
    if (!visible) {
        window->unobscured = false;
        window->activate_on_map = false;
        if (window->role == Role::Popup)
            XUnmapWindow(m_display, window->xid);
        else
            XWithdrawWindow(m_display, window->xid, m_screen);
        XFlush(m_display);
        return;
    }
    if (window->role != Role::Popup) {
        // A user time of 0 asks the manager not to focus the bar when it first appears;
        // later windows (dialogs) carry the time of the click that opened them.
        long const user_time = window->role == Role::Frame && !window->ever_mapped ? 0 : static_cast<long>(m_last_time);
        XChangeProperty(m_display, window->xid, m_atoms.net_wm_user_time, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<unsigned char const*>(&user_time), 1);
        // Mapped once the calls that follow have placed and sized it, so a manager and the
        // screen see it at its size.
        window->map_pending = true;
        m_unsettled = true;
        return;
    } else {
        XMapRaised(m_display, window->xid);
    }
    XFlush(m_display);
}

// Sends nothing while the window is known to be fully visible, so an idle floating bar
// costs no X traffic and no wake-ups of the window manager. A compositing manager makes
// every window look unobscured, so there the raise is always sent.
//
// A window with open windows of its own (its menus, dialogs, boxes) goes directly under one
// of them when no manager stands between, so that it never covers them even for a moment;
// the core raises them after it. Every other window may be covered now, so their next
// raise is sent whatever their last visibility said.
void Backend::raise(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    // An unmapped (minimised) window stays where the user put it.
    if (!window || !window->mapped)
        return;
    if (window->unobscured && !m_compositor)
        return;
    ::Window own = None;
    for (auto const& [other_handle, other] : m_windows)
        if (other_handle != handle && other.mapped && !other.reparented && owned_by(other, handle))
            own = other.xid;
    if (own != None && !window->reparented) {
        ::Window order[] = { own, window->xid };
        XRestackWindows(m_display, order, 2);
    } else {
        XRaiseWindow(m_display, window->xid);
    }
    for (auto& [other_handle, other] : m_windows)
        if (other_handle != handle)
            other.unobscured = false;
    XFlush(m_display);
}

bool Backend::owned_by(TopWindow const& window, TopLevel owner) const
{
    TopLevel up = window.owner;
    for (int depth = 0; up != NoTopLevel && depth < 16; ++depth) {
        if (up == owner)
            return true;
        auto it = m_windows.find(up);
        up = it == m_windows.end() ? NoTopLevel : it->second.owner;
    }
    return false;
}

void Backend::minimize(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->mapped)
        return;
    XIconifyWindow(m_display, window->xid, m_screen);
    // With no manager to hide it, the window hides itself; its unmap reports the change.
    if (!window->wm_managed)
        XUnmapWindow(m_display, window->xid);
    XFlush(m_display);
}

void Backend::restore(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->shown)
        return;
    XMapWindow(m_display, window->xid);
    XFlush(m_display);
}

// A window that is shown but not yet mapped (a dialog that has just appeared) takes the
// focus once the server maps it: X refuses the focus to a window that is not viewable.
void Backend::activate(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->shown)
        return;
    window->activate_on_map = !window->mapped;
    if (!window->mapped)
        return;
    if (window->wm_managed) {
        // Source 1: an application asks, with the time of the user's latest action.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window->xid;
        event.xclient.message_type = m_atoms.net_active_window;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;
        event.xclient.data.l[1] = static_cast<long>(m_last_time);
        XSendEvent(m_display, m_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    }
    // With no manager, another client may have moved the focus since the user's latest
    // action (to a window that takes none): a focus given back must not lose to that.
    XSetInputFocus(m_display, window->xid, RevertToParent, window->wm_managed ? m_last_time : CurrentTime);
    XFlush(m_display);
}

void Backend::handle_map(TopLevel handle, TopWindow& window, Events& events)
{
    window.mapped = true;
    window.ever_mapped = true;
    m_unsettled = true; // its position is checked once, after the first paint
    if (!window.wm_managed)
        set_minimized(handle, window, false, events);
    if (window.activate_on_map)
        activate(handle);
}

// Some managers place even undecorated windows by their own rules at map time; the window is
// put back where it was asked to be, once, after its first map.
void Backend::check_position(TopWindow& window)
{
    window.position_checked = true;
    int x = 0;
    int y = 0;
    ::Window child = None;
    if (XTranslateCoordinates(m_display, window.xid, m_root, 0, 0, &x, &y, &child) && !m_lost) {
        Point const origin = x_origin(window.rect);
        if (x != origin.x || y != origin.y) {
            TRACE(Display, "map: window at %d,%d, wanted %d,%d", x, y, origin.x, origin.y);
            window.pending_positions.push_back(origin);
            XMoveWindow(m_display, window.xid, origin.x, origin.y);
        }
    }
}

// What arrives while the checks wait for the server waits in Xlib's queue, where the
// descriptor does not show it.
void Backend::check_positions()
{
    bool checked = false;
    for (auto& [handle, window] : m_windows) {
        if (window.mapped && !window.position_checked && window.role != Role::Popup && !m_lost) {
            check_position(window);
            checked = true;
        }
    }
    if (checked)
        wake_if_events_queued();
}

void Backend::handle_unmap(TopLevel handle, TopWindow& window, Events& events)
{
    window.mapped = false;
    window.unobscured = false;
    if (window.shown && !window.wm_managed && window.role != Role::Popup)
        set_minimized(handle, window, true, events);
}

void Backend::handle_wm_state(TopLevel handle, TopWindow& window, Events& events)
{
    auto state = read_property(window.xid, m_atoms.wm_state, 2, false, m_atoms.wm_state);
    if (!state || state->type != m_atoms.wm_state || state->format != 32 || state->count < 1)
        return;
    long const value = reinterpret_cast<long const*>(state->bytes.data())[0];
    if (!window.wm_managed)
        now_managed(window);
    window.wm_managed = true;
    if (value == IconicState || value == NormalState)
        set_minimized(handle, window, value == IconicState, events);
}

void Backend::set_minimized(TopLevel handle, TopWindow& window, bool minimized, Events& events)
{
    if (window.minimized == minimized)
        return;
    window.minimized = minimized;
    events.minimized_changed(handle, minimized);
}

// The window's own top-left corner in root coordinates: from the server while no manager
// has reparented it, else from the manager's synthetic notices (the real ones are then
// relative to the manager's frame).
void Backend::handle_configure(TopLevel handle, TopWindow& window, XConfigureEvent const& event, Events& events)
{
    if (window.role == Role::Popup || (window.reparented && !event.send_event))
        return;
    Point const at { event.x, event.y };
    auto& pending = window.pending_positions;
    auto echo = std::find_if(pending.begin(), pending.end(), [at](Point p) { return p.x == at.x && p.y == at.y; });
    if (echo != pending.end()) {
        pending.erase(pending.begin(), echo + 1);
        return;
    }
    Point const origin = x_origin(window.rect);
    if ((at.x == origin.x && at.y == origin.y) || !window.position_checked)
        return;
    // Moved by the window manager or the user through it: the core hears of it in PM terms.
    pending.clear();
    window.rect.x = at.x;
    window.rect.y = screen_size().cy - at.y - window.rect.cy;
    events.moved(handle, { window.rect.x, window.rect.y });
}

void Backend::handle_client_message(TopLevel handle, XClientMessageEvent const& event, Events& events)
{
    if (event.message_type == m_atoms.wm_protocols && event.format == 32) {
        Atom const protocol = static_cast<Atom>(event.data.l[0]);
        if (protocol == m_atoms.net_wm_ping) {
            XEvent reply {};
            reply.xclient = event;
            reply.xclient.window = m_root;
            XSendEvent(m_display, m_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        } else if (protocol == m_atoms.wm_delete_window) {
            events.close_requested(handle);
        }
        return;
    }
    handle_xdnd(event);
}

}
