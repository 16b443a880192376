// The slider's geometry.
#include "controls/slider_metrics.h"

#include <algorithm>
#include <cstdlib>

namespace controls {

// Lays the slider out bottom to top, then converts between increment numbers and arm positions in
// pixels. slider_layout fills the struct that the other functions read, so it runs first. The
// reverse conversion tries the forward one for each increment, so both share the same rounding and
// limits.
SliderLayout slider_layout(LONG cx, LONG cy, LONG text_height, LONG max_tick, bool buttons_left)
{
    SliderLayout layout {};
    LONG band = slider_arm_height + slider_gap + std::max<LONG>(max_tick, 0) + slider_gap + text_height;
    // In a window lower than the band this stays 0, so the top of the text is cut off, not the
    // arm.
    layout.arm_bottom = std::max<LONG>((cy - band) / 2, 0);
    layout.tick_bottom = layout.arm_bottom + slider_arm_height + slider_gap;
    layout.text_bottom = layout.tick_bottom + std::max<LONG>(max_tick, 0) + slider_gap;

    LONG shaft_left = slider_margin;
    if (buttons_left) {
        LONG bottom = layout.arm_bottom + (slider_arm_height - slider_button_size) / 2;
        layout.decrement = { slider_margin, bottom, slider_margin + slider_button_size, bottom + slider_button_size };
        layout.increment = { layout.decrement.xRight, bottom, layout.decrement.xRight + slider_button_size,
            bottom + slider_button_size };
        shaft_left = layout.increment.xRight + slider_gap;
    }
    LONG shaft_bottom = layout.arm_bottom + (slider_arm_height - slider_shaft_thickness) / 2;
    // At least one arm width of shaft remains in a narrow window, so range never goes negative.
    LONG shaft_right = std::max(shaft_left + slider_arm_width, cx - slider_margin);
    layout.shaft = { shaft_left, shaft_bottom, shaft_right, shaft_bottom + slider_shaft_thickness };
    layout.range = shaft_right - shaft_left - slider_arm_width;
    return layout;
}

LONG slider_increment_position(SliderLayout const& layout, USHORT increments, USHORT spacing, USHORT i)
{
    if (increments < 2 || i == 0)
        return 0;
    i = std::min<USHORT>(i, static_cast<USHORT>(increments - 1));
    if (spacing)
        return std::min<LONG>(LONG { i } * spacing, layout.range);
    // Adding half the divisor rounds to the nearest pixel: with 5 increments over 101 pixels, i =
    // 3 gives (303 + 2) / 4 = 76.
    return (LONG { i } * layout.range + (increments - 1) / 2) / (increments - 1);
}

USHORT slider_nearest_increment(SliderLayout const& layout, USHORT increments, USHORT spacing, LONG position)
{
    USHORT best = 0;
    LONG best_distance = -1;
    for (USHORT i = 0; i < std::max<USHORT>(increments, 1); ++i) {
        LONG distance = std::abs(slider_increment_position(layout, increments, spacing, i) - position);
        // A tie keeps the lower increment, also where spacing piles several up at the range's end.
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

RECTL slider_arm_rect(SliderLayout const& layout, LONG position)
{
    LONG left = layout.shaft.xLeft + std::clamp<LONG>(position, 0, layout.range);
    return { left, layout.arm_bottom, left + slider_arm_width, layout.arm_bottom + slider_arm_height };
}

LONG slider_centre_x(SliderLayout const& layout, LONG position)
{
    return slider_arm_rect(layout, position).xLeft + slider_arm_width / 2;
}

}
