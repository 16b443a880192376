// The slider's geometry as pure functions of its size, font and scale: where the arrow
// buttons, the shaft, the arm, the ticks and the scale texts stand. Painting and hit
// testing both read it; no drawing here.
#pragma once

#include "controls/metrics.h"
#include "pm/types.h"

#include <vector>

namespace controls {

struct SliderLayout {
    RECTL decrement; // the arrow button that moves toward home (left); empty without buttons
    RECTL increment; // the one that moves away from home
    RECTL shaft; // the groove the arm runs in
    LONG arm_width;
    LONG arm_height;
    LONG arm_bottom; // the arm stands on this line
    LONG tick_bottom; // ticks rise from here
    LONG text_bottom; // the scale texts stand on this line
    LONG range; // arm positions run from 0 to range pixels from home
};

// A horizontal slider of cx x cy pixels, its parts the sizes the metrics give. The arm, the
// tallest tick (as long as it is drawn) and a line of text are centred as one band in the
// window's height; the arrow buttons sit at the left end.
SliderLayout slider_layout(
    LONG cx, LONG cy, LONG text_height, LONG max_tick, bool buttons_left, ControlMetrics const& m = control_metrics(1));

// The arm position of increment i (0 = home): evenly spread over the range when spacing is 0,
// else spacing pixels apart, never past the range.
LONG slider_increment_position(SliderLayout const& layout, USHORT increments, USHORT spacing, USHORT i);
// The increment whose position is nearest to the arm position.
USHORT slider_nearest_increment(SliderLayout const& layout, USHORT increments, USHORT spacing, LONG position);
// The arm's rectangle at a position.
RECTL slider_arm_rect(SliderLayout const& layout, LONG position);
// The x of the arm's centre line at a position: where its tick stands.
LONG slider_centre_x(SliderLayout const& layout, LONG position);

// Which scale texts are drawn, from where their left edges stand and their widths (0 for
// none), left to right, so that no two come nearer than space: one that would is left out,
// and the last text is always drawn, in place of the neighbours it would crowd.
std::vector<bool> slider_texts_shown(std::vector<LONG> const& lefts, std::vector<LONG> const& widths, LONG space);

}
