// The one way into a space's pixels. Every write goes through its painter, which first tells
// whoever watches (the replay, which may hold calls back that must be drawn first), then
// writes and notes what it changed: the bounds of the written pixels, which the window system
// sends to the screen, and a count of the writes kept with the surface, so that a remembered
// paint is trusted only while nothing has written there since.
#pragma once

#include "gpi/changes.h"
#include "gpi/pixels.h"

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace gpi {

struct Font;

// Kept with each surface: a number told to no other surface (a new surface may take a freed
// one's address) and a count of the writes to its pixels.
struct SurfaceMark {
    std::uint64_t serial { 0 };
    std::uint64_t writes { 0 };
};

class DrawScope;

class Painter {
public:
    // Only for a target that can be drawn on (a surface and a clip that is not empty).
    explicit Painter(Target const& target);
    ~Painter();
    Painter(Painter const&) = delete;
    Painter& operator=(Painter const&) = delete;

    // Called before each write.
    std::function<void()> before_write;

    // Fills the window rectangle with an opaque colour.
    void fill(RECTL const& rect, std::uint32_t rgb);
    // Draws glyphs in an opaque colour, inside the window rectangle: place(glyphs) lays them
    // out (device coordinates, whole pixels) once the write is noted, so that what the watcher
    // draws first cannot disturb the layout.
    template <class Place> void glyphs(Font const& font, std::uint32_t rgb, RECTL const& clip, Place&& place)
    {
        note(&clip);
        std::vector<cairo_glyph_t>& placed = glyph_buffer();
        placed.clear();
        place(placed);
        show_glyphs(font, placed, rgb, clip);
    }

    // The surface's mark; nullptr when the surface cannot keep one.
    SurfaceMark const* mark() const { return m_mark; }
    // Window rectangles bounding every pixel written so far; none when nothing was.
    Changes const& changed() const { return m_changed; }

private:
    friend class DrawScope;
    // Before a write that may reach the window rectangle (nullptr: anywhere in the window).
    void note(RECTL const* bounds);
    cairo_t* context();
    static std::vector<cairo_glyph_t>& glyph_buffer();
    void show_glyphs(Font const& font, std::vector<cairo_glyph_t> const& glyphs, std::uint32_t rgb, RECTL const& clip);
    void blend(std::vector<PixelRect> const& pieces, Coverage const& coverage, std::uint32_t rgb);
    static void mask(DrawScope& scope, Coverage const& coverage, std::uint32_t rgb);

    Target const& m_target;
    cairo_t* m_cr { nullptr }; // borrowed on first use, for what is drawn through cairo
    SurfaceMark* m_mark { nullptr };
    PixelSurface m_pixels;
    bool m_direct { false }; // m_pixels can be written
    Changes m_changed;
};

// Drawing through cairo: the context with its state saved for one drawing call, restored on
// the way out. Its user space is the window's PM coordinates: one unit per pixel, y up,
// origin at its lower left. bounds: what the call may change (nullptr: anywhere in the window).
class DrawScope {
public:
    DrawScope(Painter& painter, RECTL const* bounds);
    ~DrawScope();
    DrawScope(DrawScope const&) = delete;
    DrawScope& operator=(DrawScope const&) = delete;

    cairo_t* cr() const { return m_cr; }
    void set_colour(std::uint32_t rgb);
    // Fills the pixels xLeft..xRight-1, yBottom..yTop-1 with the current source.
    void fill(RECTL const& rect);

private:
    cairo_t* m_cr;
};

}
