// The controls' sizes against the display's resolution: at 96 dpi the sizes the look is drawn
// for, and in step with the text at 144 and 192; the slider laid out with them, and its scale
// texts kept apart.
#include "controls/metrics.h"
#include "controls/slider_metrics.h"
#include "pm/frame_metrics.h"
#include "pm/sysvalue.h"
#include "pm/win.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(ControlMetrics, FollowTheDpi)
{
    struct Case {
        double dpi;
        controls::ControlMetrics want;
        LONG dialog_border;
        LONG thin_border;
    };
    // stroke mark inner dot gap spin strip arrow armw armh shaft button margin gap space row
    // clang-format off
    Case const cases[] = {
        { 96,  { 1, 13, 11,  5,  5, 13, 15, 4, 11, 20,  6, 20, 2, 4, 3, 25 }, 3, 1 },
        { 144, { 1, 20, 17,  8,  8, 20, 23, 6, 17, 30,  9, 30, 3, 6, 5, 38 }, 5, 1 },
        { 192, { 2, 26, 22, 10, 10, 26, 30, 8, 22, 40, 12, 40, 4, 8, 6, 50 }, 6, 1 },
        { 72,  { 1, 13, 11,  5,  5, 13, 15, 4, 11, 20,  6, 20, 2, 4, 3, 25 }, 3, 1 }, // never below the 96-dpi look
    };
    // clang-format on
    for (auto const& c : cases) {
        double const scale = pm::scale_for_dpi(c.dpi);
        auto const got = controls::control_metrics(scale);
        auto const& w = c.want;
        LONG const got_values[] = { got.stroke, got.mark, got.radio_inner, got.radio_dot, got.label_gap, got.spin_arrow,
            got.scroll_strip, got.arrow_half, got.arm_width, got.arm_height, got.shaft, got.slider_button,
            got.slider_margin, got.slider_gap, got.label_space, got.frame_row };
        LONG const want_values[] = { w.stroke, w.mark, w.radio_inner, w.radio_dot, w.label_gap, w.spin_arrow,
            w.scroll_strip, w.arrow_half, w.arm_width, w.arm_height, w.shaft, w.slider_button, w.slider_margin,
            w.slider_gap, w.label_space, w.frame_row };
        for (std::size_t i = 0; i < std::size(got_values); ++i)
            EXPECT_EQ(got_values[i], want_values[i]) << c.dpi << " dpi, value " << i;
        EXPECT_EQ(pm::frame_metrics::border_for(FCF_DLGBORDER, scale), c.dialog_border) << c.dpi;
        EXPECT_EQ(pm::frame_metrics::border_for(FCF_BORDER, scale), c.thin_border) << c.dpi;
    }
}

// Rectangles that touch at 96 dpi still touch when each edge is scaled.
TEST(ControlMetrics, ScaledRectanglesKeepTheirNeighbours)
{
    for (double scale : { 1.0, 1.5, 2.0 }) {
        RECTL a = controls::scaled_rect({ 3, 5, 4, 7 }, scale);
        RECTL b = controls::scaled_rect({ 4, 4, 5, 6 }, scale);
        EXPECT_EQ(a.xRight, b.xLeft) << scale;
        EXPECT_GT(a.xRight, a.xLeft) << scale;
    }
    RECTL r = controls::scaled_rect({ 3, 5, 4, 7 }, 1.5);
    EXPECT_EQ(r.xLeft, 5); // 4.5 rounds up
    EXPECT_EQ(r.xRight, 6);
    EXPECT_EQ(r.yBottom, 8);
    EXPECT_EQ(r.yTop, 11);
}

// The settings slider at 192 dpi: twice the window, twice the parts.
TEST(ControlMetrics, SliderAtTwiceTheScale)
{
    auto layout = controls::slider_layout(520, 160, 30, 20, true, controls::control_metrics(2.0));
    EXPECT_EQ(layout.arm_bottom, 27); // a band of 40 + 8 + 20 + 8 + 30 = 106, centred
    EXPECT_EQ(layout.tick_bottom, 75);
    EXPECT_EQ(layout.text_bottom, 103);
    RECTL arm = controls::slider_arm_rect(layout, 0);
    EXPECT_EQ(arm.xLeft, 92); // after two 40-pixel buttons and the gap
    EXPECT_EQ(arm.xRight - arm.xLeft, 22);
    EXPECT_EQ(arm.yTop - arm.yBottom, 40);
    EXPECT_EQ(layout.range, 516 - 92 - 22);
}

TEST(SliderTexts, NoTwoTouch)
{
    struct Case {
        char const* name;
        std::vector<LONG> lefts, widths;
        LONG space;
        std::vector<bool> want;
    };
    Case const cases[] = {
        { "room for all", { 0, 20, 40 }, { 10, 10, 10 }, 3, { true, true, true } },
        { "exactly the space apart", { 0, 13 }, { 10, 10 }, 3, { true, true } },
        { "one crowds the one before: left out", { 0, 12, 30 }, { 10, 10, 10 }, 3, { true, false, true } },
        { "the last one stays, its neighbour goes", { 0, 20, 28 }, { 10, 10, 14 }, 3, { true, false, true } },
        { "every other one at a tight pitch", { 0, 8, 16, 24, 32 }, { 7, 7, 7, 7, 7 }, 3,
            { true, false, true, false, true } },
        { "empty texts take no room", { 0, 5, 12 }, { 10, 0, 10 }, 2, { true, false, true } },
        { "one text", { 4 }, { 10 }, 3, { true } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(controls::slider_texts_shown(c.lefts, c.widths, c.space), c.want) << c.name;
}

}
