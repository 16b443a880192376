// Pictures written out as PNG files, for the icon a desktop shows in its menus.
#include "gpi/bitmaps.h"

#include <cairo.h>

namespace gpi {

bool write_picture_png(PICTURE const& picture, int cx, int cy, int canvas_cx, int canvas_cy, char const* path)
{
    if (picture.cx == 0 || picture.cy == 0 || cx <= 0 || cy <= 0 || canvas_cx < cx || canvas_cy < cy)
        return false;
    cairo_surface_t* image = surface_from(picture_pixels(picture), picture.cx, picture.cy, cx, cy);
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas_cx, canvas_cy);
    bool written = false;
    if (image && cairo_surface_status(canvas) == CAIRO_STATUS_SUCCESS) {
        // Whole-pixel offsets: the picture's pixels are copied, never blended.
        cairo_t* cr = cairo_create(canvas);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, image, (canvas_cx - cx) / 2, (canvas_cy - cy) / 2);
        cairo_paint(cr);
        cairo_destroy(cr);
        written = cairo_surface_write_to_png(canvas, path) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(canvas);
    if (image)
        cairo_surface_destroy(image);
    return written;
}

}
