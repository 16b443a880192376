// Monitors narrowed by the struts of panels, as the X backend works out each work area: a
// panel narrows the monitor its inner edge falls in and no other.
#include "display/x11/struts.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

using display::Rect;
using display::Size;
using display::x11::narrow_monitors;
using display::x11::Strut;
using display::x11::strut_from;

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end along each edge.
Strut partial(std::array<long, 12> v) { return *strut_from(v.data(), 12, { 2048, 768 }); }

bool same(Rect const& a, Rect const& b) { return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy; }

// Writes a rectangle as position and size, such as "0,30 1024x738", for the failure messages.
std::string text(Rect const& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.cx) + "x" + std::to_string(r.cy);
}

// Struts are measured from the edges of the whole screen, not of a monitor. On the 2048x768 screen
// the right monitor is 600 high, so a 40 pixel panel at its bottom reserves 768 - 600 + 40 = 208,
// and its inner edge at 768 - 208 = 560 becomes the monitor's new height. A dock reserving 1064
// from the right has its inner edge at 984, in the left monitor, so the right one stays whole
// although the strut spans it.
TEST(Struts, NarrowTheMonitorTheirInnerEdgeFallsIn)
{
    Size const one_screen { 1024, 768 };
    Rect const one { 0, 0, 1024, 768 };
    long const bottom_40[4] = { 0, 0, 0, 40 };
    // Reserves the full height. Nothing would be left of the monitor, so the strut is expected to
    // be ignored.
    long const whole_height[4] = { 0, 0, 0, 768 };
    // Two monitors side by side, the right one shorter, their tops aligned (X coordinates).
    Size const two_screen { 2048, 768 };
    Rect const left { 0, 0, 1024, 768 }, right { 1024, 0, 1024, 600 };
    struct Case {
        char const* name;
        Size screen;
        std::vector<Rect> monitors;
        std::vector<Strut> struts;
        // Counts only with a single monitor and only where it overlaps that monitor; otherwise the
        // monitors are expected back unchanged.
        std::optional<Rect> manager_area;
        std::vector<Rect> want;
    } const cases[] = {
        { "a bottom panel, plain strut", one_screen, { one }, { *strut_from(bottom_40, 4, one_screen) }, {},
            { { 0, 0, 1024, 728 } } },
        { "a top panel along part of the edge", one_screen, { one },
            { partial({ 0, 0, 30, 0, 0, 0, 0, 0, 100, 400, 0, 0 }) }, {}, { { 0, 30, 1024, 738 } } },
        { "the manager's work area", one_screen, { one }, {}, Rect { 0, 0, 1024, 728 }, { { 0, 0, 1024, 728 } } },
        { "a manager's area off the monitor", one_screen, { one }, {}, Rect { 2000, 0, 10, 10 }, { one } },
        { "a strut over the whole monitor", one_screen, { one }, { *strut_from(whole_height, 4, one_screen) }, {},
            { one } },
        { "a bottom panel on the right monitor only", two_screen, { left, right },
            { partial({ 0, 0, 0, 768 - 600 + 40, 0, 0, 0, 0, 0, 0, 1024, 2047 }) }, {},
            { left, { 1024, 0, 1024, 560 } } },
        { "a dock at the left monitor's right edge, between the two", two_screen, { left, right },
            { partial({ 0, 2048 - 1024 + 40, 0, 0, 0, 0, 0, 767, 0, 0, 0, 0 }) }, {}, { { 0, 0, 984, 768 }, right } },
        { "a panel at the right monitor's left edge", two_screen, { left, right },
            { partial({ 1024 + 40, 0, 0, 0, 0, 599, 0, 0, 0, 0, 0, 0 }) }, {}, { left, { 1064, 0, 984, 600 } } },
        { "the manager's area is not believed for two monitors", two_screen, { left, right }, {},
            Rect { 0, 0, 2048, 500 }, { left, right } },
    };
    for (auto const& c : cases) {
        auto got = narrow_monitors(c.screen, c.monitors, c.struts, c.manager_area);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(same(got[i], c.want[i])) << c.name << ", monitor " << i << ": " << text(got[i]);
    }
}

TEST(Struts, ReadFromEitherProperty)
{
    // All the values differ, so a number read from the wrong slot shows. The first four are the
    // reach from each edge, then come start and end pairs: the right edge's start is the seventh
    // value, 12, and the bottom's end the last, 17.
    long const values[12] = { 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17 };
    auto plain = strut_from(values, 4, { 800, 600 });
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->reach[3], 4);
    // The short form has no ranges, so they are filled in from the screen size with the end
    // included: 0 to 600 - 1 for the sides, 0 to 800 - 1 for top and bottom.
    EXPECT_EQ(plain->from[0], 0);
    EXPECT_EQ(plain->to[0], 599) << "left and right along every row";
    EXPECT_EQ(plain->to[2], 799) << "top and bottom along every column";
    auto full = strut_from(values, 12, { 800, 600 });
    ASSERT_TRUE(full);
    EXPECT_EQ(full->from[1], 12);
    EXPECT_EQ(full->to[3], 17);
    EXPECT_FALSE(strut_from(values, 5, { 800, 600 })) << "a property of another length";
    EXPECT_FALSE(strut_from(nullptr, 4, { 800, 600 }));
}

}
