// Every call fails quietly on a handle that is not what it claims to be, and draws nothing.
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// Hands wrong handles to the drawing and bitmap calls and expects each call's own failure value,
// then reads a pixel to show that nothing was drawn. The first test varies the handle and keeps
// the other arguments usable; the second keeps a good space and spoils the arguments.
TEST(BadHandle, SpaceCallsFailWithTheirFailureValue)
{
    Canvas canvas(10, 10);
    // Created directly rather than through canvas.space(), so the canvas does not keep the handle
    // and destroy it again at its end.
    HPS destroyed = gpi::create_space(canvas.whole());
    ASSERT_TRUE(gpi::is_space(destroyed));
    ASSERT_TRUE(gpi::destroy_space(destroyed));
    EXPECT_FALSE(gpi::is_space(destroyed));
    EXPECT_FALSE(gpi::destroy_space(destroyed));
    // A live bitmap serves twice: as a good argument beside a bad space, and as a handle of the
    // wrong kind when cast to HPS.
    HBITMAP hbm = GpiLoadBitmap(canvas.space(), NULLHANDLE, 1, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);

    POINTL point { 1, 1 };
    RECTL rect { 0, 0, 10, 10 };
    POINTL box[TXTBOX_COUNT];
    FONTMETRICS metrics;
    BITMAPINFOHEADER header;
    // Four ways to be wrong: null, already destroyed, not a handle handed out here, and a live
    // handle of another kind.
    for (HPS bad : { HPS(NULLHANDLE), destroyed, HPS(0xDEADBEEF), HPS(hbm) }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GpiQueryColorIndex(bad, 0, 0xFFFFFF), GPI_ALTERROR);
        EXPECT_FALSE(GpiSetColor(bad, CLR_RED));
        EXPECT_FALSE(GpiSetBackColor(bad, CLR_RED));
        EXPECT_EQ(GpiLoadBitmap(bad, NULLHANDLE, 1, 0, 0), NULLHANDLE);
        EXPECT_FALSE(GpiSetBitmapId(bad, hbm, 1));
        EXPECT_FALSE(GpiSetPatternSet(bad, 0));
        EXPECT_FALSE(GpiMove(bad, &point));
        EXPECT_EQ(GpiLine(bad, &point), GPI_ERROR);
        EXPECT_EQ(GpiBox(bad, DRO_FILL, &point, 0, 0), GPI_ERROR);
        EXPECT_EQ(GpiCharStringAt(bad, &point, 1, "x"), GPI_ERROR);
        EXPECT_FALSE(GpiQueryFontMetrics(bad, sizeof metrics, &metrics));
        EXPECT_FALSE(GpiQueryTextBox(bad, 1, "x", TXTBOX_COUNT, box));
        EXPECT_FALSE(WinFillRect(bad, &rect, CLR_RED));
        // DT_ERASERECT would fill the rectangle before the text, so an erase done ahead of the
        // handle check would show at (5, 5).
        EXPECT_EQ(WinDrawText(bad, -1, "x", &rect, CLR_RED, CLR_RED, DT_ERASERECT), 0);
        EXPECT_FALSE(WinDrawBitmap(bad, hbm, nullptr, &point, 0, 0, DBM_NORMAL));
    }
    // The last handle is a live space, so the bitmap calls must check the kind of object and not
    // just whether the handle exists.
    for (HBITMAP bad : { HBITMAP(NULLHANDLE), HBITMAP(0xDEADBEEF), HBITMAP(canvas.space()) }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GpiDeleteBitmap(bad));
        EXPECT_FALSE(GpiQueryBitmapParameters(bad, &header));
        EXPECT_FALSE(GpiSetBitmapId(canvas.space(), bad, 1));
        EXPECT_FALSE(WinDrawBitmap(canvas.space(), bad, nullptr, &point, 0, 0, DBM_NORMAL));
        int cx, cy;
        std::vector<std::uint32_t> pixels;
        EXPECT_FALSE(gpi::bitmap_pixels(bad, cx, cy, pixels));
    }
    // (5, 5) lies inside rect, which both the fill and the erase were given.
    EXPECT_EQ(canvas.at(5, 5), opaque(Canvas::unused_colour));
    GpiDeleteBitmap(hbm);
}

TEST(BadHandle, BadArgumentsOnAGoodSpace)
{
    Canvas canvas(10, 10);
    HPS hps = canvas.space();
    POINTL box[TXTBOX_COUNT];
    RECTL rect { 0, 0, 10, 10 };
    EXPECT_FALSE(GpiMove(hps, nullptr));
    EXPECT_EQ(GpiBox(hps, 0, &box[0], 0, 0), GPI_ERROR) << "no fill, no outline";
    EXPECT_FALSE(GpiQueryTextBox(hps, -1, "x", TXTBOX_COUNT, box));
    EXPECT_FALSE(GpiQueryTextBox(hps, 1, "x", TXTBOX_COUNT + 1, box));
    EXPECT_FALSE(GpiQueryFontMetrics(hps, 0, nullptr));
    EXPECT_EQ(WinDrawText(hps, -1, nullptr, &rect, CLR_RED, CLR_RED, 0), 0);
    EXPECT_EQ(WinDrawText(hps, -1, "x", nullptr, CLR_RED, CLR_RED, 0), 0);
    // Colour 99 is not in the table. The call must find that out before it erases, or (5, 5) would
    // turn red.
    EXPECT_EQ(WinDrawText(hps, -1, "x", &rect, 99, CLR_RED, DT_ERASERECT), 0);
    EXPECT_EQ(GpiQueryColorIndex(hps, 1, 0), GPI_ALTERROR) << "no options are known";
    EXPECT_FALSE(GpiSetColor(hps, 42));
    EXPECT_EQ(canvas.at(5, 5), opaque(Canvas::unused_colour));
}

}
