// The bar's frame: edge snapping on every way a position reaches it, and the frame
// controls switched off and on.
#include "bar/app.h"

#include <limits>

namespace {

using BarFrame = App;

struct SnapCase {
    LONG cx, cy;
    LONG x, y; // proposed
    LONG want_x, want_y;
};

// A 1024 x 768 screen with cxSnap 10 and cySnap 5.
constexpr SnapCase snap_cases[] = {
    { 300, 30, 10, 5, 0, 0 }, { 300, 30, 11, 6, 11, 6 }, { 300, 30, 713, 732, 713, 732 },
    { 300, 30, 714, 733, 724, 738 }, { 300, 30, -40, -3, 0, 0 }, { 300, 30, 900, 740, 724, 738 },
    { 1020, 30, 0, 0, 4, 0 }, // the right edge wins over the left
    { 1100, 30, 500, 0, 0, 0 }, { 1100, 30, -76, 0, 0, 0 }, // wider than the screen: its left edge
};

std::string name_of(SnapCase const& c)
{
    return std::to_string(c.cx) + "x" + std::to_string(c.cy) + " at (" + std::to_string(c.x) + ", "
        + std::to_string(c.y) + ")";
}

TEST_F(BarFrame, AdjustFramePosSnapsOnlyXAndY)
{
    run({ [&] {
        for (auto const& c : snap_cases) {
            SWP swp { SWP_MOVE | SWP_SIZE, c.cy, c.cx, c.y, c.x, HWND_TOP, frame(), 7, 9 };
            MRESULT result = WinSendMsg(frame(), WM_ADJUSTFRAMEPOS, &swp, nullptr);
            EXPECT_EQ(LONGFROMMR(result), 1) << name_of(c);
            EXPECT_EQ(swp.x, c.want_x) << name_of(c);
            EXPECT_EQ(swp.y, c.want_y) << name_of(c);
            EXPECT_EQ(swp.cx, c.cx) << name_of(c);
            EXPECT_EQ(swp.cy, c.cy) << name_of(c);
            EXPECT_EQ(swp.fl, SWP_MOVE | SWP_SIZE) << name_of(c);
            EXPECT_EQ(swp.hwndInsertBehind, HWND_TOP) << name_of(c);
            EXPECT_EQ(swp.ulReserved1, 7u) << name_of(c);
        }
    } });
}

// The same table through the window system: a move and size of the real frame passes the
// proposal through the subclass before the frame takes it.
TEST_F(BarFrame, SetWindowPosSnaps)
{
    run({ [&] {
        for (auto const& c : snap_cases) {
            WinSetWindowPos(frame(), NULLHANDLE, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
            SWP swp = frame_pos();
            EXPECT_EQ(swp.x, c.want_x) << name_of(c);
            EXPECT_EQ(swp.y, c.want_y) << name_of(c);
            EXPECT_EQ(session.rect(frame()).x, c.want_x) << name_of(c);
            EXPECT_EQ(session.rect(frame()).y, c.want_y) << name_of(c);
        }
    } });
}

// Dragging: near the lower left corner it snaps onto it, just outside the distance it
// doesn't, and past the upper right it is pulled back onto those edges.
TEST_F(BarFrame, DragSnaps)
{
    struct Case {
        char const* name;
        LONG x, y; // where the drag would put the frame
        bool right_top; // expected at the right and top edges
        LONG want_x, want_y;
    } const cases[] = {
        { "within the distance of the corner", 10, 5, false, 0, 0 },
        { "just outside it", 11, 6, false, 11, 6 },
        { "past the upper right", 2000, 1000, true, 0, 0 },
    };
    run({ [&] {
        for (auto const& c : cases) {
            SWP before = frame_pos();
            drag_bar_by(c.x - before.x, c.y - before.y);
            SWP after = frame_pos();
            LONG want_x = c.right_top ? 1024 - after.cx : c.want_x;
            LONG want_y = c.right_top ? 768 - after.cy : c.want_y;
            EXPECT_EQ(after.x, want_x) << c.name;
            EXPECT_EQ(after.y, want_y) << c.name;
            EXPECT_EQ(winpos.x, want_x) << c.name; // the client follows the move
            EXPECT_EQ(winpos.y, want_y) << c.name;
        }
    } });
}

// A first step that leaves the bar at once (a quick flick) must still move it: the window
// that got the press keeps the pointer until the button goes up.
TEST_F(BarFrame, QuickDragMovesTheBar)
{
    SWP after {};
    run({ [&] {
        session.drag(on_client(30, 7), on_client(30 + 100, 7 + 150));
        after = frame_pos();
    } });
    EXPECT_GT(after.y, 300);
}

// Snap distances and positions from a damaged record at the ends of their range: no sum
// overflows, and nothing pulls the bar to an edge it is not near.
TEST_F(BarFrame, ExtremeSnapDistancesAndPositions)
{
    constexpr LONG Min = std::numeric_limits<LONG>::min();
    constexpr LONG Max = std::numeric_limits<LONG>::max();
    struct Case {
        char const* name;
        LONG cxSnap, cySnap, x, y, want_x, want_y;
    } const cases[] = {
        { "snap distances INT_MIN", Min, Min, 20, 200, 20, 200 },
        { "snap distances INT_MAX", Max, Max, 20, 200, 724, 738 },
        { "position INT_MIN", 10, 5, Min, Min, 0, 0 },
        { "position INT_MAX", 10, 5, Max, Max, 724, 738 },
    };
    for (auto const& c : cases) {
        settings.cxSnap = c.cxSnap;
        settings.cySnap = c.cySnap;
        run({ [&] {
            SWP swp { SWP_MOVE | SWP_SIZE, 30, 300, c.y, c.x, HWND_TOP, frame(), 0, 0 };
            WinSendMsg(frame(), WM_ADJUSTFRAMEPOS, &swp, nullptr);
            EXPECT_EQ(swp.x, c.want_x) << c.name;
            EXPECT_EQ(swp.y, c.want_y) << c.name;
        } });
    }
}

TEST_F(BarFrame, SnappingOffLeavesTheProposal)
{
    for (LONG value : { 0, 2 }) {
        settings.fAutoPosition = value;
        run({ [&] {
            SWP swp { SWP_MOVE, 30, 300, -20, 3, NULLHANDLE, frame(), 0, 0 }; // x 3, y -20
            EXPECT_EQ(LONGFROMMR(WinSendMsg(frame(), WM_ADJUSTFRAMEPOS, &swp, nullptr)), 1) << value;
            EXPECT_EQ(swp.x, 3) << value;
            EXPECT_EQ(swp.y, -20) << value;
            WinSetWindowPos(frame(), NULLHANDLE, 900, 760, 0, 0, SWP_MOVE);
            EXPECT_EQ(frame_pos().x, 900) << value;
            EXPECT_EQ(frame_pos().y, 760) << value;
        } });
    }
}

struct Controls {
    bool titlebar, sysmenu, minmax;
    LONG cy, cx, x, y;
    LONG stored;
    RECTL client;
};

Controls controls_now()
{
    HWND f = WinQueryWindow(hwndMain, QW_PARENT);
    SWP swp {};
    WinQueryWindowPos(f, &swp);
    RECTL client {};
    WinQueryWindowRect(hwndMain, &client);
    return { WinWindowFromID(f, FID_TITLEBAR) != NULLHANDLE, WinWindowFromID(f, FID_SYSMENU) != NULLHANDLE,
        WinWindowFromID(f, FID_MINMAX) != NULLHANDLE, swp.cy, swp.cx, swp.x, swp.y, myset.fHideFrameCtls, client };
}

void expect_controls(Controls const& c, bool shown, char const* when)
{
    EXPECT_EQ(c.titlebar, shown) << when;
    EXPECT_EQ(c.sysmenu, shown) << when;
    EXPECT_EQ(c.minmax, shown) << when;
    EXPECT_EQ(c.stored, shown ? 0 : 1) << when;
}

// Twice in a row from either state: shown, hidden, shown again (and the other way), the
// height 25 pixels less or more, the corner and the client's size kept.
TEST_F(BarFrame, FrameControlsTwiceReturnToTheStart)
{
    for (LONG hide : { 0, 1 }) {
        settings.fHideFrameCtls = hide;
        run({ [&] {
            char const* start = hide ? "hidden at start" : "shown at start";
            Controls c0 = controls_now();
            expect_controls(c0, !hide, start);
            framecontrols(hwndMain);
            Controls c1 = controls_now();
            expect_controls(c1, hide, start);
            EXPECT_EQ(c1.cy, c0.cy + (hide ? 25 : -25)) << start;
            EXPECT_EQ(c1.cx, c0.cx) << start;
            EXPECT_EQ(c1.x, c0.x) << start;
            EXPECT_EQ(c1.y, c0.y) << start;
            EXPECT_EQ(c1.client.xRight, c0.client.xRight) << start;
            EXPECT_EQ(c1.client.yTop, c0.client.yTop) << start;
            framecontrols(hwndMain);
            Controls c2 = controls_now();
            expect_controls(c2, !hide, start);
            EXPECT_EQ(c2.cy, c0.cy) << start;
            EXPECT_EQ(c2.client.yTop, c0.client.yTop) << start;
        } });
    }
}

TEST_F(BarFrame, OddStoredValueCountsAsHidden)
{
    settings.fHideFrameCtls = 2;
    run({ [&] {
        Controls c0 = controls_now();
        EXPECT_FALSE(c0.titlebar);
        framecontrols(hwndMain);
        Controls c1 = controls_now();
        expect_controls(c1, true, "after one call");
        EXPECT_EQ(c1.cy, c0.cy + 25);
        EXPECT_EQ(session.title(frame()), "Orvel 0.7");
    } });
}

}
