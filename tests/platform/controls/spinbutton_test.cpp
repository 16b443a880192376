// Spin buttons: limits, digits only, the query modes, the keys and the arrows held down.
#include "fixture.h"

#include <string>
#include <vector>

namespace {

// Tests that need another kind of field pass their own style to make. SPBS_NUMERICONLY is the flag
// the digit filter depends on.
constexpr ULONG spin_style = WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_JUSTRIGHT | SPBS_NUMERICONLY;

class SpinTest : public ControlsTest {
public:
    SpinTest() { top = plain_window(100, 100, 200, 60); }

    // Creates a spin button inside top, 60 by 18, and pumps so that pending messages are handled
    // before the caller looks at it. The limits go in before the value because a value is clamped
    // to the limits in force when it is set.
    HWND make(ULONG style = spin_style, LONG lower = 1, LONG upper = 120, LONG value = 3)
    {
        HWND spin
            = WinCreateWindow(top, WC_SPINBUTTON, nullptr, style, 20, 20, 60, 18, top, HWND_TOP, 201, nullptr, nullptr);
        // The message takes the upper limit first, the reverse of this method's parameter order.
        WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
        WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(value), nullptr);
        session.pump();
        return spin;
    }

    // Reads the value as a number: the zero in the low word of the second parameter is the buffer
    // size, and zero asks for a LONG instead of text. The default mode only looks, so typed text
    // that has not been taken over yet does not show in the result.
    static LONG value(HWND spin, USHORT how = SPBQ_DONOTUPDATE, BOOL* valid = nullptr)
    {
        // A mark outside every range used in these tests, so a query that writes nothing cannot
        // pass for a real value.
        LONG v = -999;
        BOOL ok = LONGFROMMR(WinSendMsg(spin, SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, how)));
        if (valid)
            *valid = ok;
        return v;
    }

    // Reads what is on display from the spin button's topmost child, its entry field. This can
    // differ from value(): after typing 121 with an upper limit of 120 the text is "121" while the
    // value is still 3.
    static std::string text(HWND spin)
    {
        char buffer[32] = {};
        WinQueryWindowText(WinQueryWindow(spin, QW_TOP), sizeof buffer, buffer);
        return buffer;
    }

    // Replaces the field's text as a user would: select it all, type.
    void retype(HWND spin, std::string const& typed)
    {
        // Focus must come first, since the keys go to the focused window and the spin button hands
        // its focus on to the field. An empty string leaves the field empty, because the old text
        // is deleted before anything is typed.
        WinSetFocus(HWND_DESKTOP, spin);
        session.key('a', display::ModCtrl);
        session.key(VK_DELETE);
        session.type(typed);
    }

    HWND top { NULLHANDLE };
};

TEST_F(SpinTest, ValueStaysWithinItsLimits)
{
    // Values out of range are clamped, not refused: 500 is kept as 120 and -5 as 1. One spin
    // button serves all the rows, and the last row leaves it at 1, which the check after the
    // narrower limits counts on.
    struct Case {
        LONG set;
        LONG kept;
    } const cases[] = { { 60, 60 }, { 1, 1 }, { 120, 120 }, { 0, 1 }, { 500, 120 }, { -5, 1 } };
    HWND spin = make();
    for (auto const& c : cases) {
        WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(c.set), nullptr);
        EXPECT_EQ(value(spin), c.kept) << c.set;
        EXPECT_EQ(text(spin), std::to_string(c.kept)) << c.set;
    }
    // Narrower limits pull the value in; the limits can be given either way round.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(20));
    LONG upper = 0, lower = 0;
    // The upper limit comes back through the first pointer and the lower through the second,
    // sorted even though 10 was sent in the upper limit's place.
    WinSendMsg(spin, SPBM_QUERYLIMITS, &upper, &lower);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 20);
    EXPECT_EQ(value(spin), 10) << "1 pulled up to the new lower limit";
}

TEST_F(SpinTest, TakesDigitsOnly)
{
    HWND spin = make();
    // The minus sign is dropped along with the letters and the space, because the default limits
    // start at 1.
    retype(spin, "1a2-b 3");
    EXPECT_EQ(text(spin), "123");
    session.set_clipboard_text("4x5");
    // Empties the field and leaves the focus in it, so the paste stands alone and gives "45", not
    // "12345".
    retype(spin, "");
    session.key('v', display::ModCtrl);
    EXPECT_EQ(text(spin), "45") << "a paste is filtered too";

    // The limits match those of the next spin button, so only the missing numeric style explains
    // why the x is kept here.
    HWND any = make(WS_VISIBLE | SPBS_MASTER, -10, 10, 0);
    retype(any, "-7x");
    EXPECT_EQ(text(any), "-7x") << "without SPBS_NUMERICONLY";
    HWND negative = make(spin_style, -10, 10, 0);
    retype(negative, "-7x");
    EXPECT_EQ(text(negative), "-7") << "a minus sign where the limits go below zero";
}

TEST_F(SpinTest, QueryValueUpdatesAsAsked)
{
    // The value column is both what the query returns and what the spin button holds afterwards;
    // text_after shows whether the field was rewritten. For example, 999 is above 120, so
    // SPBQ_ALWAYSUPDATE reports 3 as not valid and puts "3" back, while SPBQ_UPDATEIFVALID would
    // leave such text standing.
    struct Case {
        char const* typed;
        USHORT how;
        LONG value;
        BOOL valid;
        char const* text_after;
    } const cases[] = {
        /* typed  how                 value valid  text after */
        // clang-format off
        { "10",  SPBQ_UPDATEIFVALID,  10,  TRUE,  "10" },
        { "121", SPBQ_UPDATEIFVALID,  3,   FALSE, "121" },
        { "0",   SPBQ_UPDATEIFVALID,  3,   FALSE, "0" },
        { "",    SPBQ_UPDATEIFVALID,  3,   FALSE, "" },
        { "77",  SPBQ_ALWAYSUPDATE,   77,  TRUE,  "77" },
        { "999", SPBQ_ALWAYSUPDATE,   3,   FALSE, "3" },
        { "77",  SPBQ_DONOTUPDATE,    3,   TRUE,  "77" },
    };
    // clang-format on
    for (auto const& c : cases) {
        // A query can change both value and text, so each row gets a new spin button. It starts at
        // 3, the value that the failing rows fall back to.
        HWND spin = make();
        retype(spin, c.typed);
        // Neither TRUE nor FALSE, so a flag that is never written fails in every row.
        BOOL valid = -1;
        EXPECT_EQ(value(spin, c.how, &valid), c.value) << c.typed << " how " << c.how;
        EXPECT_EQ(valid, c.valid) << c.typed << " how " << c.how;
        EXPECT_EQ(text(spin), c.text_after) << c.typed << " how " << c.how;
        // This second query uses the mode that changes nothing, so it tells a value that was taken
        // over (77 stays 77) from one that was only typed (77 typed, still 3).
        EXPECT_EQ(value(spin), c.value) << c.typed << " how " << c.how << ": what stays";
        WinDestroyWindow(spin);
    }
    // A buffer size asks for the text.
    HWND spin = make();
    char buffer[8] = {};
    WinSendMsg(spin, SPBM_QUERYVALUE, buffer, MPFROM2SHORT(sizeof buffer, SPBQ_DONOTUPDATE));
    EXPECT_STREQ(buffer, "3");
}

TEST_F(SpinTest, UpAndDownKeysStepAndStopAtTheLimits)
{
    HWND spin = make(spin_style, 1, 120, 119);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(spin, WM_QUERYDLGCODE, nullptr, nullptr)), DLGC_SPINBUTTON);
    // Watching begins after make, so notices from the creation and the first value stay out of the
    // list whose first two entries are checked below.
    MsgRecorder recorder;
    recorder.watch(top);
    WinSetFocus(HWND_DESKTOP, spin);
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), spin) << "the focus goes on to the field";
    session.key(VK_UP);
    EXPECT_EQ(value(spin), 120);
    session.key(VK_UP);
    EXPECT_EQ(value(spin), 120) << "stops at the upper limit";
    // The value is 120 at this point. Stepping down from it would give 119, so 4 proves that the
    // typed 5 was read first.
    retype(spin, "5");
    session.key(VK_DOWN);
    EXPECT_EQ(value(spin), 4) << "a typed number counts before the step";
    // Three steps take 4 down to 1; the other three push against the limit.
    for (int i = 0; i < 6; ++i)
        session.key(VK_DOWN);
    EXPECT_EQ(value(spin), 1) << "stops at the lower limit";
    // The notice code is in the high word of the first parameter. The first key press yields the
    // arrow notice and then the change notice, in that order.
    std::vector<USHORT> codes;
    for (auto const& r : received(recorder, top, WM_CONTROL))
        codes.push_back(SHORT2FROMMP(r.mp1));
    EXPECT_EQ(codes.front(), SPBN_UPARROW);
    EXPECT_EQ(codes[1], SPBN_CHANGE);
    EXPECT_NE(std::find(codes.begin(), codes.end(), SPBN_DOWNARROW), codes.end());
}

// An arrow held down steps once at once, again after 400 ms, then every 100 ms; a fast spin
// doubles its step each ten steps.
TEST_F(SpinTest, ArrowsStepFasterWhileHeld)
{
    // Times count from the press. The plain style has made ten steps at 1200 ms (one at once, then
    // 400 to 1200) and shows 10. With SPBS_FASTSPIN the next ten steps, 1300 to 2200, add 2 each
    // and reach 30, and the step at 2300 adds 4 for 34.
    struct Case {
        ULONG extra_style;
        std::vector<std::pair<std::uint64_t, LONG>> held; // time since the press, value
    } const cases[] = {
        { 0, { { 0, 1 }, { 399, 1 }, { 400, 2 }, { 1200, 10 }, { 2300, 21 } } },
        { SPBS_FASTSPIN, { { 0, 1 }, { 400, 2 }, { 1200, 10 }, { 1300, 12 }, { 2200, 30 }, { 2300, 34 } } },
    };
    for (auto const& c : cases) {
        // The range up to 1000 keeps the limit from cutting a run short.
        HWND spin = make(spin_style | c.extra_style, 0, 1000, 0);
        SWP swp = position(spin);
        // Window coordinates grow upwards, so 5 below the top edge hits the up arrow; the click at
        // y 5 further down hits the down arrow.
        headless::Where up(spin, { swp.cx - 6, swp.cy - 5 });
        session.press(up);
        std::uint64_t at = 0;
        for (auto [when, expected] : c.held) {
            // The clock moves by the difference from the previous entry, since the table holds
            // total times.
            session.advance(when - at);
            at = when;
            EXPECT_EQ(value(spin), expected) << "style " << c.extra_style << " at " << when << " ms";
        }
        session.release(up);
        LONG const released = value(spin);
        // If the arrow still counted as held, this second would bring ten more steps.
        session.advance(1000);
        EXPECT_EQ(value(spin), released) << "nothing once released";
        WinDestroyWindow(spin);
    }
    HWND spin = make(spin_style, 0, 10, 5);
    SWP swp = position(spin);
    session.click(headless::Where(spin, { swp.cx - 6, 5 }));
    EXPECT_EQ(value(spin), 4) << "the down arrow";
}

}

namespace {

// A spin button too low for its font grows about its middle when made; a taller one stays.
TEST_F(SpinTest, ALowSpinButtonGrowsToALineOfItsFont)
{
    struct Case {
        LONG cy;
        bool grows;
    } const cases[] = { { 10, true }, { 30, false } };
    for (auto const& c : cases) {
        // Created directly because make fixes the height at 18.
        HWND spin = WinCreateWindow(
            top, WC_SPINBUTTON, nullptr, spin_style, 20, 20, 60, c.cy, top, HWND_TOP, 202, nullptr, nullptr);
        HPS hps = WinGetPS(spin);
        FONTMETRICS fm {};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        LONG const wanted = fm.lMaxAscender + fm.lMaxDescender + 6; // the field's padding and the border
        SWP swp = position(spin);
        LONG const cy = c.grows ? wanted : c.cy;
        EXPECT_EQ(swp.cy, cy) << c.cy;
        // Half of the growth goes below the old bottom edge. Growing from 10 to 20, for example,
        // would move y from 20 to 15; a height that stays leaves y at 20.
        EXPECT_EQ(swp.y, 20 - (cy - c.cy) / 2) << c.cy << ": about its middle";
        EXPECT_EQ(swp.cx, 60) << c.cy;
        WinDestroyWindow(spin);
    }
}

}
