// Direct access to a space's surface pixels, for the few operations whose result is known
// exactly without cairo: opaque fills and lines replayed from the line memo.
#pragma once

#include "gpi/space_state.h"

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

// The space's surface, when it is an image surface of 32-bit pixels.
bool pixel_surface(Space& space, PixelSurface& out);

// The surface pixels of a window rectangle, cut to the window and the surface.
PixelRect device_rect(Target const& target, RECTL const& rect);

// The surface pixels of a window rectangle that the space may change: cut to the window, to
// each visible part and to the surface. The pieces do not overlap.
void visible_pieces(Target const& target, RECTL const& rect, std::vector<PixelRect>& out);

// After pixels were written directly: cairo must drop what it knows of them.
void mark_written(PixelSurface const& surface, std::vector<PixelRect> const& pieces);

// Fills the window rectangle with an opaque colour, as cairo would; false when the surface
// cannot be written directly (the caller then draws through cairo).
bool fill_opaque(Space& space, RECTL const& rect, std::uint32_t rgb);

}
