// The bar on a desktop that changes: asked to be kept above while it floats, moved back onto
// a screen that shrinks under it or onto a monitor when it starts beside every one, and
// snapped to the edges of the monitor that holds it and of that monitor's work area.
#include "bar/app.h"

namespace {

using Desktop = App;

bool kept_above(headless::Session const& session, HWND frame) { return session.info(frame)->keep_above; }

TEST_F(Desktop, KeptAboveExactlyWhileFloating)
{
    for (LONG floating : { 1, 0 }) {
        settings.fFloatOnTop = floating;
        run({ [&] {
            EXPECT_EQ(kept_above(session, frame()), floating != 0) << "at start, floating " << floating;
            myset.fFloatOnTop = !floating;
            session.advance(1000); // the one-second timer follows the setting
            EXPECT_EQ(kept_above(session, frame()), floating == 0) << "after a change, floating " << floating;
        } });
    }
}

TEST_F(Desktop, AShrinkingScreenBringsTheBarBackAndSnapsIt)
{
    struct Case {
        char const* name;
        LONG auto_position;
        LONG x, y; // where the bar was on the 1024 x 768 screen
        LONG want_x_right; // its right edge on the 800 x 600 screen: -1 for the screen's right
        LONG want_y_top; // its top edge: -1 for the screen's top
    } const cases[] = {
        { "right of the new screen, snapping", 1, 900, 200, -1, 0 },
        { "above the new screen, snapping", 1, 20, 700, 0, -1 },
        { "off both edges, no snapping", 0, 1000, 740, -1, -1 },
    };
    for (auto const& c : cases) {
        settings.fAutoPosition = c.auto_position;
        settings.swp.x = c.x;
        settings.swp.y = c.y;
        run({ [&] {
                 session.driver()->inject_screen_change({ 800, 600 });
             },
            [&] {
                display::Rect f = frame_rect();
                EXPECT_GE(f.x, 0) << c.name;
                EXPECT_GE(f.y, 0) << c.name;
                EXPECT_LE(f.x + f.cx, 800) << c.name;
                EXPECT_LE(f.y + f.cy, 600) << c.name;
                if (c.want_x_right < 0) {
                    EXPECT_EQ(f.x + f.cx, 800) << c.name;
                }
                if (c.want_y_top < 0) {
                    EXPECT_EQ(f.y + f.cy, 600) << c.name;
                }
            } });
        EXPECT_EQ(myset.swp.x + myset.swp.cx <= 800, true) << c.name << ": the saved place is the new one";
        EXPECT_EQ(myset.swp.y + myset.swp.cy <= 600, true) << c.name;
    }
}

TEST_F(Desktop, ABarOnTheScreenStaysWhereItIs)
{
    settings.swp.x = 100;
    settings.swp.y = 100;
    run({ [&] {
             session.driver()->inject_screen_change({ 800, 600 });
         },
        [&] {
            EXPECT_EQ(frame_rect().x, 100);
            EXPECT_EQ(frame_rect().y, 100);
        } });
}

// Two monitors side by side, the right one shorter: the bar snaps to the right monitor's top.
TEST_F(Desktop, SnapsToTheEdgesOfTheMonitorThatHoldsIt)
{
    settings.fAutoPosition = 1;
    run({ [&] {
             session.driver()->inject_screen_change(
                 { 2048, 768 }, { display::Rect { 0, 0, 1024, 768 }, display::Rect { 1024, 0, 1024, 600 } });
         },
        [&] {
            SWP now = frame_pos();
            WinSetWindowPos(frame(), NULLHANDLE, 1100, 600 - now.cy - 3, 0, 0, SWP_MOVE);
            EXPECT_EQ(frame_rect().y + frame_rect().cy, 600) << "the top of the right monitor";
            EXPECT_EQ(frame_rect().x, 1100);
            WinSetWindowPos(frame(), NULLHANDLE, 1024 + 4, 300, 0, 0, SWP_MOVE);
            EXPECT_EQ(frame_rect().x, 1024) << "the left edge of the right monitor";
            WinSetWindowPos(frame(), NULLHANDLE, 400, 768 - now.cy - 2, 0, 0, SWP_MOVE);
            EXPECT_EQ(frame_rect().y + frame_rect().cy, 768) << "the left monitor's top is the screen's";
        } });
}

// Two monitors side by side, the right one shorter, as a start-up may find them.
std::vector<display::Rect> const two_monitors { { 0, 0, 1024, 768 }, { 1024, 0, 1024, 600 } };

// A saved place that lies wholly off every monitor (one unplugged, a lower resolution):
// the bar starts inside the nearest monitor's work area, snapped there as a drag would be.
TEST_F(Desktop, ABarSavedOffEveryMonitorStartsOnTheNearest)
{
    struct Case {
        char const* name;
        LONG auto_position;
        LONG x, y; // saved
        std::vector<display::Rect> monitors, work_areas;
        LONG want_x, want_y; // -1: against the right or the top edge of want_area
        display::Rect want_area;
    } const cases[] = {
        { "right of the screen, snapping", 1, 3000, 4, {}, {}, -1, 0, { 0, 0, 1024, 768 } },
        { "right of the screen, no snapping", 0, 3000, 4, {}, {}, -1, 4, { 0, 0, 1024, 768 } },
        { "below and left of it", 0, -5000, -5000, {}, {}, 0, 0, { 0, 0, 1024, 768 } },
        { "in the screen's corner that no monitor covers", 0, 1300, 700, two_monitors, {}, 1300, -1, two_monitors[1] },
        { "the same, snapping", 1, 1300, 700, two_monitors, {}, 1300, -1, two_monitors[1] },
        { "below a bottom panel", 0, 20, -100, {}, { { 0, 30, 1024, 738 } }, 20, 30, { 0, 30, 1024, 738 } },
    };
    for (auto const& c : cases) {
        settings.fAutoPosition = c.auto_position;
        settings.swp.x = c.x;
        settings.swp.y = c.y;
        display::Size screen { 1024, 768 };
        for (auto const& m : c.monitors)
            screen = { std::max(screen.cx, m.x + m.cx), std::max(screen.cy, m.y + m.cy) };
        session.set_screen(screen, c.monitors, c.work_areas);
        LONG placed_x = 0;
        run({ [&] {
            display::Rect f = frame_rect();
            placed_x = f.x;
            display::Rect const& a = c.want_area;
            EXPECT_EQ(f.x, c.want_x < 0 ? a.x + a.cx - f.cx : c.want_x) << c.name;
            EXPECT_EQ(f.y, c.want_y < 0 ? a.y + a.cy - f.cy : c.want_y) << c.name;
            EXPECT_EQ(frame_pos().x, f.x) << c.name << ": the window system agrees";
        } });
        EXPECT_EQ(myset.swp.x, placed_x) << c.name << ": the saved place is the new one";
    }
}

// A bar wider than its monitor (large text, a narrow screen) starts at the monitor's left
// edge, so that the text's beginning shows; with snapping, its moves keep it there.
TEST_F(Desktop, ABarWiderThanItsMonitorStartsAtItsLeftEdge)
{
    struct Case {
        char const* name;
        LONG auto_position;
        LONG x; // saved
        display::Size screen;
        std::vector<display::Rect> monitors;
        LONG want_x;
    } const cases[] = {
        { "snapping", 1, 20, { 600, 400 }, {}, 0 },
        { "snapping, once placed against the right edge", 1, -42, { 600, 400 }, {}, 0 },
        { "no snapping", 0, 20, { 600, 400 }, {}, 0 },
        { "on a narrow second monitor", 0, 1100, { 1624, 768 }, { { 0, 0, 1024, 768 }, { 1024, 0, 600, 768 } }, 1024 },
    };
    for (auto const& c : cases) {
        settings.fAutoPosition = c.auto_position;
        settings.swp.x = c.x;
        settings.swp.y = 100;
        session.set_screen(c.screen, c.monitors);
        run({ [&] {
            ASSERT_GT(frame_rect().cx, 600) << c.name << ": the bar must be wider than the monitor";
            EXPECT_EQ(frame_rect().x, c.want_x) << c.name;
            EXPECT_EQ(frame_rect().y, 100) << c.name;
            if (c.auto_position) {
                drag_bar_by(-30, 0);
                EXPECT_EQ(frame_rect().x, c.want_x) << c.name << ", dragged left";
                drag_bar_by(30, 0);
                EXPECT_EQ(frame_rect().x, c.want_x) << c.name << ", dragged right";
            }
        } });
    }
}

// The bar stops at the edge of a panel instead of sliding under it: the work area's edges
// snap as the monitor's do, and pull back a move that would go beyond them.
TEST_F(Desktop, SnapsToTheEdgesOfTheWorkArea)
{
    struct Case {
        char const* name;
        LONG x, y; // proposed
        LONG want_x, want_y; // -1: against the work area's right or top edge
    } const cases[] = {
        { "under the bottom panel", 100, 10, 100, 30 },
        { "within reach of the bottom panel", 100, 34, 100, 30 },
        { "just out of reach", 100, 36, 100, 36 },
        { "under the top panel", 100, 760, 100, -1 },
        { "under the left dock", 20, 300, 48, 300 },
        { "at the screen's right edge, no panel there", 1024, 300, -1, 300 },
    };
    settings.fAutoPosition = 1;
    display::Rect const work { 48, 30, 1024 - 48, 768 - 30 - 24 };
    session.set_screen({ 1024, 768 }, {}, { work });
    run({ [&] {
        for (auto const& c : cases) {
            WinSetWindowPos(frame(), NULLHANDLE, c.x, c.y, 0, 0, SWP_MOVE);
            display::Rect f = frame_rect();
            EXPECT_EQ(f.x, c.want_x < 0 ? work.x + work.cx - f.cx : c.want_x) << c.name;
            EXPECT_EQ(f.y, c.want_y < 0 ? work.y + work.cy - f.cy : c.want_y) << c.name;
        }
        myset.fAutoPosition = 0;
        WinSetWindowPos(frame(), NULLHANDLE, 100, 10, 0, 0, SWP_MOVE);
        EXPECT_EQ(frame_rect().y, 10) << "without snapping the bar goes where it is put";
    } });
}

// On two monitors each keeps its own work area: a panel on the right monitor stops the bar
// there and nowhere else.
TEST_F(Desktop, EachMonitorHasItsOwnWorkArea)
{
    settings.fAutoPosition = 1;
    session.set_screen({ 2048, 768 }, two_monitors, { two_monitors[0], { 1024, 40, 1024, 560 } });
    run({ [&] {
        WinSetWindowPos(frame(), NULLHANDLE, 1200, 3, 0, 0, SWP_MOVE);
        EXPECT_EQ(frame_rect().y, 40) << "on the panel's monitor";
        WinSetWindowPos(frame(), NULLHANDLE, 200, 3, 0, 0, SWP_MOVE);
        EXPECT_EQ(frame_rect().y, 0) << "on the other one";
        RECTL work {};
        EXPECT_TRUE(WinQueryWorkArea(HWND_DESKTOP, 1500, 300, &work));
        EXPECT_EQ(work.yBottom, 40);
        EXPECT_EQ(work.yTop, 600);
        EXPECT_TRUE(WinQueryWorkArea(HWND_DESKTOP, 1500, 700, &work)) << "a point on no monitor: the first";
        EXPECT_EQ(work.xLeft, 0);
        EXPECT_EQ(work.yTop, 768);
    } });
}

}
