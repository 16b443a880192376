// Loaded bitmaps: image surfaces made from the executable's pictures, behind HBITMAP handles.
#pragma once

#include "pm/types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gpi {

struct Bitmap {
    cairo_surface_t* image { nullptr }; // ARGB32, top row first; see-through pixels are 0
    int cx { 0 };
    int cy { 0 };
};

// The bitmap behind a handle, or nullptr.
Bitmap const* bitmap_from_handle(HBITMAP hbm);

}
