// The sizes of the controls' own marks, arrows and handles at a display scale, as pure
// numbers: at 1 (96 dpi) the sizes the look is drawn for, and larger in step with the text
// at 1.5 (144 dpi) and 2 (192 dpi). Lengths round to the nearest pixel; strokes take whole
// pixels, so that lines stay crisp between whole scales.
#pragma once

#include "pm/types.h"

namespace controls {

struct ControlMetrics {
    LONG stroke; // a drawn line or stroke: a tick mark, the check, a grip
    LONG mark; // a check box's square and a radio button's disc
    LONG radio_inner; // the radio button's white disc inside its rim
    LONG radio_dot; // the radio button's check
    LONG label_gap; // between the mark and its label
    LONG spin_arrow; // the spin button's column of arrows
    LONG scroll_strip; // a list box's scroll strip, and its arrows' height
    LONG arrow_half; // half the height of a slider button's triangle
    LONG arm_width; // the slider's arm
    LONG arm_height;
    LONG shaft; // the slider's groove
    LONG slider_button; // each of its arrow buttons is a square
    LONG slider_margin; // between the slider's edge and what it holds
    LONG slider_gap; // between its buttons and the shaft, the arm and the ticks, the ticks and the texts
    LONG label_space; // the least room between two scale texts
    LONG frame_row; // the frame's title bar row, and the side of its buttons
};

ControlMetrics control_metrics(double scale);
// The same at the display's scale.
ControlMetrics control_metrics();

// A rectangle of the 96-dpi look, relative to an origin, at a scale: each edge rounds on its
// own, so that rectangles which touch still touch.
RECTL scaled_rect(RECTL const& r, double scale);

}
