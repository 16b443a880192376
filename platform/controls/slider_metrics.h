// The slider's geometry as pure functions of its size, font and scale: where the arrow
// buttons, the shaft, the arm, the ticks and the scale texts stand. Painting and hit
// testing both read it; no drawing here.
#pragma once

#include "pm/types.h"

namespace controls {

inline constexpr LONG slider_arm_width = 11;
inline constexpr LONG slider_arm_height = 20;
inline constexpr LONG slider_shaft_thickness = 6;
inline constexpr LONG slider_button_size = 20; // each arrow button is a square
inline constexpr LONG slider_margin = 2; // between the window's edge and what it holds
inline constexpr LONG slider_gap = 4; // between the buttons and the shaft, the arm and the ticks

struct SliderLayout {
    RECTL decrement; // the arrow button that moves toward home (left); empty without buttons
    RECTL increment; // the one that moves away from home
    RECTL shaft; // the groove the arm runs in
    LONG arm_bottom; // the arm is as high as slider_arm_height from here
    LONG tick_bottom; // ticks rise from here
    LONG text_bottom; // the scale texts stand on this line
    LONG range; // arm positions run from 0 to range pixels from home
};

// A horizontal slider of cx x cy pixels. The arm, the tallest tick and a line of text are
// centred as one band in the window's height; the arrow buttons sit at the left end.
SliderLayout slider_layout(LONG cx, LONG cy, LONG text_height, LONG max_tick, bool buttons_left);

// The arm position of increment i (0 = home): evenly spread over the range when spacing is 0,
// else spacing pixels apart, never past the range.
LONG slider_increment_position(SliderLayout const& layout, USHORT increments, USHORT spacing, USHORT i);
// The increment whose position is nearest to the arm position.
USHORT slider_nearest_increment(SliderLayout const& layout, USHORT increments, USHORT spacing, LONG position);
// The arm's rectangle at a position.
RECTL slider_arm_rect(SliderLayout const& layout, LONG position);
// The x of the arm's centre line at a position: where its tick stands.
LONG slider_centre_x(SliderLayout const& layout, LONG position);

}
