// Glyphs drawn from coverage the font table keeps: FreeType renders each glyph once, as cairo
// would, and a run's coverage is added up into one mask, as cairo composites glyphs that
// overlap. cairo's own glyph drawing into an image surface starts a process-wide glyph cache
// whose table alone takes a quarter megabyte.
#pragma once

#include "gpi/pixels.h"

#include <cairo.h>
#include <cstddef>

namespace gpi {

struct Font;

// The run's coverage (glyphs in device coordinates, whole pixels) over the part of the area
// that its ink reaches; false where cairo must draw the glyphs (see Font::load_flags).
bool glyph_coverage(
    Font const& font, cairo_glyph_t const* glyphs, std::size_t count, PixelRect const& area, Coverage& out);

}
