// The backing store: a cairo image surface per top-level window. The core draws into it;
// flushes and exposes copy rectangles of it to the window with XPutImage. A copy of what the
// window shows lets a flush send only the pixels that changed.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "display/x11/backend.h"

namespace display::x11 {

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
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    XImage* image = XCreateImage(m_display, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(cairo_image_surface_get_data(surface)),
                                 static_cast<unsigned>(cx), static_cast<unsigned>(cy), 32,
                                 cairo_image_surface_get_stride(surface));
    if (!image) {
        cairo_surface_destroy(surface);
        return false;
    }
    // cairo keeps each pixel as a native 32-bit word; Xlib swaps if the server differs.
    std::uint32_t const probe = 1;
    image->byte_order = *reinterpret_cast<unsigned char const*>(&probe) ? LSBFirst : MSBFirst;
    image->bitmap_bit_order = image->byte_order;

    free_surface(window);
    window.surface = surface;
    window.image = image;
    return true;
}

void Backend::free_surface(TopWindow& window)
{
    if (window.image) {
        window.image->data = nullptr; // the pixels belong to cairo
        XDestroyImage(window.image);
        window.image = nullptr;
    }
    if (window.surface) {
        cairo_surface_destroy(window.surface);
        window.surface = nullptr;
    }
    window.on_screen = {};
}

// The columns left .. right - 1 of one row where two rows differ; false when they do not.
static bool changed_columns(std::uint32_t const* now, std::uint32_t const* shown, int cx, int& left, int& right)
{
    if (std::memcmp(now, shown, static_cast<std::size_t>(cx) * 4) == 0)
        return false;
    left = 0;
    while (now[left] == shown[left])
        ++left;
    right = cx;
    while (now[right - 1] == shown[right - 1])
        --right;
    return true;
}

// Copies a rectangle in X window coordinates from the backing store to the window, and
// remembers it as shown.
void Backend::send_rect(TopWindow& window, int x, int y, int cx, int cy)
{
    XPutImage(m_display, window.xid, m_gc, window.image, x, y, x, y, static_cast<unsigned>(cx),
              static_cast<unsigned>(cy));
    int const width = window.image->width;
    unsigned char const* data = cairo_image_surface_get_data(window.surface);
    int const stride = cairo_image_surface_get_stride(window.surface);
    for (int row = y; row < y + cy; ++row)
        std::memcpy(&window.on_screen[static_cast<std::size_t>(row) * width + x], data + row * stride + x * 4,
                    static_cast<std::size_t>(cx) * 4);
}

// Only the pixels that changed travel: a bar that redraws the same text sends nothing.
void Backend::put_pixels(TopWindow& window, int x, int y, int cx, int cy, Send send)
{
    if (m_lost || !window.image)
        return;
    if (!window.mapped) {
        window.on_screen.clear();
        return;
    }
    int const width = window.image->width;
    int const height = window.image->height;
    std::size_t const size = static_cast<std::size_t>(width) * height;
    if (window.on_screen.size() != size) {
        // Nothing known of what the window shows: all of it goes.
        window.on_screen.assign(size, 0);
        send_rect(window, 0, 0, width, height);
        return;
    }
    int const right = std::min(x + cx, width);
    int const bottom = std::min(y + cy, height);
    x = std::max(0, x);
    y = std::max(0, y);
    if (right <= x || bottom <= y)
        return;
    if (send == Send::All) {
        send_rect(window, x, y, right - x, bottom - y);
        return;
    }
    unsigned char const* data = cairo_image_surface_get_data(window.surface);
    int const stride = cairo_image_surface_get_stride(window.surface);
    int first = bottom, last = y - 1, left = right, end = x;
    for (int row = y; row < bottom; ++row) {
        int l = 0, r = 0;
        auto const* now = reinterpret_cast<std::uint32_t const*>(data + row * stride) + x;
        if (!changed_columns(now, &window.on_screen[static_cast<std::size_t>(row) * width + x], right - x, l, r))
            continue;
        first = std::min(first, row);
        last = row;
        left = std::min(left, x + l);
        end = std::max(end, x + r);
    }
    if (last >= first)
        send_rect(window, left, first, end - left, last - first + 1);
}

cairo_surface_t* Backend::surface(TopLevel handle)
{
    auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : it->second.surface;
}

void Backend::flush(TopLevel handle, std::span<Rect const> damage)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->surface)
        return;
    cairo_surface_flush(window->surface);
    int const height = cairo_image_surface_get_height(window->surface);
    for (Rect const& rect : damage)
        put_pixels(*window, rect.x, height - rect.y - rect.cy, rect.cx, rect.cy, Send::Changed);
    send_requests();
}

}
