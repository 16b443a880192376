// Invalidation and WM_PAINT: who is painted, when, with which clip, and what is flushed.
#include "pm/ctls.h"
#include "pm/gpi.h"
#include "pm_fixture.h"
#include "support/msg_recorder.h"

using namespace msgflags;

namespace {

// Windows that fill themselves in the colour of the moment.
LONG g_fill = CLR_BLUE;

// Fills the whole window rectangle and leaves it to the clip of the presentation space from
// WinBeginPaint to keep the drawing inside the invalid part. The colour is read from g_fill at
// paint time, so a test can change it and invalidate again to get a paint that really differs.
MRESULT FilledWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL all {};
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, g_fill);
    WinEndPaint(hps);
    return nullptr;
}

class PaintTest : public PmTest {
public:
    // PmTest is constructed first, so hab is already initialised when the class is registered
    // here.
    PaintTest() { WinRegisterClass(hab, "test.filled", FilledWndProc, 0, 0); }
};

TEST_F(PaintTest, OnlyInvalidWindowsArePaintedAndOnlyOnceTheQueueIsEmpty)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = child(top, 0, 0, 40, 40, 1);
    HWND b = child(top, 50, 0, 40, 40, 2);
    // Drains the messages and first paints caused by creation, so that the recorder sees only what
    // the test itself triggers.
    session.pump();
    MsgRecorder recorder;
    for (HWND h : { top, a, b })
        recorder.watch(h);

    RECTL part { 0, 0, 10, 10 };
    WinInvalidateRect(b, &part, FALSE);
    WinPostMsg(a, WM_USER, nullptr, nullptr);
    session.pump();
    // WinInvalidateRect(b) then WinPostMsg(a): the posted message first, then b's paint.
    EXPECT_EQ(recorder.messages(), (std::vector<ULONG> { WM_USER, WM_PAINT }));
    // messages() carries no window handles, so the last entry's window is checked as well: the
    // paint must belong to b, as a has nothing invalid.
    EXPECT_EQ(recorder.log().back().hwnd, b);
    recorder.clear();
    session.pump();
    EXPECT_TRUE(recorder.log().empty()) << "painting validated it";
}

TEST_F(PaintTest, ParentsArePaintedBeforeTheirChildren)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND kid = child(top, 10, 10, 40, 40);
    session.pump();
    MsgRecorder recorder;
    recorder.watch(top);
    recorder.watch(kid);
    // TRUE takes the children in, so one call makes both windows due for a paint.
    WinInvalidateRect(top, nullptr, TRUE);
    session.pump();
    ASSERT_EQ(recorder.log().size(), 2u);
    EXPECT_EQ(recorder.log()[0].hwnd, top);
    EXPECT_EQ(recorder.log()[1].hwnd, kid);
}

TEST_F(PaintTest, BeginPaintClipsToTheInvalidVisiblePartAndFlushesIt)
{
    HWND top = child(HWND_DESKTOP, 200, 100, 100, 80);
    HWND kid = child(top, 30, 20, 40, 40);
    session.pump();
    // RECTL runs left, bottom, right, top. The child is 40 wide, so of 20..60 only 20..40 is left
    // in the paint rectangle.
    RECTL part { 20, 10, 60, 30 };
    WinInvalidateRect(kid, &part, FALSE); // sticks out of the child at the right
    RECTL paint {};
    HPS hps = WinBeginPaint(kid, NULLHANDLE, &paint);
    ASSERT_TRUE(hps);
    EXPECT_EQ(paint.xLeft, 20);
    EXPECT_EQ(paint.yBottom, 10);
    EXPECT_EQ(paint.xRight, 40);
    EXPECT_EQ(paint.yTop, 30);
    // Taken before drawing, so the checks below can tell a flush made inside WinEndPaint from one
    // made by the pump.
    int flushes = session.info(top)->flush_count;
    RECTL all { 0, 0, 40, 40 };
    WinFillRect(hps, &all, CLR_RED);
    WinEndPaint(hps);
    EXPECT_EQ(session.info(top)->flush_count, flushes) << "flushed once the loop is idle";
    session.pump();
    EXPECT_EQ(session.info(top)->flush_count, flushes + 1);
    auto damage = session.driver()->last_damage(session.top_level(top));
    ASSERT_EQ(damage.size(), 1u);
    // The child sits at (30, 20) in its parent and the painted part starts at (20, 10) in the
    // child, which gives (50, 30). The size is 40 - 20 by 30 - 10, although the fill asked for all
    // 40 by 40.
    EXPECT_EQ(damage[0].x, 50); // top-level coordinates
    EXPECT_EQ(damage[0].y, 30);
    EXPECT_EQ(damage[0].cx, 20);
    EXPECT_EQ(damage[0].cy, 20);
    EXPECT_FALSE(WinEndPaint(hps)) << "given back once";

    WinInvalidateRect(kid, nullptr, FALSE);
    WinEndPaint(WinBeginPaint(kid, NULLHANDLE, nullptr));
    session.pump();
    EXPECT_EQ(session.info(top)->flush_count, flushes + 1) << "a paint that draws nothing sends nothing";
}

TEST_F(PaintTest, AStripBesideAChildGoesToTheScreenAsOneRectangle)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 30);
    // The child covers y 10..20, so the strip at x 20..30 passes through three bands of the clip,
    // each 10 high. They must be joined again to give the single 10 by 30 rectangle expected
    // below.
    child(top, 80, 10, 15, 10); // the clip is cut into bands above, beside and below it
    session.pump();
    int const flushes = session.info(top)->flush_count;
    HPS hps = WinGetPS(top);
    RECTL strip { 20, 0, 30, 30 };
    WinFillRect(hps, &strip, CLR_RED);
    WinReleasePS(hps);
    session.pump();
    ASSERT_EQ(session.info(top)->flush_count, flushes + 1);
    auto damage = session.driver()->last_damage(session.top_level(top));
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].x, 20);
    EXPECT_EQ(damage[0].y, 0);
    EXPECT_EQ(damage[0].cx, 10);
    EXPECT_EQ(damage[0].cy, 30);
}

// Window coordinates count y up from the bottom while the image stores its top row first, so y is
// flipped: in an image 40 high, pm_y 5 is row 34. Nothing is range-checked; x and pm_y must lie
// inside the image.
std::uint32_t pixel(display::Image const& image, int x, int pm_y)
{
    return image.pixels[static_cast<std::size_t>(image.cy - 1 - pm_y) * image.cx + x];
}

TEST_F(PaintTest, ChildrenAreClippedOutOfTheirParentsDrawing)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 60, 40);
    HWND kid = child(top, 20, 10, 20, 20);
    session.pump();
    // The child is filled first and the parent second. In the other order the child's blue would
    // cover any red that had spilled into it, and the test would pass without clipping.
    HPS hps = WinGetPS(kid);
    RECTL all { 0, 0, 20, 20 };
    WinFillRect(hps, &all, CLR_BLUE);
    WinReleasePS(hps);
    hps = WinGetPS(top);
    RECTL whole { 0, 0, 60, 40 };
    WinFillRect(hps, &whole, CLR_RED);
    WinReleasePS(hps);
    auto image = session.capture(top);
    ASSERT_EQ(image.cx, 60);
    EXPECT_EQ(pixel(image, 5, 5), 0xFFFF0000u) << "the parent";
    EXPECT_EQ(pixel(image, 30, 20), 0xFF0000FFu) << "the child, untouched by the parent's fill";
}

TEST_F(PaintTest, SizeRedrawAndHiddenWindows)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND redraw = child(top, 0, 0, 20, 20, 1, NotifyClass);
    // Created directly because child() always sets WS_VISIBLE.
    HWND hidden = WinCreateWindow(top, PlainClass, "", 0, 50, 50, 20, 20, top, HWND_TOP, 2, nullptr, nullptr);
    session.pump();
    MsgRecorder recorder;
    recorder.watch(redraw);
    recorder.watch(hidden);
    WinInvalidateRect(hidden, nullptr, FALSE);
    // The class of this window has CS_SIZEREDRAW, so growing from 20 to 30 invalidates it with no
    // call to WinInvalidateRect. SWP_SIZE alone leaves the position out, so no move message is
    // expected.
    WinSetWindowPos(redraw, NULLHANDLE, 0, 0, 30, 30, SWP_SIZE);
    session.pump();
    EXPECT_EQ(recorder.messages_to(redraw), (std::vector<ULONG> { WM_SIZE, WM_PAINT }));
    EXPECT_TRUE(recorder.messages_to(hidden).empty()) << "a hidden window is not painted";
    WinShowWindow(hidden, TRUE);
    session.pump();
    EXPECT_EQ(recorder.messages_to(hidden), (std::vector<ULONG> { WM_SHOW, WM_PAINT }));

    // Shown by its style bits alone, after idle turns of the loop that found nothing to
    // paint, a window is painted with what was invalid while it was hidden.
    HWND styled = WinCreateWindow(top, PlainClass, "", 0, 0, 50, 20, 20, top, HWND_TOP, 3, nullptr, nullptr);
    recorder.watch(styled);
    WinInvalidateRect(styled, nullptr, FALSE);
    session.pump();
    session.pump();
    EXPECT_TRUE(recorder.messages_to(styled).empty());
    // The old style is read back and only WS_VISIBLE added. This route sends no WM_SHOW, which is
    // why WM_PAINT stands alone in the expectation.
    WinSetWindowULong(styled, QWL_STYLE, WinQueryWindowULong(styled, QWL_STYLE) | WS_VISIBLE);
    session.pump();
    EXPECT_EQ(recorder.messages_to(styled), (std::vector<ULONG> { WM_PAINT }));
}

TEST_F(PaintTest, SiblingsAboveAreClippedOutAndAGroupBoxHidesNothing)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 80, 40);
    HWND above = child(top, 10, 10, 30, 20, 1); // created last of the two: HWND_TOP
    HWND group = WinCreateWindow(
        top, WC_STATIC, "", WS_VISIBLE | SS_GROUPBOX, 0, 0, 80, 40, top, HWND_TOP, 3, nullptr, nullptr);
    WinSetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    HWND below = child(top, 30, 5, 40, 30, 2);
    // The order from top to bottom is now above, group, below. SWP_ZORDER on its own makes the
    // zero position and size count for nothing.
    WinSetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    ASSERT_TRUE(group);
    session.pump();
    // The rectangle is as large as the parent for every window, so only the clip keeps a smaller
    // window's fill within its own bounds.
    auto fill_with = [](HWND hwnd, LONG colour) {
        HPS hps = WinGetPS(hwnd);
        RECTL all { 0, 0, 80, 40 };
        WinFillRect(hps, &all, colour);
        WinReleasePS(hps);
    };
    fill_with(above, CLR_BLUE);
    fill_with(top, CLR_GREEN);
    // Filled last on purpose: below overlaps above at x 30..40, y 10..30, so red would show at
    // (35, 20) if the sibling were not clipped out.
    fill_with(below, CLR_RED);
    auto image = session.capture(top);
    EXPECT_EQ(pixel(image, 35, 20), 0xFF0000FFu) << "the sibling above keeps its pixels";
    EXPECT_EQ(pixel(image, 60, 20), 0xFFFF0000u) << "the window below the see-through group box";
    EXPECT_EQ(pixel(image, 5, 20), 0xFF00FF00u) << "the parent paints inside the group box";
}

TEST_F(PaintTest, ManyWindowsPaintedInOnePassReachTheScreenInOneFlush)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 400, 100, 1, "test.filled");
    // Forty children, each 10 wide, line the bottom 10 rows of the parent from edge to edge.
    for (ULONG i = 0; i < 40; ++i)
        child(top, static_cast<LONG>(i) * 10, 0, 10, 10, i + 1, "test.filled");
    session.pump();
    int flushes = session.info(top)->flush_count;
    g_fill = CLR_RED; // a paint that draws what the last one drew sends nothing
    // With TRUE the children are invalid too, so all 41 windows paint during the next pump.
    WinInvalidateRect(top, nullptr, TRUE);
    session.pump();
    EXPECT_EQ(session.info(top)->flush_count, flushes + 1);
    auto damage = session.driver()->last_damage(session.top_level(top));
    int area = 0;
    for (auto const& r : damage)
        area += r.cx * r.cy;
    // The parent's share is 400 * 90 = 36000 and the children's 40 * 100 = 4000, together 40000. A
    // missed window would make the sum smaller, and overlapping damage rectangles would make it
    // larger.
    EXPECT_EQ(area, 400 * 100) << "the whole window, each pixel once";
}

}
