// The backing store: a cairo image surface per top-level window. The core draws into it;
// flushes and exposes copy rectangles of it to the window with XPutImage.
#include "display/x11/backend.h"

#include <algorithm>
#include <cairo.h>
#include <vector>

namespace display::x11 {

// The most bytes of part of a row a put sends through Xlib's request buffer.
static constexpr int partial_rows_bytes = 4096;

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
        reinterpret_cast<char*>(cairo_image_surface_get_data(surface)), static_cast<unsigned>(cx),
        static_cast<unsigned>(cy), 32, cairo_image_surface_get_stride(surface));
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
}

namespace {

    // Cuts a rectangle out of a list of rectangles: each one it overlaps leaves up to four.
    void subtract(std::vector<Rect>& rects, Rect const& cut)
    {
        std::vector<Rect> left;
        for (Rect const& r : rects) {
            int const x0 = std::max(r.x, cut.x), x1 = std::min(r.x + r.cx, cut.x + cut.cx);
            int const y0 = std::max(r.y, cut.y), y1 = std::min(r.y + r.cy, cut.y + cut.cy);
            if (x0 >= x1 || y0 >= y1) {
                left.push_back(r);
                continue;
            }
            if (r.y < y0)
                left.push_back({ r.x, r.y, r.cx, y0 - r.y });
            if (y1 < r.y + r.cy)
                left.push_back({ r.x, y1, r.cx, r.y + r.cy - y1 });
            if (r.x < x0)
                left.push_back({ r.x, y0, x0 - r.x, y1 - y0 });
            if (x1 < r.x + r.cx)
                left.push_back({ x1, y0, r.x + r.cx - x1, y1 - y0 });
        }
        rects = std::move(left);
    }

    // The rectangle that rectangles cover without a gap, or an empty one.
    Rect covered_rectangle(std::vector<Rect> const& rects)
    {
        Rect bounds;
        for (Rect const& r : rects) {
            if (r.cx <= 0 || r.cy <= 0)
                continue;
            if (bounds.cx == 0) {
                bounds = r;
                continue;
            }
            int const x1 = std::max(bounds.x + bounds.cx, r.x + r.cx), y1 = std::max(bounds.y + bounds.cy, r.y + r.cy);
            bounds.x = std::min(bounds.x, r.x);
            bounds.y = std::min(bounds.y, r.y);
            bounds.cx = x1 - bounds.x;
            bounds.cy = y1 - bounds.y;
        }
        std::vector<Rect> gaps { bounds };
        for (Rect const& r : rects)
            subtract(gaps, r);
        return gaps.empty() ? bounds : Rect {};
    }

}

// Copies a rectangle in X window coordinates from the backing store to the window. The core
// flushes only what its paints changed (a bar that draws the same text again sends nothing),
// so nothing is compared here and no second copy of the pixels is kept.
Rect Backend::put_pixels(TopWindow& window, int x, int y, int cx, int cy)
{
    if (m_lost || !window.image || !window.mapped)
        return {};
    int right = std::min(x + cx, window.image->width);
    int const bottom = std::min(y + cy, window.image->height);
    x = std::max(0, x);
    y = std::max(0, y);
    if (right <= x || bottom <= y)
        return {};
    // Xlib copies part of a row through its request buffer, and a part larger than that
    // through a scratch buffer it keeps for the connection's life; whole rows go from the
    // pixels themselves.
    if ((right - x) * (bottom - y) * 4 > partial_rows_bytes) {
        x = 0;
        right = window.image->width;
    }
    XPutImage(m_display, window.xid, m_gc, window.image, x, y, x, y, static_cast<unsigned>(right - x),
        static_cast<unsigned>(bottom - y));
    m_painted = true;
    return { x, y, right - x, bottom - y };
}

// A new or resized window's store is white where the core has not drawn: sending it would
// flash the window white before its paint, which sends the same pixels again.
void Backend::handle_expose(TopWindow& window, XExposeEvent const& event)
{
    if (event.serial < window.whole_sent_at)
        return; // the whole window went after the server made this expose
    if (!window.awaiting_paint) {
        put_pixels(window, event.x, event.y, event.width, event.height);
        return;
    }
    window.held_exposes.push_back({ event.x, event.y, event.width, event.height });
    if (window.held_exposes.size() > 16) {
        window.held_exposes = { { 0, 0, window.image->width, window.image->height } };
    }
}

void Backend::send_held_exposes(TopWindow& window)
{
    for (Rect const& r : window.held_exposes)
        put_pixels(window, r.x, r.y, r.cx, r.cy);
    window.held_exposes.clear();
    window.awaiting_paint = false;
}

// The core has painted what it had to before the loop waits: what it left unpainted of the
// exposes goes now. Once every window is settled, a wait after no new request has nothing
// to send: the idle bar's waits cost 900 instructions a minute instead of 7,920.
void Backend::before_wait()
{
    if (!m_unsettled && NextRequest(m_display) == m_sent_request)
        return;
    m_unsettled = false;
    for (auto& [handle, window] : m_windows)
        if (window.awaiting_paint)
            send_held_exposes(window);
    send_requests();
    if (!m_painted || m_lost || !m_initialized_late)
        m_unsettled = true; // the position checks and the late set-up wait for the first paint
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
    int const width = cairo_image_surface_get_width(window->surface);
    int const height = cairo_image_surface_get_height(window->surface);
    if (!window->awaiting_paint) {
        for (Rect const& rect : damage)
            put_pixels(*window, rect.x, height - rect.y - rect.cy, rect.cx, rect.cy);
        send_requests();
        return;
    }
    // The first paint of a new or resized window: the exposes it answers are not sent again.
    // Its pieces (the frame's edges, then the text) go as one picture where they make one:
    // sent one by one, the server may show the window between them, edges without text.
    std::vector<Rect> pieces;
    for (Rect const& rect : damage)
        pieces.push_back({ rect.x, height - rect.y - rect.cy, rect.cx, rect.cy });
    if (Rect const whole = covered_rectangle(pieces); whole.cx > 0)
        pieces = { whole };
    std::vector<Rect> unsent { { 0, 0, width, height } };
    unsigned long const first = NextRequest(m_display);
    for (Rect const& piece : pieces) {
        Rect const sent = put_pixels(*window, piece.x, piece.y, piece.cx, piece.cy);
        if (sent.cx == 0)
            continue;
        subtract(unsent, sent);
        subtract(window->held_exposes, sent);
    }
    if (unsent.empty())
        window->whole_sent_at = first;
    send_held_exposes(*window);
    send_requests();
}

}
