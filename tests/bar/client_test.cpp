// The bar's client window in the running program: its size and the button's place, the
// refresh timer and what the paint after it does, drive steps, floating, drops and Copy.
#include "bar/app.h"
#include "pm/ctls.h"
#include "resources/ids.h"
#include "shell/text.h"

namespace {

using Drive = kernel::FakeKernel::Drive;
using BarClient = App;

// The first bar text on the fake kernel (2026-12-25 14:05 UTC, default settings):
//   " 12/25/2026 14:05 VMem: 64.0M  PMem: 32.0M Swap: 16.0M UpTime: 0d 1h 2m C: 1024.0M  "
// in the default "9.WarpSans Bold", which the pinned fonts make DejaVu Sans Bold at 12 px.
// Advances in whole pixels (units of 2048 per em times 12 / 2048, rounded): digit 8, blank 4,
// ':' 5, '/' 4, '.' 5, M 12, m 13, e 8, p 9, w 11, U 10, a and T 8, i 4, V P S C d h 9.
// 29 digits 232 + 17 blanks 68 + 6 ':' 30 + 2 '/' 8 + 4 '.' 20 + 6 M 72 + 4 m 52 + 3 e 24
// + 2 p 18 + V P S C d h 54 + w 11 + U 10 + a T 16 + i 4 = 619.
constexpr LONG first_text_cx = 619;
// The line: ascent 1901 and descent 483 units, each rounded up to whole pixels, 12 + 3.
constexpr LONG first_text_cy = 15;
// "Mail: 5 " before the last blank adds M 12, a 8, i 4, l 4, ':' 5, blanks 8, '5' 8.
constexpr LONG mail_text_cx = first_text_cx + 49;
// The first text in "12.DejaVu Sans", 16 px: i 4, blank . / : 5 (29), digits P S T a d e h p
// 10 (40), C V 11 (2), U 12, w 13, M 14 (6), m 16 (4); the line 15 + 4.
constexpr LONG first_text_12pt_cx = 4 + 29 * 5 + 40 * 10 + 2 * 11 + 12 + 13 + 6 * 14 + 4 * 16;
constexpr LONG text_12pt_cy = 19;

constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Red = 0xFF0000;

bool any_pixel(display::Image const& image, std::uint32_t rgb)
{
    for (auto px : image.pixels)
        if ((px & 0xFFFFFF) == rgb)
            return true;
    return false;
}

TEST_F(BarClient, SizeIsTheTextPlusTheButtonStripByOneLine)
{
    for (LONG hide : { 1, 0 }) {
        settings.fHideFrameCtls = hide;
        run({ [&] {
            char const* when = hide ? "controls hidden" : "controls shown";
            ASSERT_EQ(text_width(), first_text_cx) << when << ": the fonts are not the pinned ones";
            LONG cx = first_text_cx + 17;
            LONG cy = first_text_cy;
            RECTL client = client_rect();
            EXPECT_EQ(client.xRight, cx) << when;
            EXPECT_EQ(client.yTop, cy) << when;
            display::Rect f = frame_rect();
            EXPECT_EQ(f.cx, cx + 2 * 3) << when;
            EXPECT_EQ(f.cy, cy + 2 * 3 + (hide ? 0 : 25)) << when;
            EXPECT_EQ(f.x, 20) << when;
            EXPECT_EQ(f.y, 200) << when;

            SWP button {};
            WinQueryWindowPos(hwndButton, &button);
            EXPECT_EQ(button.x, cx - 14 - 3) << when;
            EXPECT_EQ(button.y, cy / 2 - 10 / 2) << when;
            EXPECT_EQ(button.cx, 14) << when;
            EXPECT_EQ(button.cy, 10) << when;
            EXPECT_TRUE(WinIsWindowVisible(hwndButton)) << when;
        } });
    }
}

TEST_F(BarClient, ButtonKeepsToTheRightAndTheMiddle)
{
    run({ [&] {
        WinSendMsg(hwndMain, WM_SIZE, nullptr, MPFROM2SHORT(300, 40));
        SWP button {};
        WinQueryWindowPos(hwndButton, &button);
        EXPECT_EQ(button.x, 283);
        EXPECT_EQ(button.y, 15);
        EXPECT_EQ(button.cx, 14);
        EXPECT_EQ(button.cy, 10);
    } });
}

// A refresh tick repaints the text area; the 17 pixels of the button's strip keep what
// they had, and nothing is repainted between ticks.
TEST_F(BarClient, RefreshLeavesTheButtonStripAlone)
{
    run({ [&] {
        RECTL c = client_rect();
        LONG strip = c.xRight - 17;
        mark(1, 1); // text area, left of the first character
        mark(strip + 1, 0); // the strip, below the button
        mark(c.xRight - 1, c.yTop - 1); // the strip, right of the button
        session.advance(2999);
        EXPECT_EQ(client_pixel(1, 1), Red) << "before the tick";
        session.advance(1);
        EXPECT_EQ(client_pixel(1, 1), Black) << "the text area is painted";
        EXPECT_EQ(client_pixel(strip + 1, 0), Red);
        EXPECT_EQ(client_pixel(c.xRight - 1, c.yTop - 1), Red);
    } });
}

// The frame is refitted when a refresh changes the text's length, not when only its
// pixel width changes.
TEST_F(BarClient, RefitOnlyWhenTheLengthChanges)
{
    run({
        [&] {
            LONG before = frame_rect().cx;
            lMessages = 5;
            session.advance(3000);
            EXPECT_NE(std::string(szBar).find("Mail: 5 "), std::string::npos) << szBar;
            EXPECT_EQ(hcbm, hbm2);
            EXPECT_GT(frame_rect().cx, before);
            EXPECT_EQ(frame_rect().cx, mail_text_cx + 17 + 6);
        },
        [&] {
            // W is wider than C: same length, more pixels.
            kernel.drive('W') = kernel.drive('C');
            LONG narrow = text_width();
            LONG before = frame_rect().cx;
            myset.chDrive = 'W';
            session.advance(3000);
            ASSERT_NE(std::string(szBar).find(" W: "), std::string::npos) << szBar;
            EXPECT_GT(text_width(), narrow);
            EXPECT_EQ(frame_rect().cx, before);
        },
    });
}

// Until the first snapshot every paint draws; after a double click that comes back to the
// same drive the text equals the snapshot and a paint draws nothing, until the text moves on.
TEST_F(BarClient, PaintDrawsOnlyWhileTheTextDiffersFromTheSnapshot)
{
    auto repaint_over_mark = [&] {
        mark(1, 1);
        WinInvalidateRect(hwndMain, nullptr, FALSE);
        session.pump();
        return client_pixel(1, 1);
    };
    run({ [&] {
        EXPECT_STREQ(szOldBar, "");
        EXPECT_EQ(repaint_over_mark(), Black) << "no snapshot yet";
        session.double_click(on_client(30, 7));
        EXPECT_EQ(myset.chDrive, 'C');
        EXPECT_STREQ(szOldBar, szBar);
        EXPECT_EQ(repaint_over_mark(), Red) << "text equal to the snapshot";
        session.advance(60000); // the minute moves on
        EXPECT_EQ(client_pixel(1, 1), Black) << "the new time is drawn";
    } });
}

TEST_F(BarClient, DoubleClickStepsToTheNextUsableDrive)
{
    enum class E { Disk, Cdrom };
    struct Case {
        char const* name;
        int drives; // present from A: on: A: and B: without a medium, then disks
        E e;
        bool c_ready;
        char from, to;
    } const cases[] = {
        { "from the last drive back to C:", 5, E::Disk, true, 'E', 'C' },
        { "to the next drive", 5, E::Disk, true, 'D', 'E' },
        { "past a CD-ROM", 5, E::Cdrom, true, 'D', 'C' },
        { "from beyond the run", 5, E::Disk, true, 'Z', 'C' },
        { "only C: usable", 3, E::Disk, true, 'C', 'C' },
        { "nothing usable", 3, E::Disk, false, 'D', 'D' },
        { "no letter at all (an empty settings file)", 3, E::Disk, true, '\0', 'C' },
        { "nothing usable, no letter", 3, E::Disk, false, '\0', '\0' },
    };
    for (auto const& c : cases) {
        kernel.drive('C') = c.c_ready ? Drive::disk("HPFS", 262144) : Drive::no_medium();
        kernel.drive('D') = c.drives > 3 ? Drive::disk("HPFS", 1000) : Drive {};
        kernel.drive('E') = c.drives > 4 ? (c.e == E::Cdrom ? Drive::cdrom() : Drive::disk("JFS", 2000)) : Drive {};
        settings.chDrive = c.from;
        char seen = 0;
        std::string text;
        EXPECT_EQ(run({ [&] {
            session.double_click(on_client(30, 7));
            seen = myset.chDrive;
            text = szBar;
        } }),
            0)
            << c.name;
        EXPECT_EQ(seen, c.to) << c.name;
        if (c.c_ready) {
            EXPECT_NE(text.find(std::string(" ") + c.to + ": "), std::string::npos) << c.name << ": " << text;
        }
    }
}

// Timer 3 raises the frame once a second while floating is on, but not while the context
// menu shows.
TEST_F(BarClient, FloatsExceptWhileTheMenuShows)
{
    auto raises = [&] { return session.info(frame())->raise_count; };
    run({
        [&] {
            int r = raises();
            session.advance(3000);
            EXPECT_EQ(raises(), r + 3) << "floating";
            session.right_click(on_client(30, 7));
            ASSERT_TRUE(WinIsWindowVisible(hwndMenu));
            r = raises();
            session.advance(3000);
            EXPECT_EQ(raises(), r) << "menu showing";
            session.key(VK_ESC);
            EXPECT_FALSE(WinIsWindowVisible(hwndMenu));
            r = raises();
            session.advance(2000);
            EXPECT_EQ(raises(), r + 2) << "menu gone";
            EXPECT_FALSE(session.info(frame())->focused) << "raising never activates";
        },
    });
    settings.fFloatOnTop = 0;
    run({ [&] {
        int r = raises();
        session.advance(3000);
        EXPECT_EQ(raises(), r) << "floating off";
    } });
}

// The frame's own system menu is not the context menu, so timer 3 goes on raising the frame
// while it shows: the menu stays above the frame all the same.
TEST_F(BarClient, FloatingKeepsTheSystemMenuAboveTheFrame)
{
    settings.fHideFrameCtls = 0;
    run({ [&] {
        HWND sysmenu = WinWindowFromID(frame(), FID_SYSMENU);
        ASSERT_TRUE(sysmenu);
        session.click(headless::Where(sysmenu, POINTL { 5, 5 }));
        auto stack = [&] { return session.driver()->top_levels(); };
        ASSERT_EQ(stack().size(), 2u);
        display::TopLevel menu = stack().back();
        ASSERT_NE(menu, session.top_level(frame()));
        int r = session.info(frame())->raise_count;
        session.advance(2000);
        EXPECT_EQ(session.info(frame())->raise_count, r + 2) << "floating goes on";
        EXPECT_EQ(stack().back(), menu) << "the frame was raised over its open system menu";
        session.key(VK_ESC);
    } });
}

// A family dropped without a size takes the size of the bar's current font; a text that
// names no family fontconfig has is no font at all.
TEST_F(BarClient, DroppedFamilyTakesTheSizeOfTheCurrentFont)
{
    struct Case {
        char const* font; // the bar's font before the drop
        char const* dropped;
        char const* expected; // the bar's font after it
    } const cases[] = {
        { "9.WarpSans Bold", "DejaVu Sans Mono", "9.DejaVu Sans Mono" },
        { "14.DejaVu Serif", "DejaVu Sans Mono Bold", "14.DejaVu Sans Mono Bold" },
        { "11.DejaVu Sans", "Nonesuch Grotesk", "11.DejaVu Sans" },
        { "11.DejaVu Sans", "12.DejaVu Serif", "12.DejaVu Serif" },
    };
    for (auto const& c : cases) {
        CopyText(settings.szFont, c.font);
        run({ [&] {
            session.drop_font(on_client(30, 7), c.dropped);
            EXPECT_STREQ(myset.szFont, c.expected) << c.dropped;
        } });
    }
}

// A dropped font refits the frame at once; a dropped colour only repaints. Both are
// kept in the settings and saved at the end.
TEST_F(BarClient, DropsOfFontAndColour)
{
    run({ [&] {
        // After the first tick a paint no longer refits by itself: only the drop can.
        session.advance(3000);
        display::Rect before = frame_rect();
        session.drop_font(on_client(30, 7), "12.DejaVu Sans");
        EXPECT_STREQ(myset.szFont, "12.DejaVu Sans");
        display::Rect after = frame_rect();
        EXPECT_GT(after.cx, before.cx) << "refitted before any tick";
        EXPECT_GT(after.cy, before.cy);
        EXPECT_EQ(after.cx, first_text_12pt_cx + 17 + 6);
        EXPECT_EQ(after.cy, text_12pt_cy + 6);

        session.drop_colour(on_client(30, 7), 0xFF0000);
        EXPECT_EQ(myset.ulBgColor, 0xFF0000u);
        EXPECT_EQ(myset.ulFgColor, 0x00FF00u);
        EXPECT_EQ(frame_rect().cx, after.cx) << "a colour doesn't refit";
        EXPECT_EQ(frame_rect().cy, after.cy);
        EXPECT_EQ(client_pixel(1, 1), Red);

        session.drop_colour(on_client(30, 7), 0x0000FF, true);
        EXPECT_EQ(myset.ulFgColor, 0x0000FFu) << "Ctrl: the text colour";
        EXPECT_EQ(myset.ulBgColor, 0xFF0000u);
        auto image = capture();
        EXPECT_TRUE(any_pixel(image, 0x0000FF));
        EXPECT_FALSE(any_pixel(image, 0x00FF00));
    } });
    SETTINGS saved {};
    std::ifstream(SettingsFileName, std::ios::binary).read(reinterpret_cast<char*>(&saved), sizeof saved);
    EXPECT_EQ(saved.ulBgColor, 0xFF0000u);
    EXPECT_EQ(saved.ulFgColor, 0x0000FFu);
    EXPECT_STREQ(saved.szFont, "12.DejaVu Sans");
}

// Colours outside the 16 of the default table are drawn as stored: the starting background,
// a dropped background and a dropped text colour. The mail button takes the starting
// background, and keeps it when another is dropped.
TEST_F(BarClient, ColoursAreDrawnExactlyAsStored)
{
    constexpr std::uint32_t Navy = 0x203080, Orange = 0xFF8800, Plum = 0x8E4585;
    settings.ulBgColor = Navy;
    auto button_colour = [&] {
        ULONG found = 0;
        LONG index = 0;
        WinQueryPresParam(hwndButton, PP_FOREGROUNDCOLORINDEX, 0, &found, sizeof index, &index, QPF_NOINHERIT);
        HPS hps = WinGetPS(hwndMain);
        RECTL rcl { 0, 0, 1, 1 };
        WinFillRect(hps, &rcl, index);
        WinReleasePS(hps);
        return found == PP_FOREGROUNDCOLORINDEX ? client_pixel(0, 0) : 0xDEADu;
    };
    run({ [&] {
        EXPECT_EQ(client_pixel(1, 1), Navy) << "the stored background";
        session.drop_colour(on_client(30, 7), Orange);
        EXPECT_EQ(client_pixel(1, 1), Orange) << "a dropped background";
        session.drop_colour(on_client(30, 7), Plum, true);
        auto image = capture();
        EXPECT_TRUE(any_pixel(image, Plum)) << "a dropped text colour";
        EXPECT_FALSE(any_pixel(image, 0x00FF00));
        EXPECT_EQ(button_colour(), Navy) << "the button keeps the background it started with";
    } });
    SETTINGS saved {};
    std::ifstream(SettingsFileName, std::ios::binary).read(reinterpret_cast<char*>(&saved), sizeof saved);
    EXPECT_EQ(saved.ulBgColor, Orange);
    EXPECT_EQ(saved.ulFgColor, Plum);
}

// Copy from the menu and then as a command: the text without its first blank, with a
// line feed, in exactly strlen(szBar) + 1 bytes; the second copy replaces the first.
TEST_F(BarClient, CopyPutsTheTextOnTheClipboard)
{
    run({
        [&] {
            session.right_click(on_client(30, 7));
            session.key('c'); // ~Copy
            std::string want = std::string(szBar + 1) + "\n";
            EXPECT_EQ(session.clipboard_text(), want);
            EXPECT_EQ(session.clipboard_text().size() + 1, std::strlen(szBar) + 1);
            EXPECT_EQ(session.clipboard_text().find('\r'), std::string::npos);

            WinOpenClipbrd(hab);
            auto const* block = reinterpret_cast<char const*>(WinQueryClipbrdData(hab, CF_TEXT));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(std::string(block), want);
            WinCloseClipbrd(hab);
        },
        [&] {
            lMessages = 3;
            session.advance(3000);
            WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_COPY), nullptr);
            EXPECT_EQ(session.clipboard_text(), std::string(szBar + 1) + "\n");
            EXPECT_NE(session.clipboard_text().find("Mail: 3 "), std::string::npos);
        },
    });
}

}

namespace {

// A damaged polling interval never makes the bar ask its server every clock tick, nor wraps.
TEST_F(App, MailPollingPeriodFromTheStoredInterval)
{
    struct Case {
        ULONG minutes;
        std::uint64_t period;
    } const cases[] = { { 0, 60000 }, { 1, 60000 }, { 3, 180000 }, { 120, 7200000 }, { 0xFFFFFFFF, 71582u * 60000u } };
    for (auto const& c : cases) {
        settings.fCheckMail = 1;
        settings.ulPollMinutes = c.minutes;
        run({ [&] { EXPECT_EQ(pm::timer_period(hwndMain, 2), c.period) << c.minutes << " minutes"; } });
    }
}

}
