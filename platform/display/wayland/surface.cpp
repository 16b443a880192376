// Pixels: a cairo image surface per window that the core draws into, and shared-memory
// buffers that commits copy it into. A new buffer waits for the frame callback of the one
// before, and a flush with nothing drawn commits nothing.
#include "base/trace.h"
#include "display/wayland/backend.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace display::wayland {

namespace {

    void on_release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    wl_buffer_listener const buffer_listener = { on_release };

    void on_frame_done(void* data, wl_callback* callback, std::uint32_t)
    {
        auto* link = static_cast<Link*>(data);
        wl_callback_destroy(callback);
        link->backend->frame_done(link->handle);
    }
    wl_callback_listener const frame_listener = { on_frame_done };

    bool make_buffer(wl_shm* shm, Buffer& buffer, int cx, int cy)
    {
        int const stride = cx * 4;
        std::size_t const size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(cy);
        int fd = memfd_create("orvel-buffer", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        if (ftruncate(fd, static_cast<off_t>(size)) < 0) {
            close(fd);
            return false;
        }
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
        buffer.buffer = wl_shm_pool_create_buffer(pool, 0, cx, cy, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        buffer.data = data;
        buffer.size = size;
        buffer.cx = cx;
        buffer.cy = cy;
        buffer.stride = stride;
        buffer.stale = { Rect { 0, 0, cx, cy } };
        return true;
    }

    // Whether a rectangle of the drawing already is on the screen as it is now.
    bool same_pixels(cairo_surface_t* drawn, Buffer const& shown, Rect r)
    {
        int const x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        int const x1 = std::min({ shown.cx, cairo_image_surface_get_width(drawn), r.x + r.cx });
        int const y1 = std::min({ shown.cy, cairo_image_surface_get_height(drawn), r.y + r.cy });
        auto const* source = cairo_image_surface_get_data(drawn);
        int const source_stride = cairo_image_surface_get_stride(drawn);
        auto const* target = static_cast<unsigned char const*>(shown.data);
        for (int y = y0; y < y1; ++y) {
            if (std::memcmp(target + static_cast<std::size_t>(y) * shown.stride + x0 * 4,
                    source + static_cast<std::size_t>(y) * source_stride + x0 * 4,
                    static_cast<std::size_t>(x1 - x0) * 4)
                != 0)
                return false;
        }
        return true;
    }

    // A buffer a little larger than the drawing (a fractional scale rounds the buffer up)
    // repeats the drawing's last column and row in what lies beyond them.
    void copy_rect(cairo_surface_t* from, Buffer& to, Rect r)
    {
        int const from_cx = cairo_image_surface_get_width(from), from_cy = cairo_image_surface_get_height(from);
        int const x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        int const x1 = std::min({ to.cx, from_cx, r.x + r.cx }), y1 = std::min({ to.cy, from_cy, r.y + r.cy });
        if (x0 >= x1 || y0 >= y1)
            return;
        auto const* source = cairo_image_surface_get_data(from);
        int const source_stride = cairo_image_surface_get_stride(from);
        auto* target = static_cast<unsigned char*>(to.data);
        auto row = [&](int y) { return target + static_cast<std::size_t>(y) * to.stride; };
        bool const right = x1 == from_cx && to.cx > from_cx;
        for (int y = y0; y < y1; ++y) {
            std::memcpy(row(y) + x0 * 4, source + static_cast<std::size_t>(y) * source_stride + x0 * 4,
                static_cast<std::size_t>(x1 - x0) * 4);
            for (int x = from_cx; right && x < to.cx; ++x)
                std::memcpy(row(y) + x * 4, row(y) + (from_cx - 1) * 4, 4);
        }
        int const x_end = right ? to.cx : x1;
        for (int y = from_cy; y1 == from_cy && y < to.cy; ++y)
            std::memcpy(row(y) + x0 * 4, row(from_cy - 1) + x0 * 4, static_cast<std::size_t>(x_end - x0) * 4);
    }

    // What changes on the screen with a rectangle of the drawing: with the repeated edge.
    Rect shown_part(Rect r, cairo_surface_t* drawn, Buffer const& buffer)
    {
        if (r.x + r.cx >= cairo_image_surface_get_width(drawn))
            r.cx = std::max(r.cx, buffer.cx - r.x);
        if (r.y + r.cy >= cairo_image_surface_get_height(drawn))
            r.cy = std::max(r.cy, buffer.cy - r.y);
        return r;
    }

}

bool Backend::make_surface(TopWindow& window, int cx, int cy)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (window.surface) {
        // PM keeps a window's bottom-left corner, so the old pixels stay anchored there.
        int const old_cy = cairo_image_surface_get_height(window.surface);
        cairo_set_source_surface(cr, window.surface, 0, cy - old_cy);
        cairo_paint(cr);
        cairo_surface_destroy(window.surface);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    window.surface = surface;
    free_buffers(window);
    window.damage = { Rect { 0, 0, cx, cy } };
    return true;
}

void Backend::free_buffers(TopWindow& window)
{
    for (Buffer& buffer : window.buffers) {
        wl_buffer_destroy(buffer.buffer);
        munmap(buffer.data, buffer.size);
    }
    window.buffers.clear();
    window.front = nullptr;
}

cairo_surface_t* Backend::surface(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    return window ? window->surface : nullptr;
}

// What the core drew: remembered for the next commit and for every buffer that lacks it.
// A rectangle drawn as it already shows (an idle refresh of the same text) is no change.
void Backend::flush(TopLevel handle, std::span<Rect const> damage)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->surface)
        return;
    cairo_surface_flush(window->surface);
    int const cy = cairo_image_surface_get_height(window->surface);
    for (Rect const& r : damage) {
        if (r.cx <= 0 || r.cy <= 0)
            continue;
        Rect const top_down { r.x, cy - r.y - r.cy, r.cx, r.cy };
        if (window->front && same_pixels(window->surface, *window->front, top_down))
            continue;
        window->damage.push_back(top_down);
        for (Buffer& buffer : window->buffers)
            buffer.stale.push_back(top_down);
    }
}

// A buffer the compositor does not hold, made when both are held (at most three).
Buffer* Backend::free_buffer(TopWindow& window)
{
    for (Buffer& buffer : window.buffers) {
        if (!buffer.busy)
            return &buffer;
    }
    if (window.buffers.size() >= 3)
        return nullptr;
    Buffer buffer;
    Size const size = buffer_size(window);
    if (!make_buffer(m_shm, buffer, size.cx, size.cy))
        return nullptr;
    std::size_t const front = window.front ? static_cast<std::size_t>(window.front - window.buffers.data()) : 0;
    bool const had_front = window.front != nullptr;
    window.buffers.push_back(buffer);
    window.front = had_front ? &window.buffers[front] : nullptr;
    wl_buffer_add_listener(window.buffers.back().buffer, &buffer_listener, &window.buffers.back());
    // The vector may have moved the others: their listeners point at them.
    for (Buffer& other : window.buffers)
        wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(other.buffer), &other);
    return &window.buffers.back();
}

void Backend::commit(TopWindow& window)
{
    if (!window.shown || !window.configured || !window.surface)
        return;
    if (window.layer && !m_buttons && moved_to_other_output(window)) {
        // A layer surface lives on one output: on another it is made anew there, once the
        // drag that took it there has ended. A surface dragged off its output gets no frame
        // callbacks, so this cannot wait for one.
        drop_role(window);
        make_role(window);
        return;
    }
    // Only a new buffer waits for the last one's frame: a move alone is committed at once,
    // since the frame of a surface the compositor does not show may never come.
    bool const draw = !window.frame && (!window.damage.empty() || !window.attached);
    if (!draw && !window.properties_dirty && !window.ack_pending)
        return;
    if (window.ack_pending) {
        if (window.layer)
            zwlr_layer_surface_v1_ack_configure(window.layer, window.configure_serial);
        else if (window.xdg)
            xdg_surface_ack_configure(window.xdg, window.configure_serial);
        window.ack_pending = false;
    }
    send_properties(window);
    TRACE(Display, "wayland: commit %u at %d,%d%s\n", window.link->handle, window.origin.x, window.origin.y,
        draw ? " with a buffer" : "");
    if (draw) {
        Buffer* buffer = free_buffer(window);
        if (!buffer)
            return; // the compositor holds them all; its release brings the next dispatch
        for (Rect const& r : buffer->stale)
            copy_rect(window.surface, *buffer, r);
        buffer->stale.clear();
        send_scale(window, *buffer);
        wl_surface_attach(window.wl, buffer->buffer, 0, 0);
        if (!window.attached)
            wl_surface_damage_buffer(window.wl, 0, 0, buffer->cx, buffer->cy);
        for (Rect const& damaged : window.damage) {
            Rect const r = shown_part(damaged, window.surface, *buffer);
            wl_surface_damage_buffer(window.wl, r.x, r.y, r.cx, r.cy);
        }
        window.damage.clear();
        buffer->busy = true;
        window.attached = true;
        window.front = buffer;
        window.frame = wl_surface_frame(window.wl);
        wl_callback_add_listener(window.frame, &frame_listener, window.link.get());
    }
    wl_surface_commit(window.wl);
}

void Backend::frame_done(TopLevel handle)
{
    if (TopWindow* window = lookup(handle))
        window->frame = nullptr;
}

}
