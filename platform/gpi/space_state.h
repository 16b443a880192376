// The inside of a presentation space, shared by the files that implement the Gpi calls.
#pragma once

#include "gpi/colours.h"
#include "gpi/fonts.h"
#include "gpi/replay.h"
#include "gpi/space.h"

#include <map>
#include <memory>
#include <optional>

typedef struct _cairo cairo_t;

namespace gpi {

struct Space {
    Target target;
    // Something of the window can be seen (a surface and a clip that is not empty): only then
    // do drawing calls draw.
    bool visible { false };
    // Drawing context over the target, clipped to the window and its visible parts; borrowed
    // by context() for the first call that draws through cairo (a paint whose calls all write
    // pixels directly borrows none) and given back when the space is destroyed.
    cairo_t* cr { nullptr };
    std::shared_ptr<Font const> font; // the target's font, resolved on first use by a text call
    LONG colour { CLR_NEUTRAL };
    LONG back_colour { CLR_BACKGROUND };
    POINTL position { 0, 0 };
    std::map<LONG, HBITMAP> bitmap_ids; // local id -> bitmap, for pattern sets
    LONG pattern_set { LCID_DEFAULT };
    ReplayState replay;
};

// The space behind a handle, or nullptr.
Space* space_from_handle(HPS hps);

// The space's drawing context, borrowed on first use; only for a visible space.
cairo_t* context(Space& space);

// Colour indexes as drawing calls take them; CLR_DEFAULT is black for text and lines and the
// background for backgrounds. Nothing for an index the table does not hold.
std::optional<std::uint32_t> foreground_rgb(LONG index);
std::optional<std::uint32_t> background_rgb(LONG index);

// Saves the context's state for one drawing call and restores it on the way out. The user
// space is the window's PM coordinates: one unit per pixel, y up, origin at its lower left.
// Only for a visible space.
class DrawScope {
public:
    explicit DrawScope(Space& space);
    ~DrawScope();
    DrawScope(DrawScope const&) = delete;
    DrawScope& operator=(DrawScope const&) = delete;

    cairo_t* cr() const { return m_cr; }
    void set_colour(std::uint32_t rgb);
    // Fills the pixels xLeft..xRight-1, yBottom..yTop-1 with the current source.
    void fill(RECTL const& rect);
    // Device coordinates of a window point, for drawing in an unflipped space (text).
    void to_device(double x, double y, double& dx, double& dy) const;

private:
    cairo_t* m_cr;
};

}
