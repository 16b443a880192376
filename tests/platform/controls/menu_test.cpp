// Popup menus: menu 9 of the program's resources, shown, chosen from and dismissed.
#include "fixture.h"

#include <functional>

namespace {

// Drives a popup menu through a headless session and checks what its owner and the screen see. The
// fixture makes an owner window and loads menu 9 for it, still hidden. Tests then show it, feed
// pointer or key input, and pump the session before reading visibility, capture, pixels or
// recorded messages. Points are in PM terms, with y growing upwards, so the menu hangs down from
// the point it is opened at.
constexpr ULONG popup_flags = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;

class MenuTest : public ControlsTest {
public:
    MenuTest()
    {
        owner = plain_window(100, 100, 400, 40);
        menu = WinLoadMenu(owner, NULLHANDLE, 9);
        const char font[] = "9.WarpSans Bold";
        WinSetPresParam(menu, PP_FONTNAMESIZE, sizeof font - 1, const_cast<char*>(font));
    }

    // The point is relative to the owner, which stands at (100, 100): the defaults put the menu's
    // upper-left corner at (150, 120) on the screen. The pump lets the menu appear before the
    // caller looks at it.
    void popup(LONG x = 50, LONG y = 20) { WinPopupMenu(owner, owner, menu, x, y, 0, popup_flags), session.pump(); }

    // A point inside the item at index (0 is the top), in the menu's coordinates.
    POINTL item_point(int index)
    {
        SWP swp = position(menu);
        // The layout is worked out from the window's height, so it holds for whatever height the
        // font gives. At a height of 93, each text item gets (93 - 6 - 7) / 4 = 20.
        LONG item_cy = (swp.cy - 6 - 7) / 4; // four text items and a separator, between border and margins
        LONG top = swp.cy - 3;
        // Walks down from the top edge, taking 7 for the separator at index 3. At a height of 93,
        // index 4 starts at 90 - 60 - 7 = 23 and its middle is at 13.
        for (int i = 0; i < index; ++i)
            top -= i == 3 ? 7 : item_cy;
        LONG half = index == 3 ? 3 : item_cy / 2;
        return { swp.cx / 2, top - half };
    }

    HWND owner { NULLHANDLE };
    HWND menu { NULLHANDLE };
};

TEST_F(MenuTest, LoadsMenuNineHiddenAndShowsItOnRequest)
{
    ASSERT_TRUE(menu);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)), 5u);
    EXPECT_FALSE(WinIsWindowVisible(menu));
    popup(50, 20);
    EXPECT_TRUE(WinIsWindowVisible(menu));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), menu);
    EXPECT_EQ(session.info(menu)->role, display::Role::Popup);
    // Its upper-left corner is at the point asked for.
    SWP swp = position(menu);
    EXPECT_EQ(swp.x, 150);
    EXPECT_EQ(swp.y + swp.cy, 120);

    // The highlight follows the pointer: the item under it turns dark blue.
    POINTL over = item_point(1);
    session.move({ menu, over });
    auto image = session.capture(menu);
    // Image rows run from the top down while y runs up, hence the flip. Column 5 is near the left
    // edge, away from the pointer's own x in the middle of the item.
    auto pixel = image.pixels[static_cast<size_t>((image.cy - 1 - over.y) * image.cx + 5)];
    EXPECT_EQ(pixel, 0xFF000080u);
    session.capture_screen_png("/tmp/controls-menu-screen.png");
    session.capture_png(menu, "/tmp/controls-menu.png");
}

// The owner of a running dialog is disabled: its menu waits until it is enabled again.
TEST_F(MenuTest, OpensForNoWindowInsideADisabledOne)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND inner = WinLoadMenu(client, NULLHANDLE, 9);
    // Two ways to be disabled: the menu's owner itself, or the frame around a client that is still
    // enabled. Each round enables the window again and repeats the same call, which shows that
    // only the disabling held the menu back.
    for (HWND disabled : { owner, frame }) {
        HWND menu_owner = disabled == owner ? owner : client;
        HWND shown = disabled == owner ? menu : inner;
        WinEnableWindow(disabled, FALSE);
        EXPECT_FALSE(WinPopupMenu(menu_owner, menu_owner, shown, 20, 10, 0, popup_flags));
        session.pump();
        EXPECT_FALSE(WinIsWindowVisible(shown));
        WinEnableWindow(disabled, TRUE);
        EXPECT_TRUE(WinPopupMenu(menu_owner, menu_owner, shown, 20, 10, 0, popup_flags));
        session.pump();
        EXPECT_TRUE(WinIsWindowVisible(shown));
        WinSendMsg(shown, MM_DISMISS, nullptr, nullptr);
        session.pump();
    }
}

// One row of the table: what the user does to the open menu, and what the owner and the screen
// must show afterwards.
struct ChoiceCase {
    char const* name;
    std::function<void(MenuTest&)> act;
    USHORT command; // 0: none
    bool still_shown;
    bool opened_under_pointer { false }; // the pointer rests on the first item as the menu opens
};

TEST_F(MenuTest, ChoosesAndDismisses)
{
    std::vector<ChoiceCase> const cases = {
        { "Down, Enter: the first item", [](MenuTest& t) { t.session.key(VK_DOWN), t.session.key(VK_ENTER); }, 6,
            false },
        { "Down x4 skips the separator",
            [](MenuTest& t) {
                // With nothing highlighted at first, the four presses go to indexes 0, 1, 2 and
                // then 4, the last item, whose command is 3.
                for (int i = 0; i < 4; ++i)
                    t.session.key(VK_DOWN);
                t.session.key(VK_ENTER);
            },
            3, false },
        { "Up from nothing: the last item", [](MenuTest& t) { t.session.key(VK_UP), t.session.key(VK_ENTER); }, 3,
            false },
        { "mnemonic c: Copy", [](MenuTest& t) { t.session.key('c'); }, 7, false },
        { "mnemonic S upper case: Settings", [](MenuTest& t) { t.session.key('S'); }, 6, false },
        { "Esc dismisses", [](MenuTest& t) { t.session.key(VK_ESC); }, 0, false },
        { "a press outside dismisses",
            [](MenuTest& t) {
                t.session.click({ 900, 700 });
            },
            0, false },
        { "a click on the separator chooses nothing",
            [](MenuTest& t) {
                t.session.click({ t.menu, t.item_point(3) });
            },
            0, true },
        { "a click on CheckPOP",
            [](MenuTest& t) {
                t.session.click({ t.menu, t.item_point(1) });
            },
            8, false },
        { "button 2 let go where the menu opened chooses nothing",
            [](MenuTest& t) {
                // A release with no press before it, as when the press of button 2 is what opened
                // the menu: the item under the pointer must not be taken as chosen.
                t.session.release({ t.menu, t.item_point(0) }, 2);
            },
            0, true, true },
    };
    for (auto const& c : cases) {
        MsgRecorder recorder;
        recorder.watch(owner);
        // Takes the pointer off the menu's area, so that a place left by the case before cannot
        // highlight an item and upset the keyboard cases that start from nothing.
        session.move({ 0, 0 });
        if (c.opened_under_pointer) {
            popup(); // once, to learn where the first item will be
            SWP swp = position(menu);
            POINTL at = item_point(0);
            WinSendMsg(menu, MM_DISMISS, nullptr, nullptr);
            // The item's point is in the menu's coordinates; adding the menu's position gives the
            // screen point, needed because the menu is hidden again by now.
            session.move({ swp.x + at.x, swp.y + at.y });
        }
        popup();
        // Drops what opening the menu sent, and the WM_MENUEND of the trial popup if there was
        // one, so that the counts below cover the action alone.
        recorder.clear();
        c.act(*this);
        session.pump();
        auto commands = received(recorder, owner, WM_COMMAND);
        if (c.command) {
            // Has to stop the test on failure, since the next lines read the first element.
            ASSERT_EQ(commands.size(), 1u) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), c.command) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_MENU) << c.name;
        } else {
            EXPECT_TRUE(commands.empty()) << c.name;
        }
        EXPECT_EQ(WinIsWindowVisible(menu), c.still_shown ? TRUE : FALSE) << c.name;
        if (!c.still_shown) {
            EXPECT_EQ(received(recorder, owner, WM_MENUEND).size(), 1u) << c.name;
            EXPECT_NE(WinQueryCapture(HWND_DESKTOP), menu) << c.name;
        }
        // Cases that leave the menu up would otherwise hand it on, still open, to the next one.
        WinSendMsg(menu, MM_DISMISS, nullptr, nullptr);
    }
}

TEST_F(MenuTest, StaysOnTheScreenNearTheRightEdge)
{
    // Only 4 pixels remain between x 1020 and the right edge at 1024, so the menu has to move
    // left. Its top stays at 300, and the width check rules out a menu squeezed into the gap.
    WinPopupMenu(HWND_DESKTOP, owner, menu, 1020, 300, 0, popup_flags);
    session.pump();
    SWP swp = position(menu);
    EXPECT_EQ(swp.x + swp.cx, 1024);
    EXPECT_EQ(swp.y + swp.cy, 300);
    EXPECT_GT(swp.cx, 40);
}

// Two quick clicks can ask for a second context menu before the first holds the capture:
// the second takes the first one's place, and Esc then leaves no menu on the screen.
TEST_F(MenuTest, ASecondPopupShutsTheOneShowing)
{
    // Gives the focus a known home, to be compared once both menus have gone.
    WinSetFocus(HWND_DESKTOP, owner);
    MsgRecorder recorder;
    recorder.watch(owner);
    popup();
    HWND second = WinLoadMenu(owner, NULLHANDLE, 9);
    ASSERT_TRUE(WinIsWindow(hab, menu)) << "a shown menu is kept";
    WinPopupMenu(owner, owner, second, 60, 20, 0, popup_flags);
    session.pump();
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_TRUE(WinIsWindowVisible(second));
    // Counted before Esc is pressed, so this one message belongs to the first menu, shut by the
    // second.
    EXPECT_EQ(received(recorder, owner, WM_MENUEND).size(), 1u);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), second);
    session.key(VK_ESC);
    EXPECT_FALSE(WinIsWindowVisible(second));
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owner) << "the focus goes back past both menus";
}

// The counterpart of loading while the menu is shown: a hidden menu of the same owner and id is
// destroyed by the next load, and its old handle stops being a window.
TEST_F(MenuTest, ReloadingReplacesTheHiddenMenu)
{
    HWND again = WinLoadMenu(owner, NULLHANDLE, 9);
    EXPECT_TRUE(WinIsWindow(hab, again));
    EXPECT_FALSE(WinIsWindow(hab, menu));
    EXPECT_FALSE(WinIsWindowVisible(menu));
}

}
