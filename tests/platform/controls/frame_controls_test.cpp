// The frame's controls: dragging the title bar and the system menu's Close.
#include "fixture.h"

namespace {

TEST_F(ControlsTest, TitleBarDragAsksTheFrameToTrackAMove)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    ASSERT_TRUE(title);
    SWP before = position(frame);
    SWP bar = position(title);
    MsgRecorder recorder;
    recorder.watch(frame);
    session.drag({ title, { bar.cx / 2, bar.cy / 2 } }, { title, { bar.cx / 2 + 50, bar.cy / 2 + 30 } });
    auto tracks = received(recorder, frame, WM_TRACKFRAME);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(LONGFROMMP(tracks[0].mp1), TF_MOVE);
    SWP after = position(frame);
    EXPECT_EQ(after.x, before.x + 50);
    EXPECT_EQ(after.y, before.y + 30);
}

TEST_F(ControlsTest, SystemMenuCloseReachesTheFrame)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
    ASSERT_TRUE(sysmenu);
    MsgRecorder recorder;
    recorder.watch(frame);
    SWP button = position(sysmenu);
    session.click({ sysmenu, { button.cx / 2, button.cy / 2 } });
    HWND menu = shown_top_level(display::Role::Popup);
    ASSERT_TRUE(menu) << "the system menu did not open";
    SWP swp = position(menu);
    // It hangs below the button, and the system menu is owned by the frame.
    POINTL corner { 0, 0 };
    WinMapWindowPoints(sysmenu, HWND_DESKTOP, &corner, 1);
    EXPECT_EQ(swp.x, corner.x);
    EXPECT_EQ(swp.y + swp.cy, corner.y);
    session.capture_screen_png("/tmp/controls-sysmenu.png");

    session.click({ menu, { swp.cx / 2, 8 } }); // the bottom item: Close
    auto commands = received(recorder, frame, WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), SC_CLOSE);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_MENU);
    EXPECT_TRUE(commands[0].posted);
    EXPECT_FALSE(WinIsWindowVisible(menu));
}

TEST_F(ControlsTest, MinimiseButtonSendsMinimize)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND minmax = WinWindowFromID(frame, FID_MINMAX);
    ASSERT_TRUE(minmax);
    MsgRecorder recorder;
    recorder.watch(frame);
    SWP button = position(minmax);
    session.click({ minmax, { button.cx / 2, button.cy / 2 } });
    auto commands = received(recorder, frame, WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), SC_MINIMIZE);
}

}
