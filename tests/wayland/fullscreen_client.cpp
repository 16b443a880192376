// An ordinary application window that asks to be fullscreen and fills itself with one
// colour (magenta): what a bar on the top layer is hidden by and one on the overlay is not.
// It says "shown W H" once the compositor has shown it at its fullscreen size, and runs
// until it is ended.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-shell-client.h>

namespace {

// Shows a solid-colour window and reports on stdout when it is up fullscreen. The listeners mostly
// just note what the compositor said in a Window; the loop in main reads those notes after each
// dispatch, acknowledges the configure, redraws through draw() if needed and commits. The frame
// callback requested by draw() closes the circle by setting shown, which lets main print its line.
// The globals below are filled during the first roundtrip and must be set before a surface is
// created.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wm_base = nullptr;

struct Window {
    wl_surface* surface { nullptr };
    xdg_surface* xdg { nullptr };
    // Zero until a configure names a size or main falls back to 64 x 64.
    int cx { 0 };
    int cy { 0 };
    bool fullscreen { false };
    int drawn_cx { 0 }; // the size of the buffer last attached
    int drawn_cy { 0 };
    bool drawn_fullscreen { false }; // that buffer was drawn in the fullscreen state
    bool shown { false }; // and the compositor has shown it
    std::uint32_t serial { 0 };
    bool configured { false };
};

// Version 4 of wl_compositor is what gives its surfaces wl_surface_damage_buffer, which draw()
// calls.
void on_global(void*, wl_registry* registry, std::uint32_t name, char const* interface, std::uint32_t)
{
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

void on_global_remove(void*, wl_registry*, std::uint32_t) { }
wl_registry_listener const registry_listener = { on_global, on_global_remove };

void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
xdg_wm_base_listener const wm_base_listener = { on_ping };

// This event ends a batch of configure events, so the size and states from on_toplevel_configure
// are already in the Window. The acknowledgement is left to main, which needs the serial.
void on_surface_configure(void* data, xdg_surface*, std::uint32_t serial)
{
    auto* window = static_cast<Window*>(data);
    window->serial = serial;
    window->configured = true;
}
xdg_surface_listener const surface_listener = { on_surface_configure };

void on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t cx, std::int32_t cy, wl_array* states)
{
    auto* window = static_cast<Window*>(data);
    // A zero size leaves the choice to the client, so the last known size stays.
    if (cx > 0 && cy > 0) {
        window->cx = cx;
        window->cy = cy;
    }
    // Each configure carries the full set of states, so a state missing from the array is off.
    window->fullscreen = false;
    auto const* state = static_cast<std::uint32_t const*>(states->data);
    // The array's size is in bytes: 8 bytes hold two states.
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
        window->fullscreen = window->fullscreen || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
}

void on_toplevel_close(void*, xdg_toplevel*) { }
xdg_toplevel_listener const toplevel_listener = { on_toplevel_configure, on_toplevel_close };

// A frame callback fires once, so its proxy is destroyed here and each draw() asks for a new one.
void on_frame(void* data, wl_callback* callback, std::uint32_t)
{
    wl_callback_destroy(callback);
    auto* window = static_cast<Window*>(data);
    window->shown = window->drawn_fullscreen;
}
wl_callback_listener const frame_listener = { on_frame };

// Attaches a fresh buffer but does not commit: the caller must, or neither the buffer nor the
// frame request takes effect. At 64 x 64 the stride is 256 bytes and the size 16384, or 4096
// pixels. False means the shared memory could not be had.
bool draw(Window& window)
{
    int const stride = window.cx * 4;
    std::size_t const size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(window.cy);
    int const fd = memfd_create("fullscreen-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) < 0)
        return false;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return false;
    auto* pixels = static_cast<std::uint32_t*>(data);
    for (std::size_t i = 0; i < size / 4; ++i)
        pixels[i] = 0xffff00ff;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, window.cx, window.cy, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, so pool, mapping and descriptor can all go now.
    wl_shm_pool_destroy(pool);
    munmap(data, size);
    close(fd);
    wl_surface_attach(window.surface, buffer, 0, 0);
    wl_surface_damage_buffer(window.surface, 0, 0, window.cx, window.cy);
    wl_callback_add_listener(wl_surface_frame(window.surface), &frame_listener, &window);
    window.drawn_cx = window.cx;
    window.drawn_cy = window.cy;
    window.drawn_fullscreen = window.fullscreen;
    return true;
}

}

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "fullscreen_client: no compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base) {
        std::fprintf(stderr, "fullscreen_client: the compositor lacks a global it needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, nullptr);
    // The listeners hold this address, so it must outlive every dispatch.
    Window window;
    window.surface = wl_compositor_create_surface(compositor);
    window.xdg = xdg_wm_base_get_xdg_surface(wm_base, window.surface);
    xdg_surface_add_listener(window.xdg, &surface_listener, &window);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(window.xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &window);
    xdg_toplevel_set_title(toplevel, "fullscreen client");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    // A commit without a buffer asks for the first configure; a buffer may only be attached after
    // that.
    wl_surface_commit(window.surface);
    bool told = false;
    while (wl_display_dispatch(display) >= 0) {
        if (window.configured) {
            // If one dispatch brought several configures, only the last serial is acknowledged,
            // which covers the earlier ones.
            window.configured = false;
            xdg_surface_ack_configure(window.xdg, window.serial);
            // The compositor makes a window fullscreen once it is mapped: drawn small first,
            // then again at the size it is given.
            if (window.cx <= 0) {
                window.cx = 64;
                window.cy = 64;
            }
            // The state counts as well as the size: turning fullscreen at an unchanged size still
            // needs a draw, or drawn_fullscreen would stay false and nothing be reported.
            bool const changed = window.cx != window.drawn_cx || window.cy != window.drawn_cy
                || window.fullscreen != window.drawn_fullscreen;
            if (changed && !draw(window))
                return 1;
            // Committed even when nothing was redrawn, since an acknowledgement takes effect with
            // the next commit.
            wl_surface_commit(window.surface);
        }
        if (window.shown && !told) {
            told = true;
            std::printf("shown %d %d\n", window.cx, window.cy);
            // Into a pipe, stdout is fully buffered, and a reader would otherwise wait while the
            // loop runs on.
            std::fflush(stdout);
        }
    }
    return 0;
}
