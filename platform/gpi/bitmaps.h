// Loaded bitmaps: image surfaces made from the executable's pictures, behind HBITMAP handles.
#pragma once

#include "pm/win.h"

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace gpi {

struct Bitmap {
    cairo_surface_t* image { nullptr }; // ARGB32, top row first; see-through pixels are 0
    int cx { 0 };
    int cy { 0 };
};

// A picture's pixels, premultiplied ARGB, top row first; see-through pixels are 0.
std::vector<std::uint32_t> picture_pixels(PICTURE const& picture);
// An ARGB32 image of cx by cy from pixels of source_cx by source_cy, scaled to the nearest
// pixel (growing, by the pixel under each new pixel's centre); nullptr when it can't be made.
cairo_surface_t* surface_from(std::vector<std::uint32_t> const& pixels, int source_cx, int source_cy, int cx, int cy);
// Writes a picture scaled to cx by cy, centred on a see-through canvas of canvas_cx by
// canvas_cy, as a PNG file; false when it can't be written.
bool write_picture_png(PICTURE const& picture, int cx, int cy, int canvas_cx, int canvas_cy, char const* path);

// The bitmap behind a handle, or nullptr.
Bitmap const* bitmap_from_handle(HBITMAP hbm);
// The screen's resolution changed by this ratio: each bitmap loaded from a resource is made
// anew from the resource's pixels at its size times the ratio, under the same handle.
void rescale_resource_bitmaps(double ratio);

}
