// The slider: its geometry as numbers, and what the user's keys, clicks and drags do to the
// arm and tell the owner, on the slider the settings page makes (260 x 80, ten increments).
#include "controls/slider_metrics.h"
#include "fixture.h"

#include <string>
#include <vector>

namespace {

using controls::slider_layout;

// Checks the slider's layout, increment and snapping functions as plain arithmetic, then sends
// keys, clicks and drags to a real slider of the same 260 x 80 size. The fixture records the
// messages its owner gets, and notices() turns the slider's notifications into words and empties
// the record, so each check sees just what came since the last one. Expected pixel offsets in the
// window tests follow from the range and rounding shown by the geometry tests.
TEST(SliderGeometry, ButtonsShaftArmAndScale)
{
    // 260 x 80 with a 15-pixel font and 10-pixel ticks: a band of 20 + 4 + 10 + 4 + 15 = 53
    // pixels, centred.
    auto layout = slider_layout(260, 80, 15, 10, true);
    // The band starts at (80 - 53) / 2 = 13, rounded down. The shaft starts 4 pixels after the
    // buttons, at 46, and ends 2 short of the window's edge, at 258. An offset of 500 is held at
    // the range, so the arm stops at 46 + 201 = 247.
    struct Row {
        char const* name;
        RECTL got, want;
    } const rects[] = {
        { "decrement button", layout.decrement, { 2, 13, 22, 33 } },
        { "increment button", layout.increment, { 22, 13, 42, 33 } },
        { "shaft", layout.shaft, { 46, 20, 258, 26 } },
        { "arm at home", controls::slider_arm_rect(layout, 0), { 46, 13, 57, 33 } },
        { "arm past the end stops", controls::slider_arm_rect(layout, 500), { 247, 13, 258, 33 } },
    };
    for (auto const& r : rects) {
        EXPECT_EQ(r.got.xLeft, r.want.xLeft) << r.name;
        EXPECT_EQ(r.got.yBottom, r.want.yBottom) << r.name;
        EXPECT_EQ(r.got.xRight, r.want.xRight) << r.name;
        EXPECT_EQ(r.got.yTop, r.want.yTop) << r.name;
    }
    // The range is how far the arm can travel: a shaft of 258 - 46 = 212 less the arm's own width
    // of 11. Ticks start 4 above the arm's top, 33 + 4 = 37, and the text 4 above the ticks, 37 +
    // 10 + 4 = 51.
    EXPECT_EQ(layout.range, 201);
    EXPECT_EQ(layout.tick_bottom, 37);
    EXPECT_EQ(layout.text_bottom, 51);

    auto plain = slider_layout(200, 30, 15, 0, false);
    EXPECT_EQ(plain.shaft.xLeft, 2) << "no buttons: the shaft starts at the margin";
    EXPECT_EQ(plain.decrement.xRight - plain.decrement.xLeft, 0);
    EXPECT_EQ(plain.arm_bottom, 0) << "a band taller than the window starts at the bottom";
}

TEST(SliderGeometry, IncrementsAndSnapping)
{
    auto layout = slider_layout(260, 80, 15, 10, true); // range 201
    // With spacing 0 the increments are spread over the range as i * 201 / 9, rounded to the
    // nearest pixel: 22.3 gives 22 and 44.7 gives 45. A fixed spacing is multiplied instead, 3 *
    // 30 = 90, and held at 201. One increment or none must give 0, although the divisor,
    // increments less one, is then not positive.
    struct Row {
        USHORT increments, spacing, i;
        LONG position;
    } const positions[] = {
        { 10, 0, 0, 0 },
        { 10, 0, 1, 22 },
        { 10, 0, 2, 45 },
        { 10, 0, 9, 201 },
        { 10, 0, 12, 201 },
        { 10, 30, 3, 90 },
        { 10, 30, 9, 201 }, // fixed spacing never runs past the end
        { 1, 0, 0, 0 },
        { 0, 0, 0, 0 },
    };
    for (auto const& r : positions)
        EXPECT_EQ(controls::slider_increment_position(layout, r.increments, r.spacing, r.i), r.position)
            << r.increments << " increments, spacing " << r.spacing << ", increment " << r.i;
    // Offset 11 is as far from 0 as from 22 and goes to 0, while 12 goes to 1. At the other end,
    // 190 lies midway between 179 and 201 and goes to 8. Offsets outside the range snap to the
    // first or last increment.
    struct Snap {
        LONG position;
        USHORT nearest;
    } const snaps[] = // a tie goes to the lower increment
        { { 0, 0 }, { 11, 0 }, { 12, 1 }, { 34, 2 }, { 190, 8 }, { 191, 9 }, { -40, 0 }, { 400, 9 } };
    for (auto const& s : snaps)
        EXPECT_EQ(controls::slider_nearest_increment(layout, 10, 0, s.position), s.nearest) << s.position;
}

class SliderTest : public ControlsTest {
protected:
    void SetUp() override
    {
        owner = plain_window(100, 100, 320, 120);
        // Ten increments with spacing 0 leave the slider to spread them over its shaft, the case
        // worked out in the geometry tests.
        SLDCDATA data { 12, 10, 0, 0, 0 };
        slider = WinCreateWindow(owner, WC_SLIDER, nullptr, SLS_HORIZONTAL | SLS_SNAPTOINCREMENT | SLS_BUTTONSLEFT, 30,
            20, 260, 80, owner, HWND_TOP, 103, &data, nullptr);
        ASSERT_TRUE(slider);
        // Increments count from 0 but the labels from 1, so increment 9 reads "10".
        for (int n = 0; n < 10; ++n) {
            std::string text = std::to_string(n + 1);
            WinSendMsg(slider, SLM_SETSCALETEXT, MPFROMSHORT(static_cast<USHORT>(n)), const_cast<char*>(text.c_str()));
        }
        WinSendMsg(slider, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 10), nullptr);
        set_increment(2);
        WinShowWindow(slider, TRUE);
        session.pump();
        // Watching starts last, so messages caused by the setup are not in the record.
        recorder.watch(owner);
    }

    // The value travels as an unsigned short, so -1 arrives as the bits of 65535. The slider has
    // to read it as signed to stop at 0, as a later test expects.
    void set_increment(SHORT i)
    {
        WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
            MPFROMSHORT(static_cast<USHORT>(i)));
    }
    int increment() const
    {
        return SHORT1FROMMR(
            WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
    }
    // The arm's offset from home in pixels, and the range.
    std::pair<int, int> pixels() const
    {
        // One reply carries both numbers: the arm's offset in the low half and the range in the
        // high half.
        auto mr = WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr);
        return { SHORT1FROMMR(mr), SHORT2FROMMP(mr) };
    }
    // The notifications the owner got since the last call, as "CHANGE" and "TRACK".
    std::vector<std::string> notices()
    {
        std::vector<std::string> out;
        for (auto const& r : received(recorder, owner, WM_CONTROL)) {
            EXPECT_EQ(SHORT1FROMMP(r.mp1), 103);
            // A code other than these two becomes "?", which matches no expected list and so fails
            // the comparison.
            out.push_back(SHORT2FROMMP(r.mp1) == SLN_CHANGE  ? "CHANGE"
                    : SHORT2FROMMP(r.mp1) == SLN_SLIDERTRACK ? "TRACK"
                                                             : "?");
        }
        recorder.clear();
        return out;
    }
    // A point of the slider window; the arm of increment i stands at x = 51 + its position.
    headless::Where at(LONG x, LONG y = 23) const { return { slider, POINTL { x, y } }; }

    MsgRecorder recorder;
    HWND owner { NULLHANDLE };
    HWND slider { NULLHANDLE };
};

using Notices = std::vector<std::string>;

TEST_F(SliderTest, KeysAndArrowButtonsStepOneIncrement)
{
    EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, WM_QUERYDLGCODE, nullptr, nullptr)), DLGC_SCROLLBAR);
    EXPECT_EQ(increment(), 2) << "set silently";
    EXPECT_EQ(notices(), Notices {});
    WinSetFocus(HWND_DESKTOP, slider);
    // The rows are run in order on one slider, each starting from the increment the last one left.
    // A step that cannot move the arm must also send nothing. A click on the shaft moves one
    // increment towards the pointer and does not jump there: from 0, a click at x = 200 gives 1.
    struct Row {
        char const* name;
        std::function<void()> act;
        int increment;
        Notices notices;
    } const rows[] = {
        { "Right", [&] { session.key(VK_RIGHT); }, 3, { "CHANGE" } },
        { "Left", [&] { session.key(VK_LEFT); }, 2, { "CHANGE" } },
        { "End", [&] { session.key(VK_END); }, 9, { "CHANGE" } },
        { "End at the end", [&] { session.key(VK_END); }, 9, {} },
        { "Right at the end", [&] { session.key(VK_RIGHT); }, 9, {} },
        { "Home", [&] { session.key(VK_HOME); }, 0, { "CHANGE" } },
        { "Left at home", [&] { session.key(VK_LEFT); }, 0, {} },
        { "increment button", [&] { session.click(at(32)); }, 1, { "CHANGE" } },
        { "decrement button", [&] { session.click(at(12)); }, 0, { "CHANGE" } },
        { "decrement button at home", [&] { session.click(at(12)); }, 0, {} },
        { "shaft right of the arm", [&] { session.click(at(200)); }, 1, { "CHANGE" } },
        { "shaft left of the arm", [&] { session.click(at(60 - 6)); }, 0, { "CHANGE" } },
    };
    for (auto const& row : rows) {
        row.act();
        EXPECT_EQ(increment(), row.increment) << row.name;
        EXPECT_EQ(notices(), row.notices) << row.name;
    }
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), slider) << "a click takes the focus";
}

TEST_F(SliderTest, DragTracksThenSnapsAndChangesOnce)
{
    // Increment 2 is 45 pixels from home; its arm's centre is at x = 46 + 45 + 5.
    ASSERT_EQ(pixels(), std::make_pair(45, 201));
    // The arm is gripped at its centre and moved 112 pixels, from 45 to 157. Increment 7 stands at
    // 156 and 8 at 179, so it comes to rest on 7.
    session.drag(at(96), at(96 + 112)); // to 157 pixels from home, near increment 7
    EXPECT_EQ(increment(), 7);
    EXPECT_EQ(pixels().first, 156) << "snapped to increment 7: 7 * 201 / 9";
    Notices got = notices();
    // At least one TRACK and the closing CHANGE; the assertion also keeps back() from being called
    // on an empty list.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.back(), "CHANGE");
    EXPECT_EQ(std::count(got.begin(), got.end(), "CHANGE"), 1) << "one SLN_CHANGE, after the tracking";

    // Off the snap point, it still comes to rest on an increment.
    session.drag(at(46 + 156 + 5), at(46 + 156 + 5 - 30));
    EXPECT_EQ(increment(), 6);
    EXPECT_EQ(pixels().first, 134);
    EXPECT_EQ(notices().back(), "CHANGE");

    // A drag that ends where it started changes nothing.
    session.drag(at(46 + 134 + 5), at(46 + 134 + 5 + 40), 4);
    session.drag(at(46 + 134 + 5 + 40), at(46 + 134 + 5), 4);
    EXPECT_EQ(increment(), 6);
    got = notices();
    EXPECT_EQ(std::count(got.begin(), got.end(), "CHANGE"), 2) << "away and back: two drags";

    // Far beyond the ends, the arm stops there.
    session.drag(at(46 + 134 + 5), at(600));
    EXPECT_EQ(increment(), 9);
    EXPECT_EQ(pixels().first, 201);
    // Called only to empty the record of the drags so far.
    notices();
    session.drag(at(46 + 201 + 5), at(-300));
    EXPECT_EQ(increment(), 0);
    EXPECT_EQ(pixels().first, 0);
}

TEST_F(SliderTest, ValuesBeyondTheScaleStopAtItsEnds)
{
    struct Row {
        SHORT set;
        int increment;
    } const rows[] = { { 0, 0 }, { 9, 9 }, { 10, 9 }, { 200, 9 }, { -1, 0 }, { 4, 4 } };
    for (auto const& row : rows) {
        set_increment(row.set);
        EXPECT_EQ(increment(), row.increment) << row.set;
    }
    // The program's own settings, even those that were cut to 0 or 9, send the owner nothing; only
    // the user's actions do.
    EXPECT_EQ(notices(), Notices {});
    // A new size keeps the increment.
    WinSetWindowPos(slider, NULLHANDLE, 0, 0, 400, 80, SWP_SIZE);
    EXPECT_EQ(increment(), 4);
    EXPECT_EQ(pixels(), std::make_pair(152, 341)) << "4 * 341 / 9 of the wider shaft";
    // Ten increments are numbered 0 to 9, so index 10 is refused both for a scale text and for a
    // tick size.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(slider, SLM_SETSCALETEXT, MPFROMSHORT(10), const_cast<char*>("11"))));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(slider, SLM_SETTICKSIZE, MPFROM2SHORT(10, 5), nullptr)));
}

}
