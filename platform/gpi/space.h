// How the window system makes presentation spaces: a window's place on its top-level
// surface, its clip and its font. Everything else goes through the public Gpi calls.
#pragma once

#include "gpi/changes.h"
#include "pm/types.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace gpi {

struct Target {
    cairo_surface_t* surface { nullptr }; // the top-level window's image surface
    int surface_cy { 0 }; // its height, for turning PM y into surface rows
    POINTL origin {}; // the window's lower-left corner in top-level PM coordinates
    SIZEL size {}; // the window's size
    std::vector<RECTL> clip; // visible parts, window coordinates; empty: nothing visible
    std::string font; // the PP_FONTNAMESIZE in force, e.g. "9.WarpSans Bold"
};

// What a window's last paint drew, kept by the window system for the window's next paint.
struct PaintMemo;
std::shared_ptr<PaintMemo> new_paint_memo();

// A new space drawing into the target; the window system destroys it at WinEndPaint/WinReleasePS.
// With a memo, a paint that draws what the last one drew over the pixels it left draws nothing
// (see gpi/replay.h).
HPS create_space(Target target, PaintMemo* memo = nullptr);
bool destroy_space(HPS hps);

// Ends the space's drawing (what it held back is drawn) and says what it changed: window
// rectangles that bound every pixel written, none when nothing was.
Changes space_changes(HPS hps);
bool is_space(HPS hps);
// The space's clip (window coordinates), empty for an unknown handle.
std::vector<RECTL> const& space_clip(HPS hps);

// The display's resolution, for turning points into pixels (96 unless the backend says otherwise).
void set_dpi(double dpi);
double dpi();

// The pixels of a loaded bitmap, as premultiplied ARGB rows (top row first); false if unknown.
bool bitmap_pixels(HBITMAP hbm, int& cx, int& cy, std::vector<std::uint32_t>& pixels);

}
