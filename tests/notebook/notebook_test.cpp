// The settings notebook in the running program: what opening it shows, what Apply stores,
// what closing drops, and the controls that act at once.
#include "bar/app.h"
#include "controls/controls.h"
#include "pm/ctls.h"
#include "resources/ids.h"
#include "shell/text.h"

#include <string>

namespace {

using Notebook = App;

// The helpers below search from the desktop down at each call: dialog 300, then notebook 100 in
// it, then a page, then a control by its id. No handle is kept between steps, so the same helpers
// work for each dialog a test opens, and page and item lookups make sense just while one is open.
constexpr ULONG ID_DIALOG = 300;
constexpr ULONG ID_NOTEBOOK = 100;
constexpr ULONG ID_APPLY = 111;

// The open settings dialog, or NULLHANDLE.
HWND dialog() { return WinWindowFromID(HWND_DESKTOP, ID_DIALOG); }
HWND notebook() { return WinWindowFromID(dialog(), ID_NOTEBOOK); }
// The page window that holds control id.
HWND page_of(ULONG id_page_window) { return WinWindowFromID(notebook(), id_page_window); }
// The page ids do not follow the order of the pages: the notebook opens at Options, 302, although
// About has the lower id 301.
HWND options_page() { return page_of(302); }
HWND display_page() { return page_of(303); }
HWND pop_page() { return page_of(304); }
HWND mailer_page() { return page_of(305); }
HWND about_page() { return page_of(301); }

// The buffer starts zeroed, so a query that writes nothing gives an empty string. Texts longer
// than 511 characters would come back cut.
std::string item_text(HWND page, ULONG id)
{
    char text[512] {};
    WinQueryDlgItemText(page, id, sizeof text, text);
    return text;
}

// A button can also report 2, the indeterminate state; comparing with 1 counts that as not
// checked.
bool checked(HWND page, ULONG id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(page, id, BM_QUERYCHECK, nullptr, nullptr)) == 1;
}

// What a user's click on a check box or radio button tells the page.
void click(HWND page, ULONG id)
{
    // The button itself gets no mouse or key input here, just the page gets the notification. A
    // check mark that changes afterwards was therefore set by the page's handler. The message is
    // sent, not posted, so a test can look at the result on its next line.
    WinSendMsg(
        page, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(id), BN_CLICKED), MPFROMHWND(WinWindowFromID(page, id)));
}

USHORT focus_id() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

// In milliseconds, and empty when the main window has no such timer running. Timer 1 follows the
// refresh seconds and timer 2 the polling minutes.
std::optional<std::uint64_t> period(ULONG id) { return pm::timer_period(hwndMain, id); }

// Posted, because the dialog runs a message loop of its own: a sent command would not return until
// the dialog closed. This way the step ends at once and the next step of the run finds the dialog
// open.
void open_settings() { WinPostMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(CMDSRC_MENU, FALSE)); }
// Sent to the dialog and not to a page, as the button belongs to the dialog and serves all pages
// together. Tests look at what it stored in the step after it.
void press_apply() { WinSendMsg(dialog(), WM_COMMAND, MPFROMSHORT(ID_APPLY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); }
void close_dialog() { WinSendMsg(dialog(), WM_CLOSE, nullptr, nullptr); }

// The settings are filled in before the run because the program starts from them; changes made
// later go to myset.
TEST_F(Notebook, OpensWithEveryPageFilledFromTheSettings)
{
    CopyText(settings.szPopServer, "pop.example.org");
    CopyText(settings.szPopUser, "alice");
    CopyText(settings.szPopPassword, "secret1");
    // Above 32767 on purpose: read as a signed 16-bit number, 40000 would show as -25536.
    settings.usPopPort = 40000;
    settings.ulPollMinutes = 7;
    CopyText(settings.szMailer, "/usr/bin/mailer");
    CopyText(settings.szMailerParams, "-check \"a b\"");
    CopyText(settings.szMailerDir, "/tmp");
    settings.fShowDate = 1;
    settings.fShowSeconds = 0;
    settings.ulUnits = 2;
    run({ open_settings, [&] {
             ASSERT_TRUE(dialog());
             char title[64] {};
             WinQueryWindowText(dialog(), sizeof title, title);
             EXPECT_STREQ(title, "Orvel - Settings");
             EXPECT_EQ(item_text(pop_page(), 205), "pop.example.org");
             EXPECT_EQ(item_text(pop_page(), 209), "alice");
             EXPECT_EQ(item_text(pop_page(), 211), "secret1");
             EXPECT_EQ(item_text(pop_page(), 207), "40000") << "the port shows unsigned";
             LONG poll = 0;
             // A length of 0 in the second parameter asks the spin button for its value as a LONG
             // instead of as text, and SPBQ_DONOTUPDATE leaves the control as it was.
             WinSendDlgItemMsg(pop_page(), 201, SPBM_QUERYVALUE, MPFROMP(&poll), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
             EXPECT_EQ(poll, 7);
             EXPECT_EQ(item_text(mailer_page(), 220), "/usr/bin/mailer");
             EXPECT_EQ(item_text(mailer_page(), 221), "-check \"a b\"");
             EXPECT_EQ(item_text(mailer_page(), 219), "/tmp");
             EXPECT_TRUE(checked(display_page(), 106));
             EXPECT_FALSE(checked(display_page(), 118));
             // Button 102 stands for units 2 (MB) and 101 for units 1 (KB). Both are checked, as a
             // page that marked the two together would pass a test of one.
             EXPECT_TRUE(checked(options_page(), 102));
             EXPECT_FALSE(checked(options_page(), 101));
             EXPECT_TRUE(WinIsWindowVisible(options_page())) << "the notebook opens at Options";
             EXPECT_FALSE(WinIsWindowVisible(pop_page()));
             close_dialog();
         } });
}

// Apply writes back what the controls hold, so each value makes a round trip through its control.
// Long texts show whether an entry's text limit is smaller than the record's field, which would
// shorten a setting the user never touched.
TEST_F(Notebook, ApplyWithoutTouchingStoresEveryValueUnchangedAndRestartsTimer2)
{
    std::string const long_path = "/opt/" + std::string(290, 'm') + "/mailer"; // 300 characters
    CopyText(settings.szMailer, long_path.c_str());
    CopyText(settings.szMailerDir, ("/home/" + std::string(200, 'd')).c_str());
    CopyText(settings.szMailerParams, "--profile \"Work Mail\" --no-remote");
    CopyText(settings.szPopServer, ("mail." + std::string(100, 's') + ".example").c_str());
    CopyText(settings.szPopUser, std::string(63, 'u').c_str());
    CopyText(settings.szPopPassword, "fifteen-chars!!");
    settings.usPopPort = 995;
    settings.ulPollMinutes = 5;
    SETTINGS before {};
    run({ open_settings,
        [&] {
            // Taken from the running program and not from the strings above, since the record may
            // already have cut them. The comparison then covers just the trip through the
            // notebook.
            before = myset;
            press_apply();
        },
        [&] {
            EXPECT_FALSE(dialog()) << "Apply closes the dialog";
            EXPECT_STREQ(myset.szMailer, before.szMailer);
            // The path built above has 5 + 290 + 7 = 302 characters, and the field keeps the first
            // 255.
            EXPECT_EQ(std::strlen(myset.szMailer), 255u) << "cut only by the record's field";
            EXPECT_STREQ(myset.szMailerDir, before.szMailerDir);
            EXPECT_STREQ(myset.szMailerParams, before.szMailerParams);
            EXPECT_STREQ(myset.szPopServer, before.szPopServer);
            EXPECT_STREQ(myset.szPopUser, before.szPopUser);
            EXPECT_STREQ(myset.szPopPassword, before.szPopPassword);
            EXPECT_EQ(myset.usPopPort, 995);
            EXPECT_EQ(myset.ulPollMinutes, 5u);
            // 5 minutes of 60000 ms each.
            EXPECT_EQ(period(2), 300000u) << "timer 2 runs after Apply, mail checking off or not";
        } });
}

// Two kinds of control are mixed here: entries and the spin button wait for Apply, while a check
// box writes to myset when clicked. After the close, the server and the 3 minutes are the old
// ones, but the date flag has gone from 0 to 1.
TEST_F(Notebook, ClosingDropsTheEntriesButKeepsImmediateChanges)
{
    CopyText(settings.szPopServer, "old.example.org");
    settings.fShowDate = 0;
    settings.ulPollMinutes = 3;
    run({ open_settings,
        [&] {
            WinSetDlgItemText(pop_page(), 205, "new.example.org");
            WinSendDlgItemMsg(pop_page(), 201, SPBM_SETCURRENTVALUE, MPFROMLONG(10), nullptr);
            click(display_page(), 106);
            close_dialog();
        },
        [&] {
            EXPECT_FALSE(dialog());
            EXPECT_STREQ(myset.szPopServer, "old.example.org");
            EXPECT_EQ(myset.ulPollMinutes, 3u);
            EXPECT_EQ(myset.fShowDate, 1);
            EXPECT_FALSE(period(2)) << "closing restarts no timer";
        } });
}

TEST_F(Notebook, ApplyStoresEditedEntriesAndThePollingInterval)
{
    run({ open_settings,
        [&] {
            WinSetDlgItemText(pop_page(), 205, "pop.example.net");
            WinSetDlgItemText(pop_page(), 207, "1110");
            WinSetDlgItemText(mailer_page(), 220, "/usr/local/bin/reader");
            // Sets the spin button's value without Apply's help; myset learns of the 10 minutes
            // when Apply is pressed, and timer 2 then gets 10 * 60000 = 600000 ms.
            WinSendDlgItemMsg(pop_page(), 201, SPBM_SETCURRENTVALUE, MPFROMLONG(10), nullptr);
            press_apply();
        },
        [&] {
            EXPECT_STREQ(myset.szPopServer, "pop.example.net");
            EXPECT_EQ(myset.usPopPort, 1110);
            EXPECT_STREQ(myset.szMailer, "/usr/local/bin/reader");
            EXPECT_EQ(myset.ulPollMinutes, 10u);
            EXPECT_EQ(period(2), 600000u);
        } });
}

// Tab into an entry selects its text, so what is typed replaces it; a click only places the
// cursor, and what is typed goes in there.
TEST_F(Notebook, TabSelectsAnEntrysTextAndAClickDoesNot)
{
    auto entry_text = [](ULONG id) { return item_text(pop_page(), id); };
    run({ open_settings, [&] {
             WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog(), ID_APPLY));
             session.key(VK_PAGEDOWN, display::ModCtrl);
             session.key(VK_PAGEDOWN, display::ModCtrl);
             ASSERT_TRUE(WinIsWindowVisible(pop_page()));
             struct Case {
                 char const* name;
                 ULONG from;
                 USHORT vkey;
                 ULONG to;
                 char const* typed;
                 char const* text;
             } const cases[] = {
                 { "Tab from the server to the port", 205, VK_TAB, 207, "11101", "11101" },
                 { "Shift+Tab from the user name to the port", 209, VK_BACKTAB, 207, "995", "995" },
                 { "Tab from the port to the user name", 207, VK_TAB, 209, "me", "me" },
             };
             WinSetDlgItemText(pop_page(), 209, "someone");
             for (auto const& c : cases) {
                 WinSetFocus(HWND_DESKTOP, WinWindowFromID(pop_page(), c.from));
                 session.key(c.vkey, c.vkey == VK_BACKTAB ? display::ModShift : 0u);
                 EXPECT_EQ(focus_id(), c.to) << c.name;
                 session.type(c.typed);
                 EXPECT_EQ(entry_text(c.to), c.text) << c.name;
             }
             // A click at the left end of the port puts the cursor before its text.
             HWND port = WinWindowFromID(pop_page(), 207);
             WinSetDlgItemText(pop_page(), 207, "110");
             WinSetFocus(HWND_DESKTOP, WinWindowFromID(pop_page(), 205));
             session.click(headless::Where(port, { 1, 4 }));
             EXPECT_EQ(focus_id(), 207);
             session.type("9");
             EXPECT_EQ(entry_text(207), "9110");
             close_dialog();
         } });
}

// The stored interval is 3 minutes and the spin button shows 10, so the period tells which one was
// used: 180000 ms after a click on the box, 600000 ms after Apply.
TEST_F(Notebook, MailCheckingBoxStartsAndStopsTimer2WithTheStoredInterval)
{
    settings.fCheckMail = 0;
    settings.ulPollMinutes = 3;
    run({ open_settings,
        [&] {
            WinSendDlgItemMsg(pop_page(), 201, SPBM_SETCURRENTVALUE, MPFROMLONG(10), nullptr);
            click(pop_page(), 113);
            EXPECT_EQ(myset.fCheckMail, 1);
            EXPECT_TRUE(checked(pop_page(), 113));
            EXPECT_EQ(period(2), 180000u) << "the stored interval, not the spin button's";
            click(pop_page(), 113);
            EXPECT_EQ(myset.fCheckMail, 0);
            EXPECT_FALSE(period(2));
            // Checking is on again at the stored interval when Apply comes, so the last step shows
            // a running timer being replaced by one with the new interval.
            click(pop_page(), 113);
            press_apply();
        },
        [&] { EXPECT_EQ(period(2), 600000u); } });
}

TEST_F(Notebook, OptionsPageActsAtOnce)
{
    // The value 2 tells a logical not from other ways to toggle: 1 - 2 would give -1 and 2 ^ 1
    // would give 3, both still counting as on.
    settings.fShowBackground = 2; // a stored flag other than 0 or 1
    settings.ulUnits = 2;
    settings.fHideFrameCtls = 1;
    run({ open_settings, [&] {
             HWND page = options_page();
             click(page, 119);
             EXPECT_EQ(myset.fShowBackground, 0) << "a stored 2 becomes 0 on the first click";
             EXPECT_FALSE(checked(page, 119));

             for (int n = 0; n < 2; ++n) { // MB clicked while MB is chosen, twice
                 // The refresh puts the previous bar text into szOldBar. Emptying it first makes a
                 // refresh visible even though the unit, and perhaps the bar text, stays the same.
                 szOldBar[0] = '\0';
                 click(page, 102);
                 EXPECT_EQ(myset.ulUnits, 2);
                 EXPECT_TRUE(checked(page, 102));
                 EXPECT_FALSE(checked(page, 101));
                 EXPECT_STRNE(szOldBar, "") << "the refresh sequence ran";
             }
             click(page, 101);
             EXPECT_EQ(myset.ulUnits, 1);
             EXPECT_TRUE(checked(page, 101));
             EXPECT_FALSE(checked(page, 102));

             // Measured while the frame controls are hidden, so the checks below depend on the
             // title bar's 25 units of height and not on the height of the bar itself.
             LONG const cy_hidden = frame_pos().cy;
             click(page, 105);
             EXPECT_EQ(myset.fHideFrameCtls, 0);
             EXPECT_TRUE(checked(page, 105) == false);
             EXPECT_EQ(frame_pos().cy, cy_hidden + 25) << "the title bar is back";
             click(page, 105);
             EXPECT_EQ(myset.fHideFrameCtls, 1);
             EXPECT_TRUE(checked(page, 105));
             EXPECT_EQ(frame_pos().cy, cy_hidden);

             // This click and the next one expect 0, so they rely on both flags being on in the
             // fixture's starting settings, which this test does not set.
             click(page, 104);
             EXPECT_EQ(myset.fFloatOnTop, 0);
             click(page, 112);
             EXPECT_EQ(myset.fAutoPosition, 0);
             close_dialog();
         } });
}

// The unit buttons carry no tab stop of their own: Tab still reaches them, at the chosen
// one, and the arrows choose the other.
TEST_F(Notebook, TabReachesTheUnitButtonsAtTheChosenOne)
{
    settings.ulUnits = 2;
    run({ open_settings, [&] {
             WinSetFocus(HWND_DESKTOP, WinWindowFromID(options_page(), 104));
             session.key(VK_TAB);
             EXPECT_EQ(focus_id(), 102) << "Tab from Float on top";
             session.key(VK_LEFT);
             EXPECT_EQ(focus_id(), 101);
             EXPECT_EQ(myset.ulUnits, 1);
             session.key(VK_BACKTAB, display::ModShift);
             EXPECT_EQ(focus_id(), 104);
             session.key(VK_TAB);
             EXPECT_EQ(focus_id(), 101) << "now at KB, the chosen one";
             session.key(VK_TAB);
             EXPECT_EQ(focus_id(), 103) << "the refresh-time slider";
             session.key(VK_TAB);
             EXPECT_EQ(focus_id(), ID_APPLY);
             close_dialog();
         } });
}

// Tab goes round every control of every page, from Apply back to Apply (a spin button's
// field counts as the spin button).
TEST_F(Notebook, TabReachesEveryControlOfEveryPage)
{
    settings.ulUnits = 1;
    std::vector<std::vector<USHORT>> const pages = {
        { ID_NOTEBOOK, 119, 112, 105, 104, 101, 103, ID_APPLY },
        { ID_NOTEBOOK, 106, 107, 118, 108, 114, 109, 116, 110, ID_APPLY },
        { ID_NOTEBOOK, 113, 201, 205, 207, 209, 211, ID_APPLY },
        { ID_NOTEBOOK, 220, 221, 219, 223, ID_APPLY },
        { ID_NOTEBOOK, ID_APPLY },
    };
    run({ open_settings, [&] {
             for (std::size_t page = 0; page < pages.size(); ++page) {
                 std::vector<USHORT> reached;
                 WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog(), ID_APPLY));
                 do {
                     session.key(VK_TAB);
                     HWND focus = WinQueryFocus(HWND_DESKTOP);
                     HWND parent = WinQueryWindow(focus, QW_PARENT);
                     reached.push_back(WinQueryWindowUShort(parent, QWS_ID) == 201 ? 201 : focus_id());
                 } while (reached.back() != ID_APPLY && reached.size() < 20);
                 EXPECT_EQ(reached, pages[page]) << "page " << page + 1;
                 session.key(VK_PAGEDOWN, display::ModCtrl);
             }
             close_dialog();
         } });
}

TEST_F(Notebook, SliderSetsTheRefreshTime)
{
    settings.ulRefreshSecs = 3;
    run({ open_settings, [&] {
             HWND slider = WinWindowFromID(options_page(), 103);
             ASSERT_TRUE(slider);
             auto arm = [&] {
                 return LONGFROMMR(WinSendMsg(
                     slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
             };
             // Increments count from 0 and seconds from 1, so seconds = increment + 1. The lowest
             // position still gives a period of 1000 ms, not 0.
             EXPECT_EQ(arm(), 2u) << "3 s stands on the third increment";
             struct Case {
                 USHORT increment;
                 ULONG seconds;
             };
             for (Case c : { Case { 9, 10 }, Case { 0, 1 }, Case { 2, 3 } }) {
                 WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                     MPFROMSHORT(c.increment));
                 // The notification carries the slider's window and no position, so the page has
                 // to ask the slider for the arm. The arm must therefore be moved before this is
                 // sent.
                 WinSendMsg(options_page(), WM_CONTROL, MPFROM2SHORT(103, SLN_CHANGE), MPFROMHWND(slider));
                 EXPECT_EQ(myset.ulRefreshSecs, c.seconds) << "increment " << c.increment;
                 EXPECT_EQ(period(1), c.seconds * 1000) << "increment " << c.increment;
             }
             close_dialog();
         } });
}

TEST_F(Notebook, DisplayItemChangesTheBarTextAtOnce)
{
    settings.fShowDate = 0;
    run({ open_settings, [&] {
             std::string const before = szBar;
             click(display_page(), 106);
             EXPECT_EQ(myset.fShowDate, 1);
             EXPECT_TRUE(checked(display_page(), 106));
             EXPECT_NE(std::string(szBar), before);
             // The refresh moved the old text over before it wrote the new one; the two strings
             // together show both halves of that step.
             EXPECT_EQ(std::string(szOldBar), before);
             click(display_page(), 118); // seconds, with the time shown or not
             EXPECT_EQ(myset.fShowSeconds, 1);
             close_dialog();
         } });
}

TEST_F(Notebook, TheBarKeepsRefreshingWhileTheDialogIsOpen)
{
    settings.fShowTime = 1;
    settings.fShowSeconds = 1;
    settings.ulRefreshSecs = 1;
    std::string before;
    run({ open_settings, [&] {
             before = szBar;
             // The wall clock is set apart from the timers: this line gives the bar a different
             // second to show, and the advance of 1000 ms makes the 1 s refresh due. The step
             // itself runs while the dialog is open.
             session.clock().set_wall_time(1798207509 + 5);
             session.advance(1000);
             EXPECT_NE(std::string(szBar), before) << "timer 1 ran inside the dialog's loop";
             EXPECT_TRUE(dialog());
             close_dialog();
         } });
}

TEST_F(Notebook, AboutPageShowsTheVersionLineWithinThePage)
{
    run({ open_settings, [&] {
             HWND label = WinWindowFromID(about_page(), 0);
             ASSERT_TRUE(label);
             char text[64] {};
             WinQueryWindowText(label, sizeof text, text);
             EXPECT_STREQ(text, "Orvel Version 0.7");
             SWP swp {};
             // The label's position is relative to its parent page, and the page's rectangle
             // starts at 0, 0, so the two can be compared directly. y grows upwards: y + cy is the
             // label's top edge, which must stay below the page's top.
             WinQueryWindowPos(label, &swp);
             RECTL page {};
             WinQueryWindowRect(about_page(), &page);
             EXPECT_GT(swp.cx, 0);
             EXPECT_LE(swp.x + swp.cx, page.xRight);
             EXPECT_GE(swp.x, 0);
             EXPECT_LT(swp.y + swp.cy, page.yTop);
             close_dialog();
         } });
}

// Also when a window manager has minimised it.
TEST_F(Notebook, SecondSettingsCommandBringsTheOpenDialogForward)
{
    for (bool minimised : { false, true }) {
        run({ open_settings,
            [&] {
                HWND first = dialog();
                ASSERT_TRUE(first);
                if (minimised) {
                    session.driver()->inject_minimized(session.top_level(first), true);
                    session.pump();
                    ASSERT_TRUE(session.minimized(first));
                }
                WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(CMDSRC_MENU, FALSE));
                EXPECT_EQ(dialog(), first);
                EXPECT_FALSE(session.minimized(first)) << "minimised: " << minimised;
                EXPECT_EQ(session.driver()->focused(), session.top_level(first)) << "minimised: " << minimised;
                close_dialog();
            },
            [&] { EXPECT_FALSE(dialog()); } });
    }
}

}

namespace {

// The top-level window that holds the focus.
HWND focus_top_level()
{
    HWND hwnd = WinQueryFocus(HWND_DESKTOP);
    // The focus is usually on a control deep in a dialog, so this climbs from parent to parent
    // until the desktop is next. With no focus at all the result is NULLHANDLE.
    while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP)
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
    return hwnd;
}

TEST_F(Notebook, FindPutsTheChosenFileIntoThePathEntryAndCancelChangesNothing)
{
    CopyText(settings.szMailer, "/usr/bin/oldreader");
    kernel.set_file("/usr/bin/oldreader", "#!/bin/sh\n");
    kernel.set_file("/usr/bin/reader", "#!/bin/sh\n");
    struct Case {
        char const* name;
        ULONG button;
    } const cases[] = { { "OK", DID_OK }, { "Cancel", DID_CANCEL } };
    // Each button gets a run of its own, starting from the same stored path.
    for (auto const& c : cases) {
        std::string chosen;
        // The steps go down two loops and back: the notebook opens, button 223 is posted so that
        // the file dialog can start its own loop, the third step answers inside that loop, and the
        // fourth reads the entry back in the notebook.
        run({ open_settings,
            [&] { WinPostMsg(mailer_page(), WM_COMMAND, MPFROMSHORT(223), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); },
            [&] {
                HWND file_dialog = focus_top_level();
                // If the file dialog had not opened, the focus would still lead to the settings
                // dialog, and the name and button below would go to the wrong window.
                ASSERT_NE(file_dialog, dialog()) << c.name << ": the file dialog is up";
                // The fake kernel lists its names in capitals.
                WinSetDlgItemText(file_dialog, controls::FILEDLG_NAME, "READER");
                WinPostMsg(file_dialog, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(c.button)),
                    MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            },
            [&] {
                chosen = item_text(mailer_page(), 220);
                close_dialog();
            } });
        if (c.button == DID_OK) {
            EXPECT_EQ(chosen, "/usr/bin/READER") << c.name << ": opened in the stored path's folder";
        } else {
            EXPECT_EQ(chosen, "/usr/bin/oldreader") << c.name;
        }
        // Holds for OK as well: the chosen path reached the entry, and closing without Apply
        // dropped it.
        EXPECT_STREQ(myset.szMailer, "/usr/bin/oldreader") << c.name << ": only Apply stores it";
    }
}

TEST_F(Notebook, PasswordEntryShowsAsterisksAndNeverCopies)
{
    CopyText(settings.szPopPassword, "secret1");
    run({ open_settings, [&] {
             HWND entry = WinWindowFromID(pop_page(), 211);
             ASSERT_TRUE(entry);
             EXPECT_EQ(item_text(pop_page(), 211), "secret1") << "the text is the password";
             EXPECT_TRUE(WinQueryWindowULong(entry, QWL_STYLE) & ES_UNREADABLE);
             // A known text on the clipboard makes a copy of any kind visible, whether it puts the
             // password or the asterisks there.
             session.driver()->set_clipboard_text("before");
             // Selects all seven characters of the password. With an empty selection there would
             // be nothing to copy, and the check would prove nothing.
             WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 7), nullptr);
             WinSendMsg(entry, EM_COPY, nullptr, nullptr);
             EXPECT_EQ(session.clipboard_text(), "before");
             close_dialog();
         } });
}

}

namespace {

TEST_F(Notebook, CtrlPageDownTurnsPagesWhereverTheFocusIsInTheDialog)
{
    run({ open_settings, [&] {
             // Apply lies outside the notebook, so the key reaches the pages just if the dialog
             // passes it on.
             WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog(), ID_APPLY));
             session.key(VK_PAGEDOWN, display::ModCtrl);
             EXPECT_TRUE(WinIsWindowVisible(display_page())) << "from Apply, to the second page";
             EXPECT_FALSE(WinIsWindowVisible(options_page()));
             // The focus is put back first, since turning the page may have moved it; the way back
             // is then tested from outside the notebook too.
             WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog(), ID_APPLY));
             session.key(VK_PAGEUP, display::ModCtrl);
             EXPECT_TRUE(WinIsWindowVisible(options_page())) << "and back";
             close_dialog();
         } });
}

}
