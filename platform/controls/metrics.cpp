// The controls' sizes at a display scale.
#include "controls/metrics.h"

#include "pm/frame_metrics.h"
#include "pm/sysvalue.h"

#include <cmath>

namespace controls {

ControlMetrics control_metrics(double scale)
{
    auto px = [scale](LONG pixels) { return pm::scaled(pixels, scale); };
    ControlMetrics m {};
    m.stroke = pm::stroke_width(scale);
    m.mark = px(13);
    m.radio_inner = px(11);
    m.radio_dot = px(5);
    m.label_gap = px(5);
    m.spin_arrow = px(13);
    m.scroll_strip = px(15);
    m.arrow_half = px(4);
    m.arm_width = px(11);
    m.arm_height = px(20);
    m.shaft = px(6);
    m.slider_button = px(20);
    m.slider_margin = px(2);
    m.slider_gap = px(4);
    m.label_space = px(3);
    // Taken from the frame's own metrics instead of a pixel count here, so a change to the row's
    // size is made there.
    m.frame_row = pm::frame_metrics::row_for(scale);
    return m;
}

ControlMetrics control_metrics() { return control_metrics(pm::display_scale()); }

RECTL scaled_rect(RECTL const& r, double scale)
{
    // Adding a half and flooring rounds halves upward on both sides of zero, where a bare cast
    // would cut toward zero: at 1.5, 5 gives 8 and -5 gives -7.
    auto edge = [scale](LONG v) { return static_cast<LONG>(std::floor(v * scale + 0.5)); };
    // Equal widths can come out a pixel apart: at 1.5, edges 0, 1, 2 become 0, 2, 3.
    return { edge(r.xLeft), edge(r.yBottom), edge(r.xRight), edge(r.yTop) };
}

}
