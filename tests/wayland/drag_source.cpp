// A drag source for the Wayland tests: maps a window of its own, presses the left button on
// it with a virtual pointer of its own, starts a drag that offers one piece of data in one
// type, carries it to a point and lets go there, as a palette or a font chooser does.
//
//   drag_source [--silent] W H FROM_X FROM_Y TO_X TO_Y TYPE DATA
//
// W H is the size of the output layout; the points are in it. FROM must lie on no other
// window (the compositor tiles ours over the output). An application/x-color DATA of the
// form "#RRGGBB" goes as the record of four 16-bit channels; any other DATA goes as it is.
// --silent keeps the data back: the pipe the target reads stays open and empty to the end.
// The drop is made once the window under TO has answered the offer. Exit 0 when the target
// took the drop (finished it), 1 when it refused it (the source was cancelled), 2 for bad
// arguments, 3 when something did not happen in time, each but 0 with one line on stderr.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client.h>
#include <xdg-shell-client.h>

namespace {

using Clock = std::chrono::steady_clock;
// Each step the compositor or the target owes comes within this, or the run fails.
constexpr std::chrono::seconds step_timeout { 10 };

struct State {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_data_device_manager* data_manager = nullptr;
    zwlr_virtual_pointer_manager_v1* pointer_manager = nullptr;

    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    int width = 0;
    int height = 0;
    bool configured = false;

    bool entered = false; // the pointer is on our window
    std::uint32_t press_serial = 0;
    bool pressed = false;

    std::string type;
    std::string data;
    bool silent = false;
    std::vector<int> held; // the pipes kept open by --silent
    int answers = 0; // the target's accepts, with or without a type
    // Whichever comes first: a compositor may cancel a source after its drop was finished.
    bool finished = false;
    bool cancelled = false;
};

State state;

[[noreturn]] void quit(int status, char const* why)
{
    std::fprintf(stderr, "drag_source: %s\n", why);
    std::exit(status);
}

std::uint32_t now_ms()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// Reads and handles events until done() holds or the time is up.
template <typename Done> bool wait_for(wl_display* display, Done done, std::chrono::milliseconds timeout = step_timeout)
{
    auto const end = Clock::now() + timeout;
    while (!done()) {
        if (wl_display_dispatch_pending(display) < 0)
            quit(3, "the connection broke");
        if (done())
            break;
        wl_display_flush(display);
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return false;
        if (wl_display_prepare_read(display) != 0)
            continue;
        pollfd socket { wl_display_get_fd(display), POLLIN, 0 };
        if (poll(&socket, 1, static_cast<int>(left)) > 0) {
            if (wl_display_read_events(display) < 0)
                quit(3, "the connection broke");
        } else {
            wl_display_cancel_read(display);
        }
    }
    return true;
}

// A plain grey window of the size asked for.
void attach_buffer()
{
    int const width = state.width > 0 ? state.width : 320;
    int const height = state.height > 0 ? state.height : 240;
    int const stride = width * 4;
    std::size_t const size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    int const fd = memfd_create("drag-source", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) < 0)
        quit(3, "no shared memory");
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        quit(3, "no shared memory");
    auto* row = static_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < size / 4; ++i)
        row[i] = 0xff505050;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(state.shm, fd, static_cast<std::int32_t>(size));
    if (state.buffer)
        wl_buffer_destroy(state.buffer);
    state.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(state.surface, state.buffer, 0, 0);
    wl_surface_damage_buffer(state.surface, 0, 0, width, height);
    wl_surface_commit(state.surface);
}

void on_global(void*, wl_registry* registry, std::uint32_t name, char const* interface, std::uint32_t version)
{
    auto bind = [&](wl_interface const* which, std::uint32_t wanted) {
        return wl_registry_bind(registry, name, which, std::min(version, wanted));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        state.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        state.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state.seat)
        state.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        state.wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
        state.data_manager = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        state.pointer_manager
            = static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
}
void on_global_remove(void*, wl_registry*, std::uint32_t) { }
wl_registry_listener const registry_listener = { on_global, on_global_remove };

void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
xdg_wm_base_listener const wm_base_listener = { on_ping };

void on_surface_configure(void*, xdg_surface* surface, std::uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    attach_buffer();
    state.configured = true;
}
xdg_surface_listener const surface_listener = { on_surface_configure };

void on_toplevel_configure(void*, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    state.width = width;
    state.height = height;
}
void on_toplevel_close(void*, xdg_toplevel*) { }
xdg_toplevel_listener const toplevel_listener = { on_toplevel_configure, on_toplevel_close };

void on_pointer_enter(void*, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t, wl_fixed_t)
{
    state.entered = surface == state.surface;
}
void on_pointer_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) { state.entered = false; }
void on_pointer_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) { }
void on_pointer_button(void*, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t how)
{
    if (button == BTN_LEFT && how == WL_POINTER_BUTTON_STATE_PRESSED && state.entered) {
        state.press_serial = serial;
        state.pressed = true;
    }
}
void on_pointer_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { }
void on_pointer_frame(void*, wl_pointer*) { }
void on_pointer_axis_source(void*, wl_pointer*, std::uint32_t) { }
void on_pointer_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) { }
void on_pointer_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) { }
wl_pointer_listener const pointer_listener = { on_pointer_enter, on_pointer_leave, on_pointer_motion, on_pointer_button,
    on_pointer_axis, on_pointer_frame, on_pointer_axis_source, on_pointer_axis_stop, on_pointer_axis_discrete };

void on_target(void*, wl_data_source*, char const*) { ++state.answers; }
void on_send(void*, wl_data_source*, char const*, int fd)
{
    if (state.silent) {
        state.held.push_back(fd);
        return;
    }
    std::size_t done = 0;
    while (done < state.data.size()) {
        ssize_t const n = write(fd, state.data.data() + done, state.data.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}
void on_cancelled(void*, wl_data_source*) { state.cancelled = !state.finished; }
void on_drop_performed(void*, wl_data_source*) { }
void on_dnd_finished(void*, wl_data_source*) { state.finished = !state.cancelled; }
void on_action(void*, wl_data_source*, std::uint32_t) { }
wl_data_source_listener const source_listener
    = { on_target, on_send, on_cancelled, on_drop_performed, on_dnd_finished, on_action };

// "#RRGGBB" as red, green, blue and alpha in 16 bits each, in this machine's byte order.
std::string colour_record(std::string const& text)
{
    unsigned r = 0, g = 0, b = 0;
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
        return text;
    std::uint16_t const channels[4] = { static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
        static_cast<std::uint16_t>(b * 257), 0xffff };
    return std::string(reinterpret_cast<char const*>(channels), sizeof channels);
}

int number(char const* text)
{
    char* end = nullptr;
    long const value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 100000)
        quit(2, "bad number");
    return static_cast<int>(value);
}

}

int main(int argc, char** argv)
{
    state.silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;
    argv += state.silent;
    argc -= state.silent;
    if (argc != 9)
        quit(2, "usage: drag_source [--silent] W H FROM_X FROM_Y TO_X TO_Y TYPE DATA");
    int const w = number(argv[1]), h = number(argv[2]);
    int const from_x = number(argv[3]), from_y = number(argv[4]);
    int const to_x = number(argv[5]), to_y = number(argv[6]);
    state.type = argv[7];
    state.data = state.type == "application/x-color" ? colour_record(argv[8]) : argv[8];

    // A target may close its end before it has read everything.
    std::signal(SIGPIPE, SIG_IGN);
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        quit(3, "no compositor");
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!state.compositor || !state.shm || !state.seat || !state.wm_base || !state.data_manager
        || !state.pointer_manager)
        quit(3, "the compositor lacks a global this needs");
    xdg_wm_base_add_listener(state.wm_base, &wm_base_listener, nullptr);

    wl_pointer* pointer = wl_seat_get_pointer(state.seat);
    wl_pointer_add_listener(pointer, &pointer_listener, nullptr);
    wl_data_device* device = wl_data_device_manager_get_data_device(state.data_manager, state.seat);
    zwlr_virtual_pointer_v1* virtual_pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(state.pointer_manager, state.seat);
    auto move_to = [&](int x, int y) {
        zwlr_virtual_pointer_v1_motion_absolute(virtual_pointer, now_ms(), static_cast<std::uint32_t>(x),
            static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        zwlr_virtual_pointer_v1_frame(virtual_pointer);
        wl_display_roundtrip(display);
    };
    auto button = [&](wl_pointer_button_state how) {
        zwlr_virtual_pointer_v1_button(virtual_pointer, now_ms(), BTN_LEFT, how);
        zwlr_virtual_pointer_v1_frame(virtual_pointer);
        wl_display_flush(display);
    };

    state.surface = wl_compositor_create_surface(state.compositor);
    xdg_surface* xdg = xdg_wm_base_get_xdg_surface(state.wm_base, state.surface);
    xdg_surface_add_listener(xdg, &surface_listener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, nullptr);
    xdg_toplevel_set_title(toplevel, "drag source");
    wl_surface_commit(state.surface);
    if (!wait_for(display, [] { return state.configured; }))
        quit(3, "the window was never configured");

    // Until the compositor has the window on the output, a move there may find nothing:
    // move again, a pixel aside, until the pointer is on it.
    auto const enter_end = Clock::now() + step_timeout;
    for (int step = 0; !state.entered; ++step) {
        if (Clock::now() > enter_end)
            quit(3, "the pointer never came onto the window");
        move_to(from_x + step % 2, from_y);
        wait_for(
            display, [] { return state.entered; }, std::chrono::milliseconds(100));
    }
    button(WL_POINTER_BUTTON_STATE_PRESSED);
    if (!wait_for(display, [] { return state.pressed; }))
        quit(3, "the window saw no press");

    wl_data_source* source = wl_data_device_manager_create_data_source(state.data_manager);
    wl_data_source_add_listener(source, &source_listener, nullptr);
    wl_data_source_offer(source, state.type.c_str());
    wl_data_source_set_actions(source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    wl_data_device_start_drag(device, source, state.surface, nullptr, state.press_serial);
    wl_display_roundtrip(display);

    // Over there in steps, as a hand moves; let go once the target has answered the offer.
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        move_to(from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps);
    auto const answer_end = Clock::now() + step_timeout;
    while (state.answers == 0 && Clock::now() < answer_end) {
        wait_for(
            display, [] { return state.answers > 0; }, std::chrono::milliseconds(200));
        move_to(to_x, to_y);
    }
    if (state.answers == 0)
        quit(3, "the window under the drop point never answered the offer");
    button(WL_POINTER_BUTTON_STATE_RELEASED);
    if (!wait_for(display, [] { return state.finished || state.cancelled; }))
        quit(3, "the drop was neither finished nor cancelled");

    wl_data_source_destroy(source);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg);
    wl_surface_destroy(state.surface);
    zwlr_virtual_pointer_v1_destroy(virtual_pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    if (state.cancelled)
        quit(1, "the target refused the drop");
    return 0;
}
