// Pictures written out as PNG files, for the icon a desktop shows in its menus.
#include "gpi/bitmaps.h"

#include <cairo.h>

namespace gpi {

bool write_picture_png(PICTURE const& picture, int cx, int cy, char const* path)
{
    if (picture.cx == 0 || picture.cy == 0 || cx <= 0 || cy <= 0)
        return false;
    cairo_surface_t* image = surface_from(picture_pixels(picture), picture.cx, picture.cy, cx, cy);
    if (!image)
        return false;
    bool written = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return written;
}

}
