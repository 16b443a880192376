// The inside of a presentation space, shared by the files that implement the Gpi calls.
#pragma once

#include "gpi/colours.h"
#include "gpi/fonts.h"
#include "gpi/painter.h"
#include "gpi/replay.h"
#include "gpi/space.h"

#include <map>
#include <memory>
#include <optional>

namespace gpi {

struct Space {
    explicit Space(Target&& t)
        : target(std::move(t))
        , visible(target.surface && !target.clip.empty() && target.size.cx > 0 && target.size.cy > 0)
        , painter(target)
    {
    }
    Space(Space const&) = delete;
    Space& operator=(Space const&) = delete;
    // Every paint makes a space and ends it: the last one's memory serves the next (156
    // instructions a refresh fewer in the paint benchmark).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    Target const target;
    // Something of the window can be seen (a surface and a clip that is not empty): only then
    // do drawing calls draw.
    bool const visible;
    // Everything drawn goes through it; only for a visible space.
    Painter painter;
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

// Colour indexes as drawing calls take them; CLR_DEFAULT is black for text and lines and the
// background for backgrounds. Nothing for an index the table does not hold.
std::optional<std::uint32_t> foreground_rgb(LONG index);
std::optional<std::uint32_t> background_rgb(LONG index);

}
