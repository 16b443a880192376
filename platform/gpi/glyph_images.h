// Glyphs drawn from coverage the font table keeps: FreeType renders each glyph once, as cairo
// would, and a run is composited through one mask of the glyphs added up, as cairo composites
// glyphs that overlap. cairo's own glyph drawing into an image surface starts a process-wide
// glyph cache whose table alone takes a quarter megabyte.
#pragma once

#include <cairo.h>
#include <cstddef>

namespace gpi {

struct Font;

// Draws the glyphs (device coordinates, whole pixels) in cr's source and clip; false, having
// drawn nothing, where cairo must draw them (see Font::load_flags).
bool show_glyph_images(cairo_t* cr, Font const& font, cairo_glyph_t const* glyphs, std::size_t count);

}
