// The frame's controls: dragging the title bar, the system menu's Close, the minimise and
// close buttons.
#include "fixture.h"

#include <map>

namespace {

// Queues pointer input without running the loop, so that all of it has arrived before the
// first of its messages is handled, as when a touchpad taps faster than the program reads.
void queue_pointer(headless::Session& session, display::PointerEvent::Kind kind, POINTL at, int button = 1)
{
    display::PointerEvent e;
    e.kind = kind;
    e.button = button;
    e.screen = { at.x, at.y };
    e.time_ms = static_cast<std::uint32_t>(session.clock().monotonic_ms());
    session.driver()->inject_pointer(display::NoTopLevel, e);
}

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

// The release is read before the press's WM_BUTTON1DOWN reaches the title bar: the tracking
// that press asks for ends where the button came up, and later moves leave the frame alone.
TEST_F(ControlsTest, TitleBarClickFasterThanTheLoopLeavesNothingTracking)
{
    using Kind = display::PointerEvent::Kind;
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    SWP bar = position(title);
    POINTL at = headless::Where(title, POINTL { bar.cx / 2, bar.cy / 2 }).resolve();
    struct Case {
        char const* name;
        LONG dx, dy; // where the button comes up, from where it went down
    } const cases[] = {
        { "a click", 0, 0 },
        { "a flick", 40, -20 },
    };
    for (auto const& c : cases) {
        SWP before = position(frame);
        POINTL up { at.x + c.dx, at.y + c.dy };
        queue_pointer(session, Kind::Press, at);
        if (c.dx || c.dy)
            queue_pointer(session, Kind::Move, up, 0);
        queue_pointer(session, Kind::Release, up);
        session.pump();
        SWP done = position(frame);
        EXPECT_EQ(done.x, before.x + c.dx) << c.name;
        EXPECT_EQ(done.y, before.y + c.dy) << c.name;
        EXPECT_EQ(session.driver()->grab(), display::NoTopLevel) << c.name << ": input still grabbed";
        session.move(POINTL { up.x + 100, up.y + 60 });
        SWP later = position(frame);
        EXPECT_EQ(later.x, done.x) << c.name << ": the frame follows the pointer with no button held";
        EXPECT_EQ(later.y, done.y) << c.name;
        at = headless::Where(title, POINTL { bar.cx / 2, bar.cy / 2 }).resolve();
        session.move(at);
        session.advance(1000);
    }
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

// Restore and Minimize are offered where the frame has a minimise button, and only there:
// neither is listed nor chosen by its letter on a frame without one.
TEST_F(ControlsTest, SystemMenuOffersWhatTheFrameHas)
{
    struct Case {
        char const* name;
        ULONG buttons;
        ULONG items;
        std::vector<USHORT> commands; // of the letters r, n and m in turn
    } const cases[] = {
        { "minimise button", FCF_MINBUTTON, 5, { SC_RESTORE, SC_MINIMIZE, SC_MOVE } },
        { "minimise and close", FCF_MINBUTTON | FCF_CLOSEBUTTON, 5, { SC_RESTORE, SC_MINIMIZE, SC_MOVE } },
        { "close button only", FCF_CLOSEBUTTON, 3, { SC_MOVE } },
        { "no buttons", 0, 3, { SC_MOVE } },
    };
    for (auto const& c : cases) {
        HWND client = NULLHANDLE;
        HWND frame = standard_frame(&client, 200, 300, 320, 90, c.buttons);
        HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
        MsgRecorder recorder;
        recorder.watch(frame);
        recorder.ignore(WM_ADJUSTFRAMEPOS);
        std::vector<USHORT> chosen;
        for (char letter : { 'r', 'n', 'm' }) {
            session.click({ sysmenu, { 5, 5 } });
            HWND menu = shown_top_level(display::Role::Popup);
            ASSERT_TRUE(menu) << c.name;
            EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)), c.items) << c.name;
            session.key(letter);
            if (WinIsWindowVisible(menu))
                session.key(VK_ESC);
            for (auto const& r : received(recorder, frame, WM_SYSCOMMAND))
                chosen.push_back(SHORT1FROMMP(r.mp1));
            recorder.clear();
            session.key(VK_ESC); // ends the move that Move began
            WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE); // back from Minimize
            session.pump();
        }
        EXPECT_EQ(chosen, c.commands) << c.name;
        WinDestroyWindow(frame);
        session.pump();
    }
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

// A client that hears WM_CLOSE without ending the loop.
MRESULT StayingWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return msg == WM_CLOSE ? nullptr : PlainWndProc(hwnd, msg, mp1, mp2);
}

// One control holds the buttons the frame asks for, the close button at the right end; each
// click sends its command, and a press that leaves its button before the release sends none.
TEST_F(ControlsTest, MinimiseAndCloseButtonsSendTheirCommands)
{
    struct Case {
        char const* name;
        ULONG buttons;
        LONG width; // of the control
        LONG press_x; // in the control, and where the button comes up
        LONG release_x;
        USHORT command; // 0: none
    } const cases[] = {
        { "close alone", FCF_CLOSEBUTTON, 25, 12, 12, SC_CLOSE },
        { "minimise of both", FCF_MINBUTTON | FCF_CLOSEBUTTON, 50, 12, 12, SC_MINIMIZE },
        { "close of both", FCF_MINBUTTON | FCF_CLOSEBUTTON, 50, 37, 37, SC_CLOSE },
        { "off close onto minimise", FCF_MINBUTTON | FCF_CLOSEBUTTON, 50, 37, 12, 0 },
        { "off close out of the frame", FCF_CLOSEBUTTON, 25, 12, 60, 0 },
    };
    for (auto const& c : cases) {
        HWND client = NULLHANDLE;
        HWND frame = standard_frame(&client, 200, 300, 320, 90, c.buttons);
        HWND minmax = WinWindowFromID(frame, FID_MINMAX);
        ASSERT_TRUE(minmax) << c.name;
        WinSubclassWindow(client, StayingWndProc);
        SWP at = position(minmax);
        EXPECT_EQ(at.x + at.cx, 320 - 3) << c.name << ": at the right end of the title bar's row";
        EXPECT_EQ(at.cx, c.width) << c.name;
        EXPECT_EQ(position(WinWindowFromID(frame, FID_TITLEBAR)).cx, 320 - 6 - 25 - c.width) << c.name;
        MsgRecorder recorder;
        recorder.watch(frame);
        recorder.watch(client);
        session.press({ minmax, { c.press_x, 12 } });
        session.move({ minmax, { c.release_x, 12 } });
        session.release({ minmax, { c.release_x, 12 } });
        session.pump();
        auto commands = received(recorder, frame, WM_SYSCOMMAND);
        if (!c.command) {
            EXPECT_TRUE(commands.empty()) << c.name;
        } else {
            ASSERT_EQ(commands.size(), 1u) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), c.command) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_PUSHBUTTON) << c.name;
        }
        // SC_CLOSE goes on as the system menu's Close does: WM_CLOSE, which the frame hands its client.
        EXPECT_EQ(received(recorder, client, WM_CLOSE).size(), c.command == SC_CLOSE ? 1u : 0u) << c.name;
        WinDestroyWindow(frame);
        session.pump();
    }
}

// The close button: a raised square with a black cross of two strokes in its middle third.
TEST_F(ControlsTest, CloseButtonShowsACross)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client, 200, 300, 320, 90, FCF_CLOSEBUTTON);
    HWND minmax = WinWindowFromID(frame, FID_MINMAX);
    auto image = session.capture(frame);
    session.capture_png(frame, "/tmp/controls-close-button.png");
    auto at = [&](LONG x, LONG y) {
        POINTL p { x, y };
        WinMapWindowPoints(minmax, frame, &p, 1);
        return image.pixels[static_cast<std::size_t>(image.cy - 1 - p.y) * image.cx + p.x] & 0xFFFFFF;
    };
    struct Point {
        char const* name;
        LONG x, y;
        std::uint32_t rgb;
    } const points[] = {
        { "the bevel's light top", 12, 24, 0xFFFFFF },
        { "the bevel's shadow", 24, 0, 0x000000 },
        { "the crossing", 12, 12, 0x000000 },
        { "stroke, lower left", 8, 8, 0x000000 },
        { "stroke, lower right", 16, 8, 0x000000 },
        { "stroke, upper left", 8, 16, 0x000000 },
        { "stroke, upper right", 16, 16, 0x000000 },
        { "between the strokes, above", 12, 16, 0xCCCCCC },
        { "between the strokes, below", 12, 8, 0xCCCCCC },
        { "between the strokes, left", 8, 12, 0xCCCCCC },
        { "outside the cross", 5, 12, 0xCCCCCC },
    };
    for (auto const& p : points)
        EXPECT_EQ(at(p.x, p.y), p.rgb) << p.name;
}

}

namespace {

// The focus-in that a click on the frame causes may be read after that click has opened the
// system menu. The menu keeps the keyboard all the same.
TEST_F(ControlsTest, SystemMenuKeepsTheKeyboardWhenTheFrameGetsTheFocusLate)
{
    struct Case {
        char const* name;
        std::vector<USHORT> vkeys;
        char mnemonic;
        USHORT command; // 0: none, the menu closes without choosing
    } const cases[] = {
        { "Escape", { VK_ESC }, 0, 0 },
        { "Down, Enter", { VK_DOWN, VK_ENTER }, 0, SC_RESTORE },
        { "End, Up, Enter", { VK_END, VK_UP, VK_ENTER }, 0, SC_MINIMIZE },
        { "mnemonic r", {}, 'r', SC_RESTORE },
    };
    for (auto const& c : cases) {
        HWND client = NULLHANDLE;
        HWND frame = standard_frame(&client);
        HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
        MsgRecorder recorder;
        recorder.watch(frame);
        session.click({ sysmenu, { 5, 5 } });
        HWND menu = shown_top_level(display::Role::Popup);
        ASSERT_TRUE(menu) << c.name;
        session.driver()->inject_focus(session.top_level(frame), true);
        session.pump();
        for (USHORT vkey : c.vkeys)
            session.key(vkey);
        if (c.mnemonic)
            session.key(c.mnemonic);
        EXPECT_FALSE(WinIsWindowVisible(menu)) << c.name << ": the keys did not reach the menu";
        auto commands = received(recorder, frame, WM_SYSCOMMAND);
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), c.command) << c.name;
        } else {
            EXPECT_TRUE(commands.empty()) << c.name;
        }
        // Closed, the menu gives the keyboard back to the window that had it.
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client) << c.name;
        WinDestroyWindow(frame);
        session.pump();
    }
}

}

namespace {

// Flush with the screen's bottom there is no room under the button: the menu opens above
// the title bar, and a second click on the button shuts it without choosing anything.
TEST_F(ControlsTest, SystemMenuAtTheBottomEdgeOpensAboveTheTitleBar)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client, 200, 0);
    HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
    SWP button = position(sysmenu);
    MsgRecorder recorder;
    recorder.watch(frame);
    session.click({ sysmenu, { button.cx / 2, button.cy / 2 } });
    HWND menu = shown_top_level(display::Role::Popup);
    ASSERT_TRUE(menu);
    SWP swp = position(menu);
    POINTL top_left { 0, button.cy };
    WinMapWindowPoints(sysmenu, HWND_DESKTOP, &top_left, 1);
    EXPECT_EQ(swp.x, top_left.x);
    EXPECT_EQ(swp.y, top_left.y) << "the menu's lower edge is the title bar's top";
    session.capture_screen_png("/tmp/controls-sysmenu-bottom.png");

    session.click({ sysmenu, { button.cx / 2, button.cy / 2 } });
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_TRUE(received(recorder, frame, WM_SYSCOMMAND).empty()) << "the second click chose an item";
}

}

namespace {

// The system-menu button shows the frame's icon (resource 1: a grey casing around a black
// panel with green digits, a red and a blue button), shrunk into the square in its bevel.
TEST_F(ControlsTest, SystemMenuButtonShowsTheFrameIcon)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
    SWP button = position(sysmenu);
    ASSERT_EQ(button.cx, 25);
    ASSERT_EQ(button.cy, 25);
    auto image = session.capture(frame);
    session.capture_png(frame, "/tmp/controls-sysmenu-icon.png");
    // Colours by button coordinates (origin lower left, 21 x 21 inside a 2-pixel bevel).
    auto at = [&](LONG x, LONG y) {
        POINTL p { x, y };
        WinMapWindowPoints(sysmenu, frame, &p, 1);
        return image.pixels[static_cast<std::size_t>(image.cy - 1 - p.y) * image.cx + p.x] & 0xFFFFFF;
    };
    std::map<std::uint32_t, int> inside;
    for (LONG y = 2; y < 23; ++y)
        for (LONG x = 2; x < 23; ++x)
            ++inside[at(x, y)];
    EXPECT_GT(inside[0x000000], 60) << "the black panel";
    EXPECT_GT(inside[0x00FF00], 15) << "the green digits";
    EXPECT_GT(inside[0xCCCCCC], 60) << "the grey casing";
    EXPECT_GT(inside[0xFF0000], 0) << "the red button";
    EXPECT_GT(inside[0x0000FF], 0) << "the blue button";
    EXPECT_EQ(at(12, 20), 0xCCCCCCu) << "the casing above the panel";
    EXPECT_EQ(at(12, 4), 0x000000u) << "the panel below the digits";
    EXPECT_EQ(at(0, 24), 0xFFFFFFu) << "the bevel stays";
}

}
