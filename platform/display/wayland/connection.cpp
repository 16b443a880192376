// The connection: the compositor's globals, its outputs, and the event loop's side of it
// (one epoll descriptor over the socket and the key-repeat timer).
#include "display/wayland/backend.h"
#include "display/wayland/wayland.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace display::wayland {

namespace {

    // The version bound is the lower of the two. Asking for more than the compositor offers is a
    // protocol error, and taking more than the code wants could bring events that its listeners
    // have no entry for. A seat offered at 8 and wanted at 5 is bound at 5; offered at 3, it is
    // bound at 3.
    template <typename T>
    T* bind(wl_registry* registry, std::uint32_t name, wl_interface const* interface, std::uint32_t offered,
        std::uint32_t wanted)
    {
        return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
    }

    void on_global(void* data, wl_registry* registry, std::uint32_t name, char const* interface, std::uint32_t version)
    {
        static_cast<Backend*>(data)->global(registry, name, interface, version);
    }

    void on_global_remove(void* data, wl_registry*, std::uint32_t name)
    {
        static_cast<Backend*>(data)->global_remove(name);
    }

    wl_registry_listener const registry_listener = { on_global, on_global_remove };

    // A compositor may treat a client that leaves pings unanswered as hung.
    void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
    xdg_wm_base_listener const wm_base_listener = { on_ping };

    // The listener data is the address of an element of m_outputs, a std::list, so it stays valid
    // while other outputs come and go.
    Output* output_of(void* data) { return static_cast<Output*>(data); }

    void on_output_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
        std::int32_t, char const*, char const*, std::int32_t transform)
    {
        Output* output = output_of(data);
        if (!output)
            return;
        output->transform = transform;
        // The position in wl_output counts only until xdg-output has spoken; after that a late
        // geometry event must not overwrite the logical one.
        if (!output->logical_known) {
            output->layout.x = x;
            output->layout.y = y;
        }
    }

    void on_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t cx, std::int32_t cy, std::int32_t)
    {
        Output* output = output_of(data);
        // An output may list several modes; only the current one gives its size.
        if (!output || !(flags & WL_OUTPUT_MODE_CURRENT))
            return;
        output->mode_cx = cx;
        output->mode_cy = cy;
    }

    void on_output_done(void* data, wl_output*)
    {
        Output* output = output_of(data);
        if (!output)
            return;
        // Without xdg-output the logical size is worked out here, once mode and scale have both
        // arrived: 3840 x 2160 at scale 2 becomes 1920 x 1080.
        if (!output->logical_known) {
            output->layout.cx = output->mode_cx / std::max(1, output->scale);
            output->layout.cy = output->mode_cy / std::max(1, output->scale);
        }
        output->backend->output_changed();
    }

    void on_output_scale(void* data, wl_output*, std::int32_t factor)
    {
        // Kept at 1 or more because it is used as a divisor.
        if (Output* output = output_of(data))
            output->scale = std::max(1, factor);
    }

    // Empty, but needed: libwayland aborts when an event arrives whose listener entry is null.
    void on_output_name(void*, wl_output*, char const*) { }
    void on_output_description(void*, wl_output*, char const*) { }

    wl_output_listener const output_listener = { on_output_geometry, on_output_mode, on_output_done, on_output_scale,
        on_output_name, on_output_description };

    void on_xdg_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
    {
        if (Output* output = output_of(data)) {
            output->layout.x = x;
            output->layout.y = y;
            output->logical_known = true;
        }
    }

    void on_xdg_size(void* data, zxdg_output_v1*, std::int32_t cx, std::int32_t cy)
    {
        if (Output* output = output_of(data)) {
            output->layout.cx = cx;
            output->layout.cy = cy;
            output->logical_known = true;
        }
    }

    // Before version 3 the logical size may come after the output's own done.
    void on_xdg_done(void* data, zxdg_output_v1*)
    {
        if (Output* output = output_of(data))
            output->backend->output_changed();
    }
    void on_xdg_name(void*, zxdg_output_v1*, char const*) { }
    void on_xdg_description(void*, zxdg_output_v1*, char const*) { }

    // The entries must stand in the protocol's event order, since libwayland picks the handler by
    // its index.
    zxdg_output_v1_listener const xdg_output_listener
        = { on_xdg_position, on_xdg_size, on_xdg_done, on_xdg_name, on_xdg_description };

}

// Takes over the connection, which the destructor closes. Nothing is sent until init().
Backend::Backend(wl_display* display)
    : m_display(display)
{
}

// Also runs after an init() that failed part way, hence the tests for null and for negative
// descriptors. Objects go before the globals they were made from, and the connection goes last
// because every proxy belongs to it.
Backend::~Backend()
{
    // Ends only because destroy_top_level() takes the window out of the map; the loop over the
    // offers below relies on forget_offer() in the same way.
    while (!m_windows.empty())
        destroy_top_level(m_windows.begin()->first);
    stop_repeat();
    end_paste();
    end_drop();
    if (m_source)
        wl_data_source_destroy(m_source);
    while (!m_offers.empty())
        forget_offer(m_offers.begin()->first);
    destroy_globals();
    if (m_xkb_state)
        xkb_state_unref(m_xkb_state);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    if (m_xkb)
        xkb_context_unref(m_xkb);
    if (m_repeat_timer >= 0)
        close(m_repeat_timer);
    if (m_epoll >= 0)
        close(m_epoll);
    wl_display_disconnect(m_display);
}

void Backend::destroy_globals()
{
    if (m_data_device)
        wl_data_device_release(m_data_device);
    release_pointer();
    release_keyboard();
    if (m_cursor_surface)
        wl_surface_destroy(m_cursor_surface);
    if (m_cursor_theme)
        wl_cursor_theme_destroy(m_cursor_theme);
    for (Output& output : m_outputs) {
        if (output.xdg)
            zxdg_output_v1_destroy(output.xdg);
        wl_output_destroy(output.output);
    }
    m_outputs.clear();
    // wl_proxy_destroy() frees the client's side and sends no request, so one helper serves every
    // interface. Globals that the compositor never offered are null and skipped.
    auto destroy = [](auto* proxy) {
        if (proxy)
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(proxy));
    };
    // The pending tokens were made through m_activation, so they go first.
    drop_activations();
    destroy(m_activation);
    destroy(m_data_manager);
    destroy(m_fractional_manager);
    destroy(m_viewporter);
    destroy(m_output_manager);
    destroy(m_layer_shell);
    destroy(m_wm_base);
    destroy(m_seat);
    destroy(m_shm);
    destroy(m_compositor);
    destroy(m_registry);
}

// Called once for each global announced, in the first roundtrip of init() and again for whatever
// appears later, such as an output being plugged in. Unknown interfaces are ignored.
void Backend::global(wl_registry* registry, std::uint32_t name, char const* interface, std::uint32_t version)
{
    // A string_view makes the comparisons below compare characters, not pointers.
    std::string_view const which = interface;
    if (which == wl_compositor_interface.name)
        m_compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    else if (which == wl_shm_interface.name)
        m_shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    else if (which == xdg_wm_base_interface.name) {
        m_wm_base = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(m_wm_base, &wm_base_listener, this);
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        // The same limit as in the bind below; the two must change together, or the stored version
        // would no longer be the one in use.
        m_layer_shell_version = std::min(version, 4u);
        m_layer_shell = bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (which == zxdg_output_manager_v1_interface.name) {
        m_output_manager = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
        // Globals come in no fixed order. Outputs announced before the manager get their
        // xdg-output here, later ones in add_output().
        for (Output& output : m_outputs)
            bind_xdg_output(output);
    } else if (which == wl_output_interface.name)
        add_output(name, version);
    else if (which == xdg_activation_v1_interface.name)
        m_activation = bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
    else if (which == wp_viewporter_interface.name)
        m_viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    else if (which == wp_fractional_scale_manager_v1_interface.name)
        m_fractional_manager = bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    else if (which == wl_data_device_manager_interface.name)
        m_data_manager = bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, 3);
    else if (which == wl_seat_interface.name && !m_seat) {
        // Only the first seat is used; the test above skips further ones.
        m_seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        listen_to_seat();
    }
}

void Backend::add_output(std::uint32_t name, std::uint32_t version)
{
    // The entry is made in the list before the listener is added, because the listener keeps its
    // address.
    Output& output = m_outputs.emplace_back();
    output.backend = this;
    output.name = name;
    output.output = bind<wl_output>(m_registry, name, &wl_output_interface, version, 4);
    wl_output_add_listener(output.output, &output_listener, &output);
    bind_xdg_output(output);
}

void Backend::bind_xdg_output(Output& output)
{
    // Called from both sides, when an output appears and when the manager does. Whichever comes
    // second does the work, and an output that already has its object is left alone.
    if (!m_output_manager || output.xdg)
        return;
    output.xdg = zxdg_output_manager_v1_get_xdg_output(m_output_manager, output.output);
    zxdg_output_v1_add_listener(output.xdg, &xdg_output_listener, &output);
}

void Backend::global_remove(std::uint32_t name)
{
    // Only outputs are looked for; the removal of another kind of global changes nothing here.
    auto gone = std::find_if(m_outputs.begin(), m_outputs.end(), [&](Output const& o) { return o.name == name; });
    if (gone == m_outputs.end())
        return;
    if (gone->xdg)
        zxdg_output_v1_destroy(gone->xdg);
    wl_output_destroy(gone->output);
    m_outputs.erase(gone);
    // After the erase, so that the scale is worked out from the outputs that remain.
    output_changed();
}

void Backend::output_changed()
{
    update_scale();
    // During init() the outputs' first reports only set the scale. Later ones raise a flag, so
    // several outputs changing in one dispatch lead to a single screen_changed().
    if (m_initialized)
        m_screen_changed = true;
}

bool Backend::init()
{
    // On false the caller drops the backend, and the destructor clears up what was made so far.
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registry_listener, this);
    // The globals, then what the outputs say of themselves.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0)
        return false;
    if (!m_compositor || !m_shm || !m_layer_shell)
        return false;
    // A data device is made from both the manager and the seat, so this waits until the roundtrips
    // have brought the globals.
    init_data_device();
    update_scale();
    m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking, because dispatch_pending() reads it on every call, whether or not it has
    // expired.
    m_repeat_timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (!m_xkb || m_epoll < 0 || m_repeat_timer < 0)
        return false;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = wl_display_get_fd(m_display);
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, event.data.fd, &event);
    event.data.fd = m_repeat_timer;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_repeat_timer, &event);
    // From here on a change of the outputs is reported to the core.
    m_initialized = true;
    return true;
}

// The screen is the bounding box of the outputs in the compositor's layout, in PM pixels.
Size Backend::screen_size() const
{
    Size size;
    for (Output const& output : m_outputs) {
        // Extents of { 0, 0, 1920, 1080 } and { 1920, 0, 1280, 1024 } give a screen of 3200 x
        // 1080.
        Rect const r = pm_extent(output);
        size.cx = std::max(size.cx, r.x + r.cx);
        size.cy = std::max(size.cy, r.y + r.cy);
    }
    // With no output of a known size the core still gets a usable screen.
    if (size.cx <= 0 || size.cy <= 0)
        return { 1024, 768 };
    return size;
}

std::vector<Rect> Backend::monitors() const
{
    int const height = screen_size().cy;
    std::vector<Rect> rects;
    for (Output const& output : m_outputs) {
        Rect const r = pm_extent(output);
        // Turns y over, as PM counts from the bottom. On a screen 1080 high, an output with y 0
        // and height 1024 gets y = 1080 - 0 - 1024 = 56. Outputs without a size are left out.
        if (r.cx > 0 && r.cy > 0)
            rects.push_back({ r.x, height - r.y - r.cy, r.cx, r.cy });
    }
    if (rects.empty())
        rects.push_back({ 0, 0, screen_size().cx, height });
    return rects;
}

// The layout position of a PM rectangle's top-left corner.
Point Backend::layout_origin(Rect const& rect) const
{
    // For y 200 and height 400 on a screen 1080 high, the top edge lies 1080 - 200 - 400 = 480 PM
    // pixels down, which is then converted to layout units.
    return { to_layout(rect.x), to_layout(screen_size().cy - rect.y - rect.cy) };
}

// The output that holds the rectangle's top-left corner, else the first.
Output const* Backend::output_for(Rect const& rect) const
{
    Point const at = layout_origin(rect);
    for (Output const& output : m_outputs) {
        Rect const& r = output.layout;
        // The right and bottom edges are exclusive, so a corner on the border between two
        // adjoining outputs belongs to just one of them.
        if (at.x >= r.x && at.x < r.x + r.cx && at.y >= r.y && at.y < r.y + r.cy)
            return &output;
    }
    return m_outputs.empty() ? nullptr : &m_outputs.front();
}

// Null for a handle that is not in the map, which callers must expect, as a window can be gone
// before an event or answer for it arrives. The pointer holds until that window is erased; adding
// others does not move it.
TopWindow* Backend::lookup(TopLevel handle)
{
    auto found = m_windows.find(handle);
    return found == m_windows.end() ? nullptr : &found->second;
}

TopLevel Backend::handle_of(wl_surface* surface) const
{
    for (auto const& [handle, window] : m_windows) {
        if (window.wl == surface)
            return handle;
    }
    return NoTopLevel;
}

// May run many times, but reports only once. When before_wait() finds the loss, it just sets
// m_lost; the next dispatch_pending() comes here with an Events to report to.
void Backend::lost()
{
    m_lost = true;
    stop_repeat();
    if (m_events && !m_lost_reported) {
        m_lost_reported = true;
        m_events->connection_lost();
    }
}

void Backend::dispatch_pending(Events& events)
{
    // The listeners run inside the wl_display_dispatch_pending() calls below and have no Events
    // argument, so they find it here.
    m_events = &events;
    if (m_lost) {
        lost();
        return;
    }
    std::uint64_t expirations = 0;
    // A timerfd read yields the number of expirations since the last read, and fails at once when
    // there were none.
    if (read(m_repeat_timer, &expirations, sizeof expirations) == sizeof expirations) {
        // After a stall of 40 expirations only 8 repeats are replayed, so a held key does not run
        // on long afterwards.
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(expirations, 8); ++i)
            repeat_due();
    }
    read_paste();
    read_drop();
    // prepare_read refuses while events are still queued, so they are dispatched until it
    // succeeds. From then on each path must either read or cancel.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            return lost();
    }
    // Sends what the handlers above asked for before looking for input.
    wl_display_flush(m_display);
    pollfd socket { wl_display_get_fd(m_display), POLLIN, 0 };
    // A zero timeout: this never waits. Input is tested before a hangup, so the compositor's last
    // events are still read when both are flagged.
    if (poll(&socket, 1, 0) > 0 && (socket.revents & POLLIN)) {
        if (wl_display_read_events(m_display) < 0)
            return lost();
    } else {
        wl_display_cancel_read(m_display);
        if (socket.revents & (POLLHUP | POLLERR))
            return lost();
    }
    // Reading only fills the queue; this call runs the listeners.
    if (wl_display_dispatch_pending(m_display) < 0)
        return lost();
    if (m_screen_changed) {
        // Cleared before the callback, so a change noted during it is kept for the next dispatch.
        m_screen_changed = false;
        events.screen_changed();
    }
    // The list is emptied first, so a callback that adds to the member does not disturb this loop.
    // Windows destroyed in the meantime are skipped.
    for (TopLevel handle : std::exchange(m_not_minimized, {})) {
        if (lookup(handle))
            events.minimized_changed(handle, false);
    }
    if (m_clipboard_answer) {
        // The outer optional says that an answer is due, the inner one whether it holds text. It
        // is moved out and reset before the callback, so a new answer set during it is not lost.
        auto answer = std::move(*m_clipboard_answer);
        m_clipboard_answer.reset();
        events.clipboard_text(answer);
    }
}

bool Backend::events_waiting() const
{
    if (m_clipboard_answer || m_screen_changed || m_lost || !m_not_minimized.empty())
        return true;
    // A refusal means events already read but not dispatched. The socket would not show them, and
    // a wait on the descriptor could sleep over them.
    if (wl_display_prepare_read(m_display) != 0)
        return true;
    // Nothing is read here, so the prepared read must be given back.
    wl_display_cancel_read(m_display);
    return false;
}

void Backend::before_wait()
{
    if (m_lost)
        return;
    // Drawing is committed here, once for each turn of the loop, then flushed so that the
    // compositor has it before the program sleeps.
    for (auto& [handle, window] : m_windows)
        commit(window);
    // EAGAIN only means that the socket is full; the rest stays buffered for a later flush. Other
    // errors make events_waiting() true, so the loop dispatches and reports the loss.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        m_lost = true;
}

std::unique_ptr<Driver> open(char const* display_name)
{
    wl_display* display = wl_display_connect(display_name);
    if (!display)
        return nullptr;
    // The backend owns the connection from here, so a failed init() needs no disconnect of its
    // own.
    auto backend = std::make_unique<Backend>(display);
    if (!backend->init())
        return nullptr;
    return backend;
}

}
