// The connection to the X server: opening it, the screen, atoms, the event pump and the
// handling of a connection that breaks.
#include "base/trace.h"
#include "display/x11/backend.h"
#include "display/x11/x11.h"

#include <X11/XKBlib.h>
#include <X11/Xresource.h>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace display::x11 {

namespace {

    // Requests that fail (a focus change on a window the WM just unmapped, a property of a
    // source window that is gone) are normal in X; they are traced, never fatal.
    int on_x_error(Display* display, XErrorEvent* error)
    {
        if (base::trace_enabled(base::Channel::Display)) {
            char text[128];
            XGetErrorText(display, error->error_code, text, sizeof text);
            base::trace(base::Channel::Display, "X error: %s (request %d.%d, resource 0x%lx)", text,
                error->request_code, error->minor_code, error->resourceid);
        }
        return 0;
    }

    // Xlib calls this first on a broken connection; returning hands over to the exit handler.
    int on_io_error(Display*) { return 0; }

    // Xlib would call exit() here, and returning would take the pending call back into Xlib's
    // broken state. So the backend makes no further Xlib call, and the core closes the program's
    // windows (which saves the settings) and ends it from here.
    void on_io_error_exit(Display*, void* user_data)
    {
        auto* backend = static_cast<Backend*>(user_data);
        backend->mark_connection_lost();
        backend->end_without_connection();
    }

    // A 24-bit TrueColor visual whose pixels are laid out as cairo's RGB24: the backing store
    // can then be sent as it is.
    Visual* choose_visual(Display* display, int screen, int& depth)
    {
        auto matches = [](Visual const* visual) {
            return visual->c_class == TrueColor && visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00
                && visual->blue_mask == 0x0000ff;
        };
        Visual* visual = DefaultVisual(display, screen);
        if (DefaultDepth(display, screen) == 24 && matches(visual)) {
            depth = 24;
            return visual;
        }
        XVisualInfo info {};
        if (XMatchVisualInfo(display, screen, 24, TrueColor, &info) && matches(info.visual)) {
            depth = 24;
            return info.visual;
        }
        return nullptr;
    }

}

std::unique_ptr<Driver> open(char const* display_name)
{
    Display* display = XOpenDisplay(display_name);
    if (!display)
        return nullptr;
    int const screen = DefaultScreen(display);
    int depth = 0;
    Visual* visual = choose_visual(display, screen, depth);
    if (!visual) {
        std::fprintf(stderr, "orvel: the X server offers no 24-bit TrueColor visual\n");
        XCloseDisplay(display);
        return nullptr;
    }
    Colormap colormap = visual == DefaultVisual(display, screen)
        ? DefaultColormap(display, screen)
        : XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
    auto backend = std::make_unique<Backend>(display, visual, depth, colormap);
    if (!backend->init())
        return nullptr;
    return backend;
}

Backend::Backend(Display* display, Visual* visual, int depth, Colormap colormap)
    : m_display(display)
    , m_visual(visual)
    , m_depth(depth)
    , m_colormap(colormap)
{
    m_screen = DefaultScreen(display);
    m_root = RootWindow(display, m_screen);
}

bool Backend::init()
{
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(m_display, on_io_error_exit, this);
    if (!intern_atoms())
        return false;
    read_dpi();

    XSetWindowAttributes attributes {};
    attributes.colormap = m_colormap;
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    m_utility = XCreateWindow(m_display, m_root, -10, -10, 1, 1, 0, m_depth, InputOutput, m_visual,
        CWColormap | CWBorderPixel | CWOverrideRedirect | CWEventMask, &attributes);
    XGCValues values {};
    values.graphics_exposures = False;
    m_gc = XCreateGC(m_display, m_utility, GCGraphicsExposures, &values);

    // The core polls one descriptor. Requests that wait for a reply can read events into
    // Xlib's queue, where the socket no longer shows them, so a wake-up event sits beside it.
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event x_event { .events = EPOLLIN, .data = { .fd = ConnectionNumber(m_display) } };
    epoll_event wake_event { .events = EPOLLIN, .data = { .fd = m_wake } };
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, ConnectionNumber(m_display), &x_event);
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake_event);
    XFlush(m_display);
    return !m_lost;
}

// Each of these waits for the server's answer, and none of them changes what the first paint
// shows, so they come after it.
void Backend::init_after_first_paint()
{
    if (m_initialized_late || m_lost)
        return;
    m_initialized_late = true;
    // Key repeat as presses only, so a held key does not look like release and press.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(m_display, True, &detectable);
    m_compositor = XGetSelectionOwner(m_display, m_atoms.net_wm_cm_s0) != None;
    init_randr();
    wake_if_events_queued(); // events read in with the answers
}

Backend::~Backend()
{
    if (!m_lost) {
        for (auto& [handle, window] : m_windows) {
            XDestroyWindow(m_display, window.xid);
            free_surface(window);
        }
        if (m_gc)
            XFreeGC(m_display, m_gc);
        if (m_utility)
            XDestroyWindow(m_display, m_utility);
        XCloseDisplay(m_display);
    } else {
        // The broken Display is left alone: Xlib may not be entered again.
        for (auto& [handle, window] : m_windows)
            free_surface(window);
    }
    if (m_epoll >= 0)
        close(m_epoll);
    if (m_wake >= 0)
        close(m_wake);
}

bool Backend::intern_atoms()
{
    // The order here is the order of the fields of Atoms.
    static char const* const names[] = {
        "WM_PROTOCOLS",
        "WM_DELETE_WINDOW",
        "WM_STATE",
        "_NET_WM_PING",
        "_NET_WM_NAME",
        "_NET_WM_ICON_NAME",
        "_NET_WM_ICON",
        "_NET_WM_PID",
        "_NET_WM_USER_TIME",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_STATE",
        "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_SKIP_PAGER",
        "_NET_ACTIVE_WINDOW",
        "_MOTIF_WM_HINTS",
        "UTF8_STRING",
        "CLIPBOARD",
        "TARGETS",
        "TEXT",
        "TIMESTAMP",
        "ORVEL_SELECTION",
        "XdndAware",
        "XdndEnter",
        "XdndPosition",
        "XdndStatus",
        "XdndLeave",
        "XdndDrop",
        "XdndFinished",
        "XdndSelection",
        "XdndTypeList",
        "XdndActionCopy",
        "application/x-color",
        "text/plain;charset=utf-8",
        "text/plain",
        "_NET_WM_STATE_STICKY",
        "_NET_WM_STATE_ABOVE",
        "_NET_WM_DESKTOP",
        "_NET_WORKAREA",
        "_NET_CURRENT_DESKTOP",
        "_NET_CLIENT_LIST",
        "_NET_WM_STRUT",
        "_NET_WM_STRUT_PARTIAL",
        "_NET_WM_CM_S0",
    };
    constexpr int count = sizeof names / sizeof names[0];
    static_assert(count * sizeof(Atom) == sizeof(Atoms), "one name per atom field");
    // The compositing manager's selection carries the screen number in its name.
    std::string cm_s = "_NET_WM_CM_S" + std::to_string(m_screen);
    char* list[count];
    for (int i = 0; i < count; ++i)
        list[i] = const_cast<char*>(names[i]);
    list[count - 1] = cm_s.data();
    Atom atoms[count];
    if (!XInternAtoms(m_display, list, count, False, atoms))
        return false;
    auto* fields = reinterpret_cast<Atom*>(&m_atoms);
    for (int i = 0; i < count; ++i)
        fields[i] = atoms[i];
    return !m_lost;
}

// Xft.dpi from the server's resource database, else 96.
void Backend::read_dpi()
{
    char const* resources = XResourceManagerString(m_display);
    if (!resources)
        return;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database)
        return;
    char* type = nullptr;
    XrmValue value {};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        double const dpi = std::strtod(value.addr, nullptr);
        if (dpi >= 24.0 && dpi <= 960.0)
            m_dpi = dpi;
    }
    XrmDestroyDatabase(database);
}

Size Backend::screen_size() const { return { DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen) }; }

int Backend::wait_fd() const { return m_lost ? -1 : m_epoll; }

void Backend::mark_connection_lost()
{
    if (m_lost)
        return;
    m_lost = true;
    if (m_clipboard_asked != None) {
        m_clipboard_asked = None;
        m_clipboard_answer = std::optional<std::string> {};
    }
    // The dead socket would keep the descriptor readable for ever; the wake-up alone
    // now tells the loop to come and hear the news.
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, ConnectionNumber(m_display), nullptr);
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wake, &one, sizeof one);
}

void Backend::end_without_connection()
{
    if (m_events)
        m_events->end_without_connection();
    // Before the first dispatch there is nothing of the program's to close.
    std::fprintf(stderr, "orvel: lost the connection to the display\n");
    std::exit(1);
}

void Backend::wake_if_events_queued()
{
    if (m_lost || XEventsQueued(m_display, QueuedAlready) == 0)
        return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wake, &one, sizeof one);
}

void Backend::drain_wake()
{
    std::uint64_t count = 0;
    [[maybe_unused]] auto got = read(m_wake, &count, sizeof count);
}

// The events Xlib has read already. Only the window thread uses the display, so its queue's
// length is read without the display's lock that XEventsQueued(QueuedAlready) takes: 16
// instructions instead of 162 on each turn of the loop.
bool Backend::queued_already() const { return XQLength(m_display) > 0; }

// What waits: events in Xlib's queue, data on the socket, a wake-up. One epoll_wait answers
// for the descriptors, where asking Xlib would read the socket several times over.
Backend::Waiting Backend::waiting()
{
    Waiting result;
    result.events = queued_already();
    epoll_event ready[2];
    int const count = epoll_wait(m_epoll, ready, 2, 0);
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == m_wake)
            result.wake = true;
        else
            result.events = true;
    }
    return result;
}

bool Backend::events_waiting() const { return m_lost || m_clipboard_answer || queued_already(); }

// What waits for the server's answer follows the first paint's flush: the position checks
// and the set-up left for after it.
void Backend::send_requests()
{
    for (auto& [handle, window] : m_windows) {
        if (window.map_pending) {
            window.map_pending = false;
            XMapWindow(m_display, window.xid);
        }
    }
    if (NextRequest(m_display) != m_sent_request) {
        XFlush(m_display);
        m_sent_request = NextRequest(m_display);
    }
    if (!m_painted || m_lost)
        return;
    check_positions();
    if (!m_initialized_late)
        init_after_first_paint();
}

void Backend::dispatch_pending(Events& events)
{
    m_events = &events;
    Waiting const now = m_lost ? Waiting { true, true } : waiting();
    if (now.wake)
        drain_wake();
    if (m_clipboard_answer) {
        auto answer = std::move(*m_clipboard_answer);
        m_clipboard_answer.reset();
        events.clipboard_text(answer);
    }
    while (now.events && !m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // A drag sends a stream of motion; only the latest position matters.
        if (event.type == MotionNotify && XEventsQueued(m_display, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(m_display, &next);
            if (next.type == MotionNotify && next.xmotion.window == event.xmotion.window)
                continue;
        }
        handle_event(event, events);
    }
    if (m_lost) {
        if (!m_lost_reported) {
            m_lost_reported = true;
            drain_wake();
            events.connection_lost();
        }
        return;
    }
    // Requests made since the last flush (by event handlers, or calls that leave it to us).
    send_requests();
}

std::optional<Backend::Property> Backend::read_property(
    ::Window window, Atom property, long max_items, bool remove, Atom type)
{
    Property result;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(m_display, window, property, 0, max_items, remove ? True : False, type,
        &result.type, &result.format, &result.count, &after, &data);
    if (status != Success || m_lost) {
        if (status == Success && data)
            XFree(data);
        return std::nullopt;
    }
    // X deletes only a property read to its end; what is left of a longer one goes too.
    if (remove && after > 0)
        XDeleteProperty(m_display, window, property);
    // Xlib hands 32-bit items back as longs.
    std::size_t item = result.format == 32 ? sizeof(long) : static_cast<std::size_t>(result.format / 8);
    if (data) {
        result.bytes.assign(data, data + item * result.count);
        XFree(data);
    }
    return result;
}

TopLevel Backend::find(::Window xid) const
{
    for (auto const& [handle, window] : m_windows) {
        if (window.xid == xid)
            return handle;
    }
    return NoTopLevel;
}

TopWindow* Backend::lookup(TopLevel handle)
{
    if (m_lost)
        return nullptr;
    auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : &it->second;
}

void Backend::handle_event(XEvent& event, Events& events)
{
    if (event.type == SelectionRequest) {
        handle_selection_request(event.xselectionrequest);
        return;
    }
    if (event.type == SelectionClear) {
        handle_selection_clear(event.xselectionclear);
        return;
    }
    if (event.type == SelectionNotify && event.xselection.requestor == m_utility) {
        handle_clipboard_data(event.xselection, events);
        return;
    }
    if (handle_screen_change(event, events) || handle_work_area_event(event, events))
        return;
    TopLevel const handle = find(event.xany.window);
    if (handle == NoTopLevel)
        return;
    TopWindow& window = m_windows[handle];
    switch (event.type) {
    case Expose:
        handle_expose(window, event.xexpose);
        break;
    case ButtonPress:
    case ButtonRelease:
        handle_button(handle, window, event.xbutton, events);
        break;
    case MotionNotify:
        handle_motion(handle, event.xmotion, events);
        break;
    case LeaveNotify:
        handle_crossing(handle, event.xcrossing, events);
        break;
    case KeyPress:
    case KeyRelease:
        handle_key(handle, event.xkey, events);
        break;
    case FocusIn:
    case FocusOut:
        handle_focus(handle, window, event.xfocus, events);
        break;
    case MapNotify:
        handle_map(handle, window, events);
        break;
    case UnmapNotify:
        handle_unmap(handle, window, events);
        break;
    case ReparentNotify:
        window.reparented = event.xreparent.parent != m_root;
        break;
    case ConfigureNotify:
        handle_configure(handle, window, event.xconfigure, events);
        break;
    case VisibilityNotify:
        window.unobscured = event.xvisibility.state == VisibilityUnobscured;
        break;
    case PropertyNotify:
        if (event.xproperty.atom == m_atoms.wm_state)
            handle_wm_state(handle, window, events);
        break;
    case ClientMessage:
        handle_client_message(handle, event.xclient, events);
        break;
    case SelectionNotify:
        handle_drop_data(handle, event.xselection, events);
        break;
    default:
        break;
    }
}

}
