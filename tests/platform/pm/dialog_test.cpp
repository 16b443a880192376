// Dialogs from templates: missing templates, dialog units, the modal loop and its timers.
#include "pm_fixture.h"

namespace {

// Loads dialogs by template id and checks three things: a missing template is reported through the
// return value, items are scaled from dialog units, and the modal loop keeps dispatching while the
// owner is disabled. The modal test runs on simulated time. An idle hook advances the clock, a
// timer window counts the ticks, and the third tick posts the command that ends WinDlgBox.
class DialogTest : public PmTest { };

TEST_F(DialogTest, AMissingTemplateFailsQuietly)
{
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc, NULLHANDLE, 555, nullptr), DID_ERROR);
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc, NULLHANDLE, 555, nullptr), NULLHANDLE);
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc, NULLHANDLE, 100, nullptr);
    ASSERT_TRUE(dlg);
    SWP frame {}, one {}, two {};
    WinQueryWindowPos(dlg, &frame);
    WinQueryWindowPos(WinWindowFromID(dlg, 101), &one);
    WinQueryWindowPos(WinWindowFromID(dlg, 102), &two);
    // Items 1 and 2 are 40 units wide, 48 units apart; the room inside the frame's border and
    // title bar is 160 by 80 units, and the items stand 8 units from its lower-left corner.
    RECTL room { 0, 0, frame.cx, frame.cy };
    // TRUE turns the frame's rectangle into the area inside it, in place.
    WinCalcFrameRect(dlg, &room, TRUE);
    EXPECT_GT(one.cx, 40);
    // Item one's own pixel size serves as the ruler, so no font size is written down here. If 40
    // units came to 60 pixels, the 48 units between the items would be 72.
    EXPECT_EQ(two.x - one.x, one.cx * 48 / 40);
    EXPECT_EQ(room.xRight - room.xLeft, one.cx * 4);
    // The room is 80 units high and equals five items, so an item is 16 units high. The 8 unit
    // margin is thus half an item's height and a fifth of its width.
    EXPECT_EQ(room.yTop - room.yBottom, one.cy * 5);
    EXPECT_EQ(one.x - room.xLeft, one.cx / 5);
    EXPECT_EQ(one.y - room.yBottom, one.cy / 2);
    EXPECT_GT(frame.cy - room.yTop, 20) << "the title bar is above the room";
    char text[16] = {};
    EXPECT_EQ(WinQueryDlgItemText(dlg, 102, sizeof text, text), 3u);
    EXPECT_STREQ(text, "two");
    EXPECT_TRUE(WinSetDlgItemText(dlg, 102, "zwei"));
    WinQueryDlgItemText(dlg, 102, sizeof text, text);
    EXPECT_STREQ(text, "zwei");
    EXPECT_FALSE(WinIsWindowVisible(dlg)) << "the template is not WS_VISIBLE";
    WinDestroyWindow(dlg);
}

// Window procedures are plain functions and can't capture anything, so the test and its two
// procedures share their state here.
HWND g_dialog = NULLHANDLE;
HWND g_owner = NULLHANDLE;
int g_ticks = 0;
BOOL g_owner_enabled_inside = TRUE;

MRESULT CountingDlgProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    // WinDlgBox returns only once the dialog is over, so the handle has to be picked up from
    // inside.
    if (msg == WM_INITDLG)
        g_dialog = hwnd;
    return WinDefDlgProc(hwnd, msg, m1, m2);
}

MRESULT TickingWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    // The owner's state is sampled during the third tick, while the dialog is still up; after
    // WinDlgBox returns the owner is enabled again and the check would prove nothing.
    if (msg == WM_TIMER && ++g_ticks == 3) {
        g_owner_enabled_inside = WinIsWindowEnabled(g_owner);
        WinPostMsg(g_dialog, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
    }
    return WinDefWindowProc(hwnd, msg, m1, m2);
}

TEST_F(DialogTest, TheModalLoopKeepsTimersRunningAndDisablesTheOwner)
{
    WinRegisterClass(hab, "test.ticking", TickingWndProc, 0, 0);
    HWND client = NULLHANDLE;
    g_owner = frame(FCF_DLGBORDER | FCF_TASKLIST, &client);
    HWND ticker
        = WinCreateWindow(HWND_OBJECT, "test.ticking", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    WinStartTimer(hab, ticker, 1, 1000);
    // Each idle turn moves the clock by exactly one timer period. Without the hook no tick would
    // come and the modal loop would have nothing to end it.
    pm::set_idle_hook([this] { session.advance(1000); });
    ULONG result = WinDlgBox(HWND_DESKTOP, client, CountingDlgProc, NULLHANDLE, 100, nullptr);
    // The hook captures this test object, so it must be removed before the object goes away.
    pm::set_idle_hook({});
    EXPECT_EQ(result, DID_OK);
    EXPECT_EQ(g_ticks, 3);
    EXPECT_FALSE(g_owner_enabled_inside);
    EXPECT_TRUE(WinIsWindowEnabled(g_owner));
    EXPECT_FALSE(WinIsWindow(hab, g_dialog));
}

}
