// The bar on a desktop that changes: asked to be kept above while it floats, moved back onto
// a screen that shrinks under it, and snapped to the edges of the monitor that holds it.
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

}
