// Direct pixel access: the pieces of a window rectangle on its surface, opaque fills.
#include "gpi/pixels.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cstring>

namespace gpi {

// Gives drawing code a way to write a space's pixels without cairo, and fills rectangles with an
// opaque colour that way. A fill first takes the flushed surface from pixel_surface, then has
// visible_pieces turn the window rectangle into surface pieces, writes each piece, and ends with
// mark_written. That order matters, since cairo may hold drawing or cached copies of the same
// pixels. Surfaces other than 32-bit image surfaces are refused, which leaves the caller to draw
// through cairo.
bool pixel_surface(Space& space, PixelSurface& out)
{
    // Comes before the flush because it may draw calls the replay held back, and those must land
    // beneath the new pixels. It also counts as a write to the surface, even when false is
    // returned below.
    touch_pixels(space);
    cairo_surface_t* surface = space.target.surface;
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    cairo_surface_flush(surface);
    out.surface = surface;
    out.data = cairo_image_surface_get_data(surface);
    out.stride = cairo_image_surface_get_stride(surface);
    out.format = format;
    return out.data != nullptr;
}

static RECTL intersect(RECTL const& a, RECTL const& b)
{
    // Rectangles that do not meet give an inverted result, which to_surface turns into an empty
    // piece.
    return { std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
        std::min(a.yTop, b.yTop) };
}

// Window rectangle -> surface pixels, cut to the surface.
static PixelRect to_surface(Target const& target, RECTL const& r)
{
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
        return {};
    int const width = target.surface ? cairo_image_surface_get_width(target.surface) : 0;
    int const height = target.surface ? cairo_image_surface_get_height(target.surface) : 0;
    int left = std::max(0, target.origin.x + r.xLeft);
    int right = std::min(width, target.origin.x + r.xRight);
    // PM y grows upwards and rows count downwards, so yTop gives the first row. With surface_cy
    // 100, origin.y 10 and a rectangle from y 0 to 20, top is 70 and bottom 90: rows 70 to 89.
    int top = std::max(0, target.surface_cy - target.origin.y - r.yTop);
    int bottom = std::min(height, target.surface_cy - target.origin.y - r.yBottom);
    if (right <= left || bottom <= top)
        return {};
    return { left, top, right - left, bottom - top };
}

PixelRect device_rect(Target const& target, RECTL const& rect)
{
    // The clip is not applied, so the result can include pixels the space may not change.
    return to_surface(target, intersect(rect, { 0, 0, target.size.cx, target.size.cy }));
}

void visible_pieces(Target const& target, RECTL const& rect, std::vector<PixelRect>& out)
{
    out.clear();
    RECTL const inside = intersect(rect, { 0, 0, target.size.cx, target.size.cy });
    for (RECTL const& part : target.clip) {
        PixelRect piece = to_surface(target, intersect(inside, part));
        if (!piece.empty())
            out.push_back(piece);
    }
}

void mark_written(PixelSurface const& surface, std::vector<PixelRect> const& pieces)
{
    for (PixelRect const& p : pieces)
        cairo_surface_mark_dirty_rectangle(surface.surface, p.x, p.y, p.cx, p.cy);
}

// The pixel cairo stores for an opaque colour in a format, found by letting cairo fill one
// pixel; the last few are kept.
static std::uint32_t opaque_pixel(int format, std::uint32_t rgb)
{
    struct Known {
        int format { -1 };
        std::uint32_t rgb { 0 };
        std::uint32_t pixel { 0 };
    };
    // Slots are replaced in turn, whether or not they were used lately. The initial format -1
    // matches neither format pixel_surface accepts.
    static std::array<Known, 8> s_known;
    static std::size_t s_next = 0;
    for (Known const& k : s_known) {
        if (k.format == format && k.rgb == rgb)
            return k.pixel;
    }
    cairo_surface_t* one = cairo_image_surface_create(static_cast<cairo_format_t>(format), 1, 1);
    cairo_t* cr = cairo_create(one);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    Rgb c = to_cairo(rgb);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(one);
    std::uint32_t pixel = *reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(one));
    cairo_surface_destroy(one);
    s_known[s_next] = { format, rgb, pixel };
    s_next = (s_next + 1) % s_known.size();
    return pixel;
}

bool fill_opaque(Space& space, RECTL const& rect, std::uint32_t rgb)
{
    PixelSurface surface;
    if (!pixel_surface(space, surface))
        return false;
    static std::vector<PixelRect> s_pieces;
    visible_pieces(space.target, rect, s_pieces);
    // Nothing visible still counts as done; false would send the caller to cairo for no effect.
    if (s_pieces.empty())
        return true;
    std::uint32_t const pixel = opaque_pixel(surface.format, rgb);
    // One row by hand, the others copied from it: memcpy is faster than any loop here.
    for (PixelRect const& p : s_pieces) {
        std::uint32_t* first = surface.row(p.y, p.x);
        std::fill_n(first, p.cx, pixel);
        for (int y = p.y + 1; y < p.y + p.cy; ++y)
            std::memcpy(surface.row(y, p.x), first, static_cast<std::size_t>(p.cx) * 4);
    }
    mark_written(surface, s_pieces);
    return true;
}

}
