// The dialog manager's keyboard: tab order across a nested page, arrows in a group,
// mnemonics, Enter, Esc, the close request and button, and keys that go on to a page's owner.
#include "dialog_fixture.h"

namespace {

// Drives a modeless or modal dialog from template 200 with synthetic keys and checks where the
// focus lands and what was heard. KeysDlgProc loads two page dialogs into control 209 and records
// commands and notifications in g_heard, as PageDlgProc does for the pages. KeysTest opens the
// dialog modeless for the focus tests, while the last test runs it through WinDlgBox to read its
// result. g_page and g_modal are shared by the procedures and the tests, so g_modal has to be set
// before a dialog gets its first command.
HWND g_page = NULLHANDLE;
// Decides whether a command may end the dialog: when false KeysDlgProc swallows it after
// recording, when true the default procedure dismisses the dialog with the command's id.
bool g_modal = false;

MRESULT PageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        g_heard.commands.push_back(SHORT1FROMMP(mp1));
    // The control id goes in the high half and the notification code in the low half, so one
    // number such as 203 << 16 | BN_CLICKED stands for both.
    if (msg == WM_CONTROL)
        g_heard.controls.push_back(SHORT1FROMMP(mp1) << 16 | SHORT2FROMMP(mp1));
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT KeysDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        HWND holder = WinWindowFromID(hwnd, 209);
        // Control 209 is both parent and owner of the page, so keys the page does not use go to
        // 209 and from there towards the dialog.
        g_page = WinLoadDlg(holder, holder, PageDlgProc, NULLHANDLE, 210, nullptr);
        WinShowWindow(g_page, TRUE);
        WinLoadDlg(holder, holder, PageDlgProc, NULLHANDLE, 220, nullptr); // stays hidden
        // Falls through to the default procedure, whose FALSE answer leaves the choice of the
        // first focus to the dialog manager.
        break;
    }
    case WM_COMMAND:
        g_heard.commands.push_back(SHORT1FROMMP(mp1));
        // WinDefDlgProc dismisses a dialog on WM_COMMAND. Returning here keeps the modeless dialog
        // up, so one test can send it several commands.
        if (!g_modal)
            return nullptr;
        break;
    case WM_CONTROL:
        g_heard.controls.push_back(SHORT1FROMMP(mp1) << 16 | SHORT2FROMMP(mp1));
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class KeysTest : public DialogTest {
public:
    KeysTest()
    {
        // Reset for each test, because the modal test leaves it true and these tests need a dialog
        // that survives its commands.
        g_modal = false;
        dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, KeysDlgProc, NULLHANDLE, 200, nullptr);
        session.pump();
    }
    ~KeysTest() override { WinDestroyWindow(dialog); }

    // Focus on a control of the dialog or of its page.
    void focus(ULONG id)
    {
        // The dialog is searched first and the page second, so an id on the page is found only if
        // the dialog has no item of that id. A failed ASSERT leaves this function, not the calling
        // test.
        HWND target = item(dialog, id) ? item(dialog, id) : item(g_page, id);
        ASSERT_TRUE(target) << id;
        WinSetFocus(HWND_DESKTOP, target);
    }

    HWND dialog { NULLHANDLE };
};

TEST_F(KeysTest, TabWalksTheTabStopsIntoTheVisiblePageAndBack)
{
    ASSERT_TRUE(dialog);
    EXPECT_EQ(focus_id(), 202) << "WM_INITDLG answered FALSE: the first tab stop has the focus";
    // The static and the radio without WS_TABSTOP are passed over, and so is the hidden page.
    std::vector<USHORT> const forward { 203, 204, 207, 208, 209, 211, 212, 202 };
    for (USHORT expected : forward) {
        session.key(VK_TAB);
        EXPECT_EQ(focus_id(), expected) << "Tab";
    }
    // The forward walk ended on 202, the last entry, so the way back starts one before it, at 212,
    // and ends at 203.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        session.key(VK_BACKTAB, display::ModShift);
        EXPECT_EQ(focus_id(), *it) << "Shift+Tab";
    }
    // From 203 the first Shift+Tab reaches 202, and the second has to wrap to 212 on the page.
    session.key(VK_BACKTAB, display::ModShift);
    session.key(VK_BACKTAB, display::ModShift);
    EXPECT_EQ(focus_id(), 212) << "Shift+Tab from the first tab stop wraps to the last";
}

TEST_F(KeysTest, ArrowsMoveWithinTheGroupAndClickTheRadioButtons)
{
    focus(204);
    session.key(VK_RIGHT);
    EXPECT_EQ(focus_id(), 205);
    EXPECT_EQ(checked(dialog, 205), 1);
    EXPECT_EQ(checked(dialog, 204), 0);
    session.key(VK_DOWN);
    EXPECT_EQ(focus_id(), 204) << "the group ends before the static with WS_GROUP";
    EXPECT_EQ(checked(dialog, 204), 1);
    session.key(VK_UP);
    EXPECT_EQ(focus_id(), 205);
    focus(203);
    session.key(VK_DOWN);
    EXPECT_EQ(focus_id(), 203) << "a group of one";
    EXPECT_EQ(checked(dialog, 203), 0) << "arrows click radio buttons only";
}

// One key press and all it may cause: the focus afterwards, command ids, packed control
// notifications and characters taken by the typing control. An empty list means that nothing of
// that sort may be heard.
struct MnemonicCase {
    char const* name;
    ULONG focus_before;
    char letter;
    unsigned modifiers;
    ULONG focus_after;
    std::vector<ULONG> commands;
    std::vector<ULONG> controls;
    std::vector<ULONG> typed;
};

TEST_F(KeysTest, MnemonicsFocusAndClick)
{
    constexpr unsigned alt = display::ModAlt;
    MnemonicCase const cases[] = {
        { "plain letter of a check box", 202, 'c', 0, 203, {}, { 203 << 16 | BN_CLICKED }, {} },
        { "upper case is the same letter", 202, 'C', 0, 203, {}, { 203 << 16 | BN_CLICKED }, {} },
        { "Alt+letter of a push button", 203, 'a', alt, 202, { 202 }, {}, {} },
        { "a static's letter focuses the control after it", 203, 'n', 0, 202, {}, {}, {} },
        { "a letter of the page", 202, 'p', 0, 211, {}, { 211 << 16 | BN_CLICKED }, {} },
        { "a push button of the page", 202, 'f', 0, 212, { 212 }, {}, {} },
        { "the typing control keeps plain letters", 207, 'c', 0, 207, {}, {}, { 'c' } },
        { "but not Alt+letter", 207, 'c', alt, 203, {}, { 203 << 16 | BN_CLICKED }, {} },
        { "a letter no control has", 202, 'z', 0, 202, {}, {}, {} },
        { "the hidden page's letter is not found", 202, 'h', 0, 202, {}, {}, {} },
    };
    for (auto const& c : cases) {
        focus(c.focus_before);
        // Cleared after the focus is set, so that only what the key itself causes is compared. The
        // cases share one dialog, which works because its commands do not dismiss it.
        g_heard = {};
        session.key(c.letter, c.modifiers);
        EXPECT_EQ(focus_id(), c.focus_after) << c.name;
        EXPECT_EQ(g_heard.commands, c.commands) << c.name;
        EXPECT_EQ(g_heard.controls, c.controls) << c.name;
        EXPECT_EQ(g_heard.typed, c.typed) << c.name;
    }
    EXPECT_TRUE(WinIsWindowVisible(g_page)) << "a command on a page does not dismiss the page";
    EXPECT_TRUE(WinIsWindowVisible(dialog));
}

TEST_F(KeysTest, KeysAPageLeavesReachItsOwner)
{
    focus(211);
    session.key(VK_PAGEDOWN, display::ModCtrl);
    session.key(VK_ESC);
    EXPECT_EQ(g_heard.holder, (std::vector<USHORT> { VK_PAGEDOWN, VK_ESC }));
    EXPECT_EQ(g_heard.commands, (std::vector<ULONG> { DID_CANCEL })) << "Esc goes on to the dialog";
}

// Keys that come together, faster than the program takes them, each go to the focus that
// the keys before them left: the Tabs move it on to the typing control before the letters.
TEST_F(KeysTest, KeysTypedAheadFollowTheFocusTheKeysBeforeThemMoved)
{
    focus(203);
    // Queues a press and a release at the driver without pumping, so none of the keys is handled
    // until all of them are waiting.
    auto inject = [&](USHORT vkey, char32_t ch, unsigned modifiers = 0) {
        for (bool down : { true, false }) {
            display::KeyEvent e;
            e.down = down;
            e.vkey = vkey;
            e.ch = ch;
            e.modifiers = modifiers;
            session.driver()->inject_key(display::NoTopLevel, e);
        }
    };
    // Two Tabs go from 203 over 204 to the typing control 207, which takes a and b. Shift+Tab
    // returns to 204 before z arrives, so z must not appear among the typed characters.
    inject(VK_TAB, 0);
    inject(VK_TAB, 0);
    inject(0, U'a');
    inject(0, U'b');
    inject(VK_BACKTAB, 0, display::ModShift);
    inject(0, U'z');
    session.pump();
    EXPECT_EQ(g_heard.typed, (std::vector<ULONG> { 'a', 'b' }));
    EXPECT_EQ(focus_id(), 204);
}

struct EndCase {
    char const* name;
    ULONG focus;
    std::function<void(headless::Session&, HWND)> act;
    ULONG result;
};

// Built on DialogTest, as each case opens its own modal dialog and the modeless one of KeysTest
// would only be in the way.
TEST_F(DialogTest, EnterEscAndTheCloseRequestEndTheModalDialog)
{
    // Makes an action that presses one key. The inner lambda copies vkey, since it runs after the
    // outer call has returned.
    auto key = [](USHORT vkey) { return [vkey](headless::Session& s, HWND) { s.key(vkey); }; };
    EndCase const cases[] = {
        { "Enter on a check box presses the default button", 203, key(VK_NEWLINE), 208 },
        { "the keypad's Enter too", 203, key(VK_ENTER), 208 },
        { "Enter on a push button presses it", 202, key(VK_NEWLINE), 202 },
        { "Enter on the page goes to the dialog's default button", 211, key(VK_NEWLINE), 208 },
        { "Esc on the page", 211, key(VK_ESC), DID_CANCEL },
        { "Esc", 203, key(VK_ESC), DID_CANCEL },
        { "Space on a push button", 202, key(VK_SPACE), 202 },
        { "the close request", 203, [](headless::Session& s, HWND d) { s.request_close(d); }, DID_CANCEL },
        { "the close button", 203,
            [](headless::Session& s, HWND d) {
                s.click({ WinWindowFromID(d, FID_MINMAX), { 12, 12 } });
            },
            DID_CANCEL },
    };
    for (auto const& c : cases) {
        g_modal = true;
        HWND dialog = NULLHANDLE;
        // The first argument is the step that acts while the dialog is up, the second the program
        // itself, which blocks in WinDlgBox. Its return value, the dialog's result, comes back
        // through run_script.
        ULONG result = static_cast<ULONG>(session.run_script({ [&] {
            // WinDlgBox gives no handle while it runs, so the dialog is found upwards from the
            // page that WM_INITDLG stored: page, then its parent 209, then the dialog.
            dialog = WinQueryWindow(g_page, QW_PARENT) ? WinQueryWindow(WinQueryWindow(g_page, QW_PARENT), QW_PARENT)
                                                       : NULLHANDLE;
            HWND target = WinWindowFromID(dialog, c.focus) ? WinWindowFromID(dialog, c.focus)
                                                           : WinWindowFromID(g_page, c.focus);
            WinSetFocus(HWND_DESKTOP, target);
            c.act(session, dialog);
        } },
            [] {
                return static_cast<int>(WinDlgBox(HWND_DESKTOP, NULLHANDLE, KeysDlgProc, NULLHANDLE, 200, nullptr));
            }));
        EXPECT_EQ(result, c.result) << c.name;
        // WinDlgBox destroys the dialog before it returns, so the handle taken in the step must no
        // longer be a window.
        EXPECT_FALSE(WinIsWindow(hab, dialog)) << c.name;
        session.pump();
    }
}

}
