// The slider's geometry.
#include "controls/slider_metrics.h"

#include <algorithm>
#include <cstdlib>

namespace controls {

// Turns a slider's size and metrics into rectangles, and maps between increments and arm
// positions. slider_layout runs first; the position functions read the layout it returns and keep
// no state. Positions are pixel offsets from the shaft's left end, with y growing upward. The arm
// and centre functions add the shaft's left edge back. Text selection is separate and works on
// plain edges and widths.
SliderLayout slider_layout(
    LONG cx, LONG cy, LONG text_height, LONG max_tick, bool buttons_left, ControlMetrics const& m)
{
    SliderLayout layout {};
    layout.arm_width = m.arm_width;
    layout.arm_height = m.arm_height;
    LONG band = m.arm_height + m.slider_gap + std::max<LONG>(max_tick, 0) + m.slider_gap + text_height;
    // A band taller than the window starts at 0, so the excess runs off the top and the arm stays
    // in view.
    layout.arm_bottom = std::max<LONG>((cy - band) / 2, 0);
    layout.tick_bottom = layout.arm_bottom + m.arm_height + m.slider_gap;
    layout.text_bottom = layout.tick_bottom + std::max<LONG>(max_tick, 0) + m.slider_gap;

    LONG shaft_left = m.slider_margin;
    if (buttons_left) {
        LONG bottom = layout.arm_bottom + (m.arm_height - m.slider_button) / 2;
        layout.decrement = { m.slider_margin, bottom, m.slider_margin + m.slider_button, bottom + m.slider_button };
        layout.increment
            = { layout.decrement.xRight, bottom, layout.decrement.xRight + m.slider_button, bottom + m.slider_button };
        shaft_left = layout.increment.xRight + m.slider_gap;
    }
    LONG shaft_bottom = layout.arm_bottom + (m.arm_height - m.shaft) / 2;
    // The shaft is at least as long as the arm, even past the window's edge, so range is never
    // negative and the clamp in slider_arm_rect stays valid.
    LONG shaft_right = std::max(shaft_left + m.arm_width, cx - m.slider_margin);
    layout.shaft = { shaft_left, shaft_bottom, shaft_right, shaft_bottom + m.shaft };
    layout.range = shaft_right - shaft_left - m.arm_width;
    return layout;
}

LONG slider_increment_position(SliderLayout const& layout, USHORT increments, USHORT spacing, USHORT i)
{
    if (increments < 2 || i == 0)
        return 0;
    // An index past the end counts as the last increment.
    i = std::min<USHORT>(i, static_cast<USHORT>(increments - 1));
    if (spacing)
        return std::min<LONG>(LONG { i } * spacing, layout.range);
    // Adding half the divisor rounds to the nearest pixel: range 100 with 4 increments gives 0,
    // 33, 67, 100.
    return (LONG { i } * layout.range + (increments - 1) / 2) / (increments - 1);
}

USHORT slider_nearest_increment(SliderLayout const& layout, USHORT increments, USHORT spacing, LONG position)
{
    USHORT best = 0;
    LONG best_distance = -1;
    // Zero increments still runs once and yields 0.
    for (USHORT i = 0; i < std::max<USHORT>(increments, 1); ++i) {
        LONG distance = std::abs(slider_increment_position(layout, increments, spacing, i) - position);
        // On a tie the lower increment wins, as when wide spacing pins several to the range's end.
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
    return { left, layout.arm_bottom, left + layout.arm_width, layout.arm_bottom + layout.arm_height };
}

LONG slider_centre_x(SliderLayout const& layout, LONG position)
{
    return slider_arm_rect(layout, position).xLeft + layout.arm_width / 2;
}

std::vector<bool> slider_texts_shown(std::vector<LONG> const& lefts, std::vector<LONG> const& widths, LONG space)
{
    std::vector<bool> shown(lefts.size(), false);
    auto left = [&](size_t i) { return lefts[i]; };
    auto right = [&](size_t i) { return lefts[i] + widths[i]; };
    long last = -1; // the last text shown so far
    for (size_t i = 0; i < lefts.size() && i < widths.size(); ++i) {
        if (widths[i] <= 0)
            continue;
        // Compared with the last text shown, not the previous one, so a skipped text blocks
        // nothing.
        if (last >= 0 && left(i) < right(static_cast<size_t>(last)) + space)
            continue;
        shown[i] = true;
        last = static_cast<long>(i);
    }
    // The end of the scale is named: its text replaces the ones it would crowd.
    long end = -1;
    for (size_t i = 0; i < widths.size() && i < lefts.size(); ++i)
        if (widths[i] > 0)
            end = static_cast<long>(i);
    if (end < 0 || shown[static_cast<size_t>(end)])
        return shown;
    shown[static_cast<size_t>(end)] = true;
    // With lefts 0, 30, 50, widths 20 and space 5, the first pass shows 0 and 1; the end text then
    // removes 1 and keeps 0.
    for (long i = end - 1; i >= 0; --i) {
        if (!shown[static_cast<size_t>(i)])
            continue;
        // Shown texts already keep their distance, so those further left are clear too.
        if (right(static_cast<size_t>(i)) + space <= left(static_cast<size_t>(end)))
            break;
        shown[static_cast<size_t>(i)] = false;
    }
    return shown;
}

}
