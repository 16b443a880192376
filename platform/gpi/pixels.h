// Direct access to surface pixels, for the operations whose result is known exactly without
// cairo: opaque fills and glyph coverage composited in an opaque colour. Only the painter
// (gpi/painter.h) writes through these.
#pragma once

#include "gpi/space.h"

#include <cstdint>
#include <vector>

namespace gpi {

// Surface pixels: columns x .. x + cx - 1, rows y .. y + cy - 1 counted from the top.
struct PixelRect {
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    bool empty() const { return cx <= 0 || cy <= 0; }
    long area() const { return empty() ? 0 : static_cast<long>(cx) * cy; }
    bool operator==(PixelRect const&) const = default;
};

PixelRect intersect(PixelRect const& a, PixelRect const& b);

// A surface of 32-bit pixels (ARGB32 or RGB24), flushed and ready to be read or written.
struct PixelSurface {
    cairo_surface_t* surface { nullptr };
    unsigned char* data { nullptr };
    int stride { 0 };
    int format { 0 }; // cairo_format_t
    std::uint32_t* row(int y, int x) const
    {
        return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + x;
    }
};

// The surface's pixels, when it is an image surface of 32-bit pixels.
bool pixel_surface(cairo_surface_t* surface, PixelSurface& out);

// The surface pixels of a window rectangle that a space over the target may change: cut to
// the window, to each visible part and to the surface. The pieces do not overlap.
void visible_pieces(Target const& target, RECTL const& rect, std::vector<PixelRect>& out);

// After pixels were written directly: cairo must drop what it knows of them.
void mark_written(PixelSurface const& surface, PixelRect const& piece);

// The pixel cairo stores for an opaque colour in the surface's format.
std::uint32_t opaque_pixel(int format, std::uint32_t rgb);

void fill_pixels(PixelSurface const& surface, PixelRect const& piece, std::uint32_t pixel);

// Coverage, one byte a pixel, over a rectangle of surface pixels: an 8-bit mask as cairo
// takes one.
struct Coverage {
    PixelRect rect;
    int stride { 0 }; // bytes from one row to the next, a multiple of 4
    std::vector<unsigned char> values; // rect.cy rows, top first
};

// Composites the opaque colour through the coverage inside the piece, to the bit as cairo
// composites a solid source through an 8-bit mask with its OVER operator.
void blend_coverage(PixelSurface const& surface, Coverage const& coverage, PixelRect const& piece, std::uint32_t rgb);

}
