// The modal loop: nested dialogs unwind in order, owners are disabled and the focus comes
// back; placement against the owner or the screen; the dialog items' numbers.
#include "dialog_fixture.h"
#include "pm/window.h"

#include <algorithm>
#include <functional>

namespace {

// Runs dialogs 230 and 240 modally over an owner window and checks results, focus, placement and
// blocked input. WinDlgBox does not return until the dialog is dismissed, so each test first
// installs a script whose steps run inside the modal loop, and the last steps dismiss the dialogs.
// The steps write into the test's locals by reference, and the checks mostly follow once WinDlgBox
// has returned. The idle hook is then cleared, before those locals go away. The procedure here
// records commands and leaves the rest to the default one.
MRESULT PlainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        g_heard.commands.push_back(SHORT1FROMMP(mp1));
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Gives each test a visible frame with a button as its client. The client holds the focus and is
// passed as the dialogs' owner, while the frame is what gets disabled.
class ModalTest : public DialogTest {
public:
    ModalTest()
    {
        ULONG flags = FCF_TITLEBAR | FCF_DLGBORDER | FCF_TASKLIST;
        owner_frame
            = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, WC_BUTTON, "Owner", 0, NULLHANDLE, 1, &owner);
        WinSetWindowPos(owner_frame, HWND_TOP, 300, 200, 200, 100, SWP_MOVE | SWP_SIZE);
        WinSetFocus(HWND_DESKTOP, owner);
        session.pump();
    }

    HWND owner_frame { NULLHANDLE };
    HWND owner { NULLHANDLE };
};

// Counts WM_TIMER messages only. The list is fetched once, so that both iterators belong to the
// same container.
std::size_t received_count(MsgRecorder const& recorder)
{
    auto all = recorder.messages();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), WM_TIMER));
}

// Finds a running modal dialog by id, since WinDlgBox hands out no handle. The last condition
// admits only windows whose parent has no parent itself, that is children of the desktop, so a
// control with the same id is not taken for a dialog. Gives NULLHANDLE if none is shown.
HWND shown_dialog(ULONG id)
{
    for (HWND h : pm::all_windows())
        if (WinQueryWindowUShort(h, QWS_ID) == id && WinIsWindowVisible(h)
            && !WinQueryWindow(WinQueryWindow(h, QW_PARENT), QW_PARENT))
            return h;
    return NULLHANDLE;
}

TEST_F(ModalTest, NestedDialogsUnwindInOrderAndGiveTheFocusBack)
{
    HWND outer = NULLHANDLE, inner = NULLHANDLE;
    // The starting values are the opposite of what is expected, so a step that never ran makes the
    // checks fail.
    bool owner_enabled = true, outer_enabled = true, inner_alive_after_outer_dismissed = false;
    ULONG inner_result = 0;
    std::vector<char const*> order;
    session.run_script({
        [&] {
            outer = shown_dialog(230);
            owner_enabled = WinIsWindowEnabled(owner_frame);
            // The inner dialog is owned by the outer one's button, so the outer one is disabled.
            inner_result = WinDlgBox(HWND_DESKTOP, WinWindowFromID(outer, 231), PlainDlgProc, NULLHANDLE, 240, nullptr);
            order.push_back("inner returned");
            EXPECT_EQ(focus_id(), 231) << "the focus is back on the outer dialog's button";
        },
        [&] {
            inner = shown_dialog(240);
            outer_enabled = WinIsWindowEnabled(outer);
            WinDismissDlg(outer, 7); // the outer loop must wait for the inner one
        },
        [&] {
            // The outer dialog already has its result 7, yet its loop cannot return while the
            // inner call is on the stack above it. Dismissing the inner one with 9 lets both
            // unwind, inner first.
            inner_alive_after_outer_dismissed = WinIsWindowVisible(inner);
            WinDismissDlg(inner, 9);
        },
    });
    ULONG outer_result = WinDlgBox(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 230, nullptr);
    order.push_back("outer returned");
    // Removes the hook that drives the script, whose steps refer to this function's locals.
    pm::set_idle_hook({});

    EXPECT_EQ(outer_result, 7u);
    EXPECT_EQ(inner_result, 9u);
    EXPECT_EQ(order, (std::vector<char const*> { "inner returned", "outer returned" }));
    EXPECT_TRUE(inner_alive_after_outer_dismissed);
    EXPECT_FALSE(owner_enabled);
    EXPECT_FALSE(outer_enabled);
    EXPECT_TRUE(WinIsWindowEnabled(owner_frame));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owner) << "the focus is back where it was";
}

// The display's keyboard focus goes to the dialog while it runs and then to its owner's
// window, whether the owner had the focus before or never had it.
TEST_F(ModalTest, TheDialogTakesTheKeyboardAndGivesItToTheOwner)
{
    // In the second case nothing had the focus to give back, and the owner must get it all the
    // same.
    struct Case {
        char const* name;
        HWND focus_before;
        HWND focus_after;
    } const cases[] = {
        { "the owner had the focus", owner, owner },
        { "nothing had the focus", NULLHANDLE, owner },
    };
    for (auto const& c : cases) {
        WinSetFocus(HWND_DESKTOP, c.focus_before);
        session.pump();
        // These are the display's top-level windows, checked apart from the focus that
        // WinQueryFocus reports: one can be right while the other is wrong.
        display::TopLevel while_up = display::NoTopLevel, dialog = display::NoTopLevel;
        session.run_script({ [&] {
            HWND shown = shown_dialog(230);
            dialog = session.top_level(shown);
            while_up = session.driver()->focused();
            WinDismissDlg(shown, DID_OK);
        } });
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 230, nullptr), DID_OK) << c.name;
        pm::set_idle_hook({});
        EXPECT_EQ(while_up, dialog) << c.name << ": the dialog did not take the keyboard";
        EXPECT_EQ(session.driver()->focused(), session.top_level(owner_frame)) << c.name;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.focus_after) << c.name;
    }
}

// While a dialog runs, its owner takes no input: a focus the window manager gives it, a click,
// its menu keys and a close request each leave the owner alone and go to the dialog, which
// comes back (from minimised too) with the keyboard on the control that had it.
TEST_F(ModalTest, TheDisabledOwnerHandsItsInputToTheDialog)
{
    auto* d = session.driver();
    display::TopLevel const owner_top = session.top_level(owner_frame);
    // Reports what a window manager would when the user picks the owner: the dialog loses the
    // keyboard, then the owner gains it.
    auto focus_owner = [&](display::TopLevel dialog) {
        d->inject_focus(dialog, false);
        d->inject_focus(owner_top, true);
        session.pump();
    };
    // Goes to the owner's top level directly, whichever window has the focus, as a key would that
    // arrived before the focus was handed on.
    auto menu_key = [&](USHORT vkey, unsigned modifiers) {
        for (bool down : { true, false })
            d->inject_key(owner_top, { down, vkey, 0, modifiers, 0 });
        session.pump();
    };
    struct Case {
        char const* name;
        bool minimised;
        std::function<void(display::TopLevel dialog)> act;
    } const cases[] = {
        { "the window manager focuses the owner", false, focus_owner },
        { "a click on the owner", false,
            [&](display::TopLevel) {
                session.click(headless::Where(owner_frame, { 5, 5 }));
            } },
        { "a click with the dialog minimised", true,
            [&](display::TopLevel) {
                session.click(headless::Where(owner_frame, { 5, 5 }));
            } },
        { "focus and Shift+F10", false,
            [&](display::TopLevel dialog) {
                focus_owner(dialog);
                menu_key(VK_F10, display::ModShift);
            } },
        { "focus and the Menu key, minimised", true,
            [&](display::TopLevel dialog) {
                focus_owner(dialog);
                menu_key(VK_MENU, 0);
            } },
        { "the window manager's close", false, [&](display::TopLevel) { session.request_close(owner_frame); } },
    };
    for (auto const& c : cases) {
        MsgRecorder recorder;
        recorder.watch(owner);
        recorder.watch(owner_frame);
        // Both start at the failing value, so the checks cannot pass unless the step ran.
        bool focusable_while_up = true, minimised_after = true;
        display::TopLevel dialog_top = display::NoTopLevel, focus_after = display::NoTopLevel;
        USHORT focus_id_after = 0;
        std::vector<Received> heard;
        session.run_script({ [&] {
            HWND dialog = shown_dialog(230);
            dialog_top = session.top_level(dialog);
            // The display is also told that the owner takes no focus while disabled. The check
            // after WinDlgBox makes sure that this is undone.
            focusable_while_up = session.info(owner_frame)->focusable;
            if (c.minimised)
                WinSetWindowPos(dialog, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
            c.act(dialog_top);
            focus_after = d->focused();
            focus_id_after = focus_id();
            minimised_after = session.minimized(dialog);
            // Copied before the dismissal, because the owner rightly gets the focus back
            // afterwards and that WM_SETFOCUS must not count against it.
            heard = recorder.log();
            WinDismissDlg(dialog, DID_OK);
        } });
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 230, nullptr), DID_OK) << c.name;
        pm::set_idle_hook({});
        EXPECT_FALSE(focusable_while_up) << c.name;
        EXPECT_TRUE(session.info(owner_frame)->focusable) << c.name << ": focusable again after the dialog";
        EXPECT_EQ(focus_after, dialog_top) << c.name << ": the display's focus";
        EXPECT_EQ(focus_id_after, 231) << c.name << ": the dialog's control keeps the focus";
        EXPECT_FALSE(minimised_after) << c.name;
        for (auto const& r : heard) {
            bool input = r.msg == WM_CONTEXTMENU || r.msg == WM_CLOSE || r.msg == WM_BUTTON1DOWN || r.msg == WM_CHAR;
            // A nonzero mp2 means the window gains the focus. Losing it is allowed, as the owner
            // does when the dialog opens.
            bool gained_focus = r.msg == WM_SETFOCUS && LONGFROMMP(r.mp2);
            EXPECT_FALSE(input || gained_focus) << c.name << ": the owner heard message 0x" << std::hex << r.msg;
        }
    }
}

// With a box over the dialog, a click on the owner or on the dialog goes to the box.
TEST_F(ModalTest, InputForAnOuterWindowGoesToTheInnermostDialog)
{
    std::vector<USHORT> focus_after;
    session.run_script({
        [&] {
            HWND outer = shown_dialog(230);
            WinDlgBox(HWND_DESKTOP, WinWindowFromID(outer, 231), PlainDlgProc, NULLHANDLE, 240, nullptr);
        },
        [&] {
            HWND outer = shown_dialog(230), inner = shown_dialog(240);
            for (HWND clicked : { owner_frame, outer }) {
                // With the focus cleared before each click, 241 can only come from the click being
                // passed on to the inner dialog.
                WinSetFocus(HWND_DESKTOP, NULLHANDLE);
                session.click(headless::Where(clicked, { 3, 3 }));
                focus_after.push_back(focus_id());
            }
            // The inner dialog goes first, in the order in which the nested loops return.
            WinDismissDlg(inner, DID_OK);
            WinDismissDlg(outer, DID_OK);
        },
    });
    WinDlgBox(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 230, nullptr);
    pm::set_idle_hook({});
    EXPECT_EQ(focus_after, (std::vector<USHORT> { 241, 241 }));
}

TEST_F(ModalTest, TheOwnersTimersRunWhileTheDialogIsUp)
{
    MsgRecorder recorder;
    recorder.watch(owner);
    WinStartTimer(hab, owner, 1, 1000);
    std::size_t ticks = 0;
    // Advances the session's clock by one timer period of 1000 ms, so three steps should give
    // exactly three ticks.
    auto second = [&] { session.advance(1000); };
    session.run_script({ second, second, second, [&] {
                            // Counted before the dismissal, so that only ticks delivered during
                            // the modal loop are included.
                            ticks = received_count(recorder);
                            WinDismissDlg(shown_dialog(230), DID_OK);
                        } });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 230, nullptr), DID_OK);
    pm::set_idle_hook({});
    EXPECT_EQ(ticks, 3u);
}

TEST_F(ModalTest, ADialogStandsAgainstItsOwnerUnlessScreenAligned)
{
    HWND relative = WinLoadDlg(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 230, nullptr);
    HWND aligned = WinLoadDlg(HWND_DESKTOP, owner, PlainDlgProc, NULLHANDLE, 240, nullptr);
    SWP r {}, a {}, o {};
    WinQueryWindowPos(relative, &r);
    WinQueryWindowPos(aligned, &a);
    WinQueryWindowPos(owner, &o);
    // The client's position is relative to its frame, so it is mapped from the frame to the
    // desktop to compare with the dialogs' screen positions.
    POINTL client_origin { o.x, o.y };
    WinMapWindowPoints(owner_frame, HWND_DESKTOP, &client_origin, 1);
    // The two templates have the same offset, so the difference between the dialogs is just the
    // owner's origin.
    EXPECT_EQ(r.x - a.x, client_origin.x);
    EXPECT_EQ(r.y - a.y, client_origin.y);
    EXPECT_GT(a.x, 0);
}

// The value is a SHORT even for unsigned numbers: 40000 keeps its 16 bits and reads as 40000 -
// 65536 = -25536. A refused text is expected to leave 0.
struct ShortCase {
    char const* text;
    BOOL is_signed;
    BOOL ok;
    SHORT value;
};

// Unsigned numbers run from 0 to 65535 and signed ones from -32768 to 32767, so 40000 is good only
// as unsigned. Blanks around a number are accepted, but trailing letters, a lone minus and an
// empty text are not.
TEST_F(DialogTest, DialogItemNumbersSignedAndUnsigned)
{
    HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, PlainDlgProc, NULLHANDLE, 230, nullptr);
    ShortCase const cases[] = {
        { "110", FALSE, TRUE, 110 },
        { "40000", FALSE, TRUE, static_cast<SHORT>(40000) },
        { "65535", FALSE, TRUE, static_cast<SHORT>(65535) },
        { "65536", FALSE, FALSE, 0 },
        { "40000", TRUE, FALSE, 0 },
        { "-5", TRUE, TRUE, -5 },
        { "-32768", TRUE, TRUE, -32768 },
        { "-32769", TRUE, FALSE, 0 },
        { "-5", FALSE, FALSE, 0 },
        { " 12 ", FALSE, TRUE, 12 },
        { "12a", FALSE, FALSE, 0 },
        { "", FALSE, FALSE, 0 },
        { "-", TRUE, FALSE, 0 },
    };
    for (auto const& c : cases) {
        WinSetDlgItemText(dialog, 231, c.text);
        SHORT value = 0;
        EXPECT_EQ(WinQueryDlgItemShort(dialog, 231, &value, c.is_signed), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    SHORT untouched = 0;
    EXPECT_FALSE(WinQueryDlgItemShort(dialog, 999, &untouched, FALSE)) << "no such item";

    char text[16] = {};
    EXPECT_TRUE(WinSetDlgItemShort(dialog, 231, 40000, FALSE));
    WinQueryDlgItemText(dialog, 231, sizeof text, text);
    EXPECT_STREQ(text, "40000");
    // The same 16 bits written as a signed number come out as -25536.
    WinSetDlgItemShort(dialog, 231, 40000, TRUE);
    WinQueryDlgItemText(dialog, 231, sizeof text, text);
    EXPECT_STREQ(text, "-25536");
    WinDestroyWindow(dialog);
}

}
