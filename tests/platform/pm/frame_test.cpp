// The frame: its geometry, standard-window creation, WM_ADJUSTFRAMEPOS, frame controls
// coming and going, tracking by the pointer, system commands.
#include "pm/frame_metrics.h"
#include "pm_fixture.h"
#include "support/msg_recorder.h"

#include <algorithm>

using namespace msgflags;

namespace {

// Checks the frame from pure arithmetic up to whole interactions. The FrameMetrics tests call the
// layout functions without any window; the FrameTest ones create frames, send messages or inject
// input, and then compare rectangles, recorded messages and the session's view of the top-level
// window. Rectangles have their origin at the lower left, so yTop is the larger number. The window
// procedures report through globals, which a test sets or resets before it relies on them.
class FrameTest : public PmTest { };

// A window position is a lower-left corner and a size; this makes it two corners so that it can be
// compared with a RECTL. For a child the numbers are relative to its parent.
RECTL rect_of(HWND hwnd)
{
    SWP swp {};
    WinQueryWindowPos(hwnd, &swp);
    return { swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy };
}

// Compares edge by edge, so a failure names the edge and the case that is off.
void expect_rect(RECTL got, RECTL want, char const* what)
{
    EXPECT_EQ(got.xLeft, want.xLeft) << what;
    EXPECT_EQ(got.yBottom, want.yBottom) << what;
    EXPECT_EQ(got.xRight, want.xRight) << what;
    EXPECT_EQ(got.yTop, want.yTop) << what;
}

TEST(FrameMetrics, LayoutOfTheRowAndTheClient)
{
    using namespace pm::frame_metrics;
    // The cases share a 200 by 100 frame. With a border of 3 the inside runs from 3 to 197 and
    // from 3 to 97, and the row of controls takes the top 25, from 72 to 97. The system menu takes
    // 25 on the left, each button 25 on the right, and the title bar gets what remains: 28 to 147
    // with two buttons. Any one control is enough to take the row from the client, as the last
    // case shows.
    struct Case {
        char const* name;
        Parts parts;
        Layout want;
    } const cases[] = {
        { "border only", { 3, false, false, false }, { {}, {}, {}, { 3, 3, 197, 97 } } },
        { "all three", { 3, true, true, true },
            { { 3, 72, 28, 97 }, { 28, 72, 172, 97 }, { 172, 72, 197, 97 }, { 3, 3, 197, 72 } } },
        { "title bar alone", { 3, true, false, false }, { {}, { 3, 72, 197, 97 }, {}, { 3, 3, 197, 72 } } },
        { "no border", { 0, true, true, false }, { { 0, 75, 25, 100 }, { 25, 75, 200, 100 }, {}, { 0, 0, 200, 75 } } },
        { "close button", { 3, true, true, false, true },
            { { 3, 72, 28, 97 }, { 28, 72, 172, 97 }, { 172, 72, 197, 97 }, { 3, 3, 197, 72 } } },
        { "minimise and close", { 3, true, true, true, true },
            { { 3, 72, 28, 97 }, { 28, 72, 147, 97 }, { 147, 72, 197, 97 }, { 3, 3, 197, 72 } } },
        { "close button alone", { 3, false, false, false, true }, { {}, {}, { 172, 72, 197, 97 }, { 3, 3, 197, 72 } } },
    };
    for (auto const& c : cases) {
        auto got = layout({ 200, 100 }, c.parts);
        expect_rect(got.system_menu, c.want.system_menu, c.name);
        expect_rect(got.title_bar, c.want.title_bar, c.name);
        expect_rect(got.minmax, c.want.minmax, c.name);
        expect_rect(got.client, c.want.client, c.name);
    }
    // Too small for its parts: nothing turns inside out.
    auto tiny = layout({ 0, 0 }, { 3, true, true, true, true });
    // Only the order of the edges is checked, as no exact size makes sense here. A rectangle may
    // be empty but must not have a negative width or height.
    EXPECT_GE(tiny.client.xRight, tiny.client.xLeft);
    EXPECT_GE(tiny.client.yTop, tiny.client.yBottom);
    EXPECT_GE(tiny.minmax.xRight, tiny.minmax.xLeft);
}

// Inside the WC_MINMAX control the close button keeps the right end.
TEST(FrameMetrics, ButtonsInsideTheMinMaxControl)
{
    using namespace pm::frame_metrics;
    // Each button is 25 wide. When both are present minimise takes 0 to 25 and close 25 to 50; a
    // button that is absent has an empty rectangle.
    struct Case {
        char const* name;
        SIZEL size;
        ULONG style;
        MinMaxLayout want;
    } const cases[] = {
        { "minimise", { 25, 25 }, minmax_minimize, { { 0, 0, 25, 25 }, {} } },
        { "no bits: minimise", { 25, 25 }, 0, { { 0, 0, 25, 25 }, {} } },
        { "close", { 25, 25 }, minmax_close, { {}, { 0, 0, 25, 25 } } },
        { "both", { 50, 25 }, minmax_minimize | minmax_close, { { 0, 0, 25, 25 }, { 25, 0, 50, 25 } } },
    };
    for (auto const& c : cases) {
        auto got = minmax_layout(c.size, c.style);
        expect_rect(got.minimize, c.want.minimize, c.name);
        expect_rect(got.close, c.want.close, c.name);
    }
    // Only the button flags count: the title bar and system menu bits add nothing to the result.
    EXPECT_EQ(minmax_buttons_for(FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON), minmax_close);
    EXPECT_EQ(minmax_buttons_for(FCF_MINBUTTON | FCF_CLOSEBUTTON), minmax_minimize | minmax_close);
    EXPECT_EQ(minmax_buttons_for(FCF_TITLEBAR), 0u);
}

TEST_F(FrameTest, CalcFrameRectBothWaysWithAndWithoutTitleBar)
{
    // The frame adds 3 on each side, and one row of 25 on top if it has a title bar. In the second
    // case the top goes from 20 to 20 + 25 + 3 = 48; the row counts once, however many controls
    // stand in it.
    struct Case {
        char const* name;
        ULONG fcf;
        RECTL client;
        RECTL frame;
    } const cases[] = {
        { "dialog border", FCF_DLGBORDER, { 0, 0, 100, 20 }, { -3, -3, 103, 23 } },
        { "border and controls", FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, { 0, 0, 100, 20 },
            { -3, -3, 103, 48 } },
        { "title bar alone", FCF_DLGBORDER | FCF_TITLEBAR, { 10, 10, 50, 30 }, { 7, 7, 53, 58 } },
    };
    for (auto const& c : cases) {
        HWND f = frame(c.fcf);
        // The same rectangle goes out to the frame and back again, so the second call must undo
        // the first exactly.
        RECTL r = c.client;
        EXPECT_TRUE(WinCalcFrameRect(f, &r, FALSE));
        expect_rect(r, c.frame, c.name);
        EXPECT_TRUE(WinCalcFrameRect(f, &r, TRUE));
        expect_rect(r, c.client, c.name);
        WinDestroyWindow(f);
    }
    RECTL r {};
    EXPECT_FALSE(WinCalcFrameRect(child(HWND_DESKTOP, 0, 0, 5, 5), &r, FALSE)); // not a frame
}

HWND g_parent_at_create = NULLHANDLE;
// Starts at -1 so that a width of 0 read during WM_CREATE can be told from a message that never
// came.
LONG g_cx_at_create = -1;

MRESULT CreateWatchWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    // Runs inside WinCreateStdWindow, before the caller has the frame's handle, so the frame is
    // reached as the new window's parent.
    if (msg == WM_CREATE) {
        g_parent_at_create = WinQueryWindow(hwnd, QW_PARENT);
        SWP swp {};
        WinQueryWindowPos(g_parent_at_create, &swp);
        g_cx_at_create = swp.cx;
    }
    return WinDefWindowProc(hwnd, msg, m1, m2);
}

TEST_F(FrameTest, StandardWindowCreatesItsClientInsideTheCallAndMapsOnceSized)
{
    WinRegisterClass(hab, "test.watch", CreateWatchWndProc, 0, 0);
    ULONG fcf = FCF_DLGBORDER | FCF_TASKLIST | FCF_ICON | FCF_TITLEBAR;
    HWND client = NULLHANDLE;
    HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "test.watch", "My Title", 0, NULLHANDLE, 1, &client);
    ASSERT_TRUE(f);
    EXPECT_EQ(g_parent_at_create, f);
    // The client is created while the frame still has no size, so client code can't count on a
    // usable width during WM_CREATE.
    EXPECT_EQ(g_cx_at_create, 0);
    EXPECT_EQ(WinWindowFromID(f, FID_CLIENT), client);
    // The visibility check comes after pending work is done, so a delayed mapping would be
    // noticed.
    session.pump();
    EXPECT_FALSE(session.visible(f)) << "a frame without a size stays unmapped";

    // The first real size is what maps the frame, and the title, icon and window list entry must
    // be in place by then.
    WinSetWindowPos(f, NULLHANDLE, 50, 60, 300, 40, SWP_MOVE | SWP_SIZE);
    auto info = session.info(f);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->visible);
    EXPECT_EQ(info->title, "My Title");
    EXPECT_TRUE(info->in_window_list);
    EXPECT_EQ(info->icon.cx, 2);
    EXPECT_EQ(info->rect.x, 50);
    EXPECT_EQ(info->rect.cy, 40);
    // The border leaves 3 to 297 across and 3 to 37 up. With a title bar the client's top drops by
    // 25 to 12; without that control no row is taken off.
    expect_rect(rect_of(client), { 3, 3, 297, 37 - (WinWindowFromID(f, FID_TITLEBAR) ? 25 : 0) }, "client");
}

// Snaps x to a multiple of 50 and pins y, as an edge-snapping subclass would.
PFNWP g_frame_proc = nullptr;
int g_adjust_count = 0;
MRESULT SnappingFrameProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    // The position is changed in place through the SWP that mp1 points to. Integer division does
    // the snapping: 123 / 50 * 50 is 100.
    if (msg == WM_ADJUSTFRAMEPOS) {
        auto* swp = static_cast<PSWP>(PVOIDFROMMP(m1));
        ++g_adjust_count;
        swp->x = swp->x / 50 * 50;
        swp->y = 300;
        return MRFROMLONG(TRUE);
    }
    // All else goes to the procedure that was there before, so g_frame_proc must hold the result
    // of WinSubclassWindow for the frame under test.
    return g_frame_proc(hwnd, msg, m1, m2);
}

TEST_F(FrameTest, AdjustFramePosDecidesWhereTheFrameEnds)
{
    HWND client = NULLHANDLE;
    HWND f = frame(FCF_DLGBORDER, &client);
    g_frame_proc = WinSubclassWindow(f, SnappingFrameProc);
    MsgRecorder recorder;
    recorder.watch(client);
    recorder.ignore(WM_PAINT);
    // The frame grows from 200 to 220 wide at the same height. Less two borders of 3, the client
    // goes from 194 by 94 to 214 by 94, and those are the old and new sizes that WM_SIZE must
    // carry.
    WinSetWindowPos(f, NULLHANDLE, 123, 45, 220, 100, SWP_MOVE | SWP_SIZE);
    expect_rect(rect_of(f), { 100, 300, 320, 400 }, "frame");
    // The session must agree with the window's own position, so the adjusted place has to reach
    // the display and not just the SWP.
    EXPECT_EQ(session.rect(f).x, 100);
    EXPECT_EQ(session.rect(f).y, 300);
    // WinSetWindowPos(move and size): the client is resized by the layout and moved with the frame.
    expect_sequence(recorder,
        { { WM_SIZE, sent | mp1 | mp2, MPFROM2SHORT(194, 94), MPFROM2SHORT(214, 94) }, { WM_MOVE, sent } },
        "WinSetWindowPos: frame");
}

TEST_F(FrameTest, FrameControlsComeAndGoWithUpdateFrame)
{
    HWND client = NULLHANDLE;
    HWND f = frame(FCF_DLGBORDER, &client);
    FRAMECDATA fcd { sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, 0, 1 };
    if (!WinCreateFrameControls(f, &fcd, "Title"))
        GTEST_SKIP() << "the frame control classes are not registered";
    // The new controls are laid out by this message, which also shrinks the client to make room
    // for the row.
    WinSendMsg(f, WM_UPDATEFRAME, nullptr, nullptr);
    expect_rect(rect_of(WinWindowFromID(f, FID_SYSMENU)), { 3, 72, 28, 97 }, "system menu");
    expect_rect(rect_of(WinWindowFromID(f, FID_TITLEBAR)), { 28, 72, 172, 97 }, "title bar");
    expect_rect(rect_of(WinWindowFromID(f, FID_MINMAX)), { 172, 72, 197, 97 }, "minimise button");
    expect_rect(rect_of(client), { 3, 3, 197, 72 }, "client under the row");
    char text[32] = {};
    WinQueryWindowText(WinWindowFromID(f, FID_TITLEBAR), sizeof text, text);
    EXPECT_STREQ(text, "Title");
    // A repeated call with the same flags must succeed although every control already exists.
    EXPECT_TRUE(WinCreateFrameControls(f, &fcd, "Title")) << "nothing missing: nothing to do";

    // Once the controls are destroyed, the next update must give their row back to the client,
    // whose top returns from 72 to 97.
    for (ULONG id : { FID_SYSMENU, FID_TITLEBAR, FID_MINMAX })
        WinDestroyWindow(WinWindowFromID(f, id));
    WinSendMsg(f, WM_UPDATEFRAME, nullptr, nullptr);
    expect_rect(rect_of(client), { 3, 3, 197, 97 }, "client without the row");
}

MRESULT DraggingWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    if (msg == WM_BUTTON1MOTIONSTART) {
        // The client hands the move to its parent, so the frame tracks the pointer although the
        // button went down in the client.
        WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, m1, m2);
}

TEST_F(FrameTest, DraggingTheClientMovesTheFrameThroughAdjustFramePos)
{
    WinRegisterClass(hab, "test.dragging", DraggingWndProc, 0, 0);
    ULONG fcf = FCF_DLGBORDER;
    HWND client = NULLHANDLE;
    HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "test.dragging", "", 0, NULLHANDLE, 1, &client);
    // Placed before the subclass is installed, at a spot the snapping would leave alone: 100 is a
    // multiple of 50 and y is already 300.
    WinSetWindowPos(f, NULLHANDLE, 100, 300, 200, 50, SWP_MOVE | SWP_SIZE);
    g_frame_proc = WinSubclassWindow(f, SnappingFrameProc);
    // The counter is shared with the other test that uses this procedure, so it has to start from
    // zero here.
    g_adjust_count = 0;

    // Ten steps of (10, -5): the first passes the motion distance and starts the tracking,
    // which catches up with the pointer at once; each step then moves the frame with the
    // pointer, (100, -50) in all, and the subclass pins y at 300.
    session.drag(headless::Where(client, { 20, 20 }), headless::Where(client, { 120, -30 }), 10);
    // One adjustment for each of the ten steps: the start of the tracking costs no step and the
    // release adds none.
    EXPECT_EQ(g_adjust_count, 10);
    expect_rect(rect_of(f), { 200, 300, 400, 350 }, "frame after the drag");
    EXPECT_EQ(session.rect(f).x, 200);
    EXPECT_EQ(session.driver()->grab(), display::NoTopLevel) << "the grab ends with the release";

    // A far pointer move with no button down would shift the frame at once if the tracking were
    // still alive.
    session.move(POINTL { 600, 600 });
    expect_rect(rect_of(f), { 200, 300, 400, 350 }, "after the release the pointer no longer moves it");
}

TEST_F(FrameTest, SystemCommands)
{
    HWND client = NULLHANDLE;
    HWND f = frame(FCF_DLGBORDER | FCF_TASKLIST, &client);
    WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
    EXPECT_TRUE(session.minimized(f));
    SWP swp {};
    WinQueryWindowPos(f, &swp);
    // The minimised state must show in the window's own flags as well as in the session.
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
    EXPECT_FALSE(session.minimized(f));
    expect_rect(rect_of(f), { 100, 100, 300, 200 }, "restored where it was");

    MsgRecorder recorder;
    recorder.watch(client);
    recorder.ignore(WM_PAINT);
    WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    // The default handling of WM_CLOSE posts WM_QUIT, so the pump is expected to report the end of
    // the loop with false.
    EXPECT_FALSE(session.pump());
    // SC_CLOSE: WM_CLOSE posted to the frame, which sends it on to the client.
    expect_sequence(recorder, { { WM_CLOSE, sent } }, "SC_CLOSE");
}

TEST_F(FrameTest, TheWindowListCloseReachesTheClient)
{
    HWND client = NULLHANDLE;
    HWND f = frame(FCF_DLGBORDER | FCF_TASKLIST, &client);
    MsgRecorder recorder;
    recorder.watch(f);
    recorder.watch(client);
    recorder.ignore(WM_PAINT);
    // Starts at the display driver, not with a system command. The close is then posted to the
    // frame, which sends it on to the client, and the recorder watches both to see the two ways of
    // delivery.
    session.driver()->inject_close(session.top_level(f));
    EXPECT_FALSE(session.pump());
    expect_sequence(recorder, { { WM_CLOSE, posted }, { WM_CLOSE, sent } }, "close from the window list");
}

TEST_F(FrameTest, HwndTopRaisesWithoutActivating)
{
    HWND f = frame(FCF_DLGBORDER | FCF_TASKLIST);
    HWND other = frame(FCF_DLGBORDER);
    // Gives the focus to the other frame first, otherwise an unwanted activation of f could not be
    // seen.
    WinSetFocus(HWND_DESKTOP, other);
    // Creating and showing the frame may already have raised it, so only the difference counts.
    int raised = session.info(f)->raise_count;
    // With SWP_ZORDER as the only flag the four zeros are ignored: the frame keeps its place and
    // size.
    WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(session.info(f)->raise_count, raised + 1);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), f);
}

}

namespace {

// The system menu's Move follows the pointer until a press, and takes the keys as well:
// the arrows step the frame, Esc puts it back where it began, Enter leaves it.
TEST_F(FrameTest, SystemMenuMoveWorksWithTheKeyboard)
{
    HWND client = NULLHANDLE;
    HWND f = frame(FCF_DLGBORDER | FCF_TASKLIST, &client);
    WinSetFocus(HWND_DESKTOP, client);
    MsgRecorder recorder;
    recorder.watch(client);
    // Starts the move without any button held, so the keys that follow are meant for the tracking,
    // though the client has the focus.
    WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), nullptr);
    // Each arrow moves the frame by 16, so Right and Up together take it from (100, 100) to (116,
    // 116).
    session.key(VK_RIGHT);
    session.key(VK_UP);
    expect_rect(rect_of(f), { 116, 116, 316, 216 }, "Right, Up");
    session.key(VK_ESC);
    expect_rect(rect_of(f), { 100, 100, 300, 200 }, "Esc: back where it began");
    session.move(POINTL { 600, 600 });
    expect_rect(rect_of(f), { 100, 100, 300, 200 }, "after Esc the pointer no longer moves it");

    // Chosen with Enter: the move begins between the key's press and its release.
    auto enter = [&](bool down) {
        // Injects one half of a keystroke at a time, so that a command can be placed between press
        // and release.
        display::KeyEvent e;
        e.down = down;
        e.vkey = VK_ENTER;
        session.driver()->inject_key(display::NoTopLevel, e);
        session.pump();
    };
    enter(true);
    WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), nullptr);
    // This release belongs to the Enter that chose the command. It must not end the move, or the
    // arrows below would leave the frame at (100, 100).
    enter(false);
    session.key(VK_LEFT);
    session.key(VK_DOWN);
    // A full Enter ends the move where it stands: one step left and one down from 100 gives 84 on
    // both axes.
    session.key(VK_ENTER);
    expect_rect(rect_of(f), { 84, 84, 284, 184 }, "Left, Down, Enter");
    session.move(POINTL { 500, 500 });
    expect_rect(rect_of(f), { 84, 84, 284, 184 }, "after Enter the pointer no longer moves it");
    // The recorder has watched the client since before the first move, so the count covers both
    // moves. The one WM_CHAR is the press made before the second SC_MOVE.
    auto to_client = recorder.messages_to(client);
    EXPECT_EQ(std::count(to_client.begin(), to_client.end(), WM_CHAR), 1)
        << "the keys of the move reach no window: only the Enter that chose it went down";
}

}
