// Bitmaps from the resource table: loading, scaling, drawing, and tiling as a fill pattern.
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// Loads two small bitmaps from the resource table and checks them in two ways: by reading their
// pixels back through gpi::bitmap_pixels, and by drawing them on a Canvas and probing the surface.
// Bitmap pixels are listed from the top row down, while canvas points count y upwards, so the
// first row listed is the highest one drawn. Patterns need a fixed order of calls: load, tag with
// GpiSetBitmapId, select with GpiSetPatternSet, then fill a box.
constexpr ULONG tile_id = 1; // 20 x 20, see resources.cpp
constexpr ULONG quad_id = 2; // 2 x 2: red green / blue see-through
// Canvas::at returns the alpha byte too, so expected colours carry 0xFF on top.
constexpr std::uint32_t red = opaque(0xFF0000), green = opaque(0x00FF00), blue = opaque(0x0000FF);
constexpr std::uint32_t purple = opaque(0x800080);
constexpr std::uint32_t untouched = opaque(Canvas::unused_colour);

TEST(Bitmap, LoadsAtItsOwnOrTheAskedSize)
{
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    // A width and height of 0 ask for the bitmap's own size.
    HBITMAP natural = GpiLoadBitmap(hps, NULLHANDLE, quad_id, 0, 0);
    HBITMAP scaled = GpiLoadBitmap(hps, NULLHANDLE, quad_id, 4, 6);
    ASSERT_NE(natural, NULLHANDLE);
    ASSERT_NE(scaled, NULLHANDLE);
    EXPECT_NE(natural, scaled);

    BITMAPINFOHEADER header {};
    ASSERT_TRUE(GpiQueryBitmapParameters(scaled, &header));
    EXPECT_EQ(header.cx, 4);
    EXPECT_EQ(header.cy, 6);
    EXPECT_EQ(header.cBitCount, 24);

    int cx = 0, cy = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(gpi::bitmap_pixels(natural, cx, cy, pixels));
    EXPECT_EQ(pixels, (std::vector<std::uint32_t> { red, green, blue, 0 })) << "top row first; see-through is 0";
    ASSERT_TRUE(gpi::bitmap_pixels(scaled, cx, cy, pixels));
    ASSERT_EQ(pixels.size(), 24u);
    // Nearest neighbour: each source pixel becomes a 2 x 3 block.
    EXPECT_EQ(pixels[0], red);
    // The index is x + row * 4, with rows counted from the top. Row 2 is the last of the red and
    // green blocks and row 3 the first of the blue one, so these probes sit on both sides of the
    // edge.
    EXPECT_EQ(pixels[1 + 2 * 4], red);
    EXPECT_EQ(pixels[2 + 2 * 4], green);
    EXPECT_EQ(pixels[0 + 3 * 4], blue);
    EXPECT_EQ(pixels[3 + 5 * 4], 0u);

    EXPECT_EQ(GpiLoadBitmap(hps, NULLHANDLE, 99, 0, 0), NULLHANDLE) << "no such resource";
    EXPECT_TRUE(GpiDeleteBitmap(natural));
    EXPECT_FALSE(GpiDeleteBitmap(natural)) << "deleted once only";
    EXPECT_FALSE(GpiQueryBitmapParameters(natural, &header));
    GpiDeleteBitmap(scaled);
}

// The quad's lower row, blue and see-through, lands on y = 7 and its upper row, red and green, on
// y = 8. A see-through pixel leaves the surface as it was.
TEST(Bitmap, DrawsWithItsLowerLeftCornerAtThePoint)
{
    Canvas canvas(20, 20);
    HPS hps = canvas.space();
    HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, quad_id, 0, 0);
    POINTL at { 5, 7 };
    ASSERT_TRUE(WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
    EXPECT_EQ(canvas.at(5, 7), blue) << "bottom row, left";
    EXPECT_EQ(canvas.at(6, 7), untouched) << "see-through";
    EXPECT_EQ(canvas.at(5, 8), red);
    EXPECT_EQ(canvas.at(6, 8), green);
    EXPECT_EQ(canvas.at(7, 8), untouched);
    EXPECT_EQ(canvas.at(5, 9), untouched);

    // With DBM_STRETCH the point argument is read as a whole rectangle, hence the cast. Its upper
    // bounds are excluded: x 10 to 13 and y 0 to 3 are covered, so each source pixel becomes a 2 x
    // 2 block.
    RECTL stretch { 10, 0, 14, 4 };
    ASSERT_TRUE(WinDrawBitmap(hps, hbm, nullptr, reinterpret_cast<POINTL const*>(&stretch), 0, 0, DBM_STRETCH));
    EXPECT_EQ(canvas.at(10, 0), blue);
    EXPECT_EQ(canvas.at(11, 1), blue);
    EXPECT_EQ(canvas.at(12, 1), untouched);
    EXPECT_EQ(canvas.at(13, 3), green);
    EXPECT_EQ(canvas.at(10, 3), red);
    EXPECT_EQ(canvas.at(14, 3), untouched);

    // The source rectangle also counts from the lower left and excludes its upper bounds, so it
    // picks x = 1, y = 1, the right pixel of the top row.
    RECTL part { 1, 1, 2, 2 }; // the green pixel alone
    POINTL corner { 0, 0 };
    WinDrawBitmap(hps, hbm, &part, &corner, 0, 0, DBM_NORMAL);
    EXPECT_EQ(canvas.at(0, 0), green);
    EXPECT_EQ(canvas.at(1, 0), untouched);
    EXPECT_EQ(canvas.at(0, 1), untouched);
    GpiDeleteBitmap(hbm);
}

// The background pattern: a 20 x 20 bitmap tiled across a larger box meets itself without a
// seam, and the tiles sit on the window's origin wherever the window is on its top-level.
TEST(Pattern, TilesFromTheWindowOriginWithoutSeams)
{
    // The second origin is no multiple of the tile size, so tiles aligned to the surface instead
    // of the window would fail the probes below.
    for (POINTL origin : { POINTL { 0, 0 }, POINTL { 7, 5 } }) {
        Canvas canvas(70, 50);
        gpi::Target target = canvas.whole();
        target.origin = origin;
        target.size = { 50, 30 };
        target.clip = { RECTL { 0, 0, 50, 30 } };
        HPS hps = canvas.space(target);
        HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, tile_id, 20, 20);
        ASSERT_TRUE(GpiSetBitmapId(hps, hbm, 1));
        ASSERT_TRUE(GpiSetPatternSet(hps, 1));
        // A box includes its corner, so this one reaches one pixel past the 50 x 30 window; the
        // clip has to cut it off.
        POINTL zero { 0, 0 }, corner { 50, 30 };
        GpiMove(hps, &zero);
        GpiBox(hps, DRO_FILL, &corner, 0, 0);

        // Takes window coordinates and adds the origin to reach the surface pixel.
        auto at = [&](int x, int y) { return canvas.at(origin.x + x, origin.y + y); };
        // Compares every pixel with the one a tile further right; x stops at 29 because x + 20
        // must stay inside the width of 50. The next loop does the same upwards, with y + 20 below
        // 30.
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(at(x, y), at(x + 20, y)) << "origin " << origin.x << " at (" << x << "," << y << ")";
        }
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(at(x, y), at(x, y + 20)) << "origin " << origin.x << " at (" << x << "," << y << ")";
        }
        // The bitmap's marked lower-right pixels sit at the right end of window row 0.
        EXPECT_EQ(at(18, 0), purple);
        EXPECT_EQ(at(19, 0), purple);
        EXPECT_NE(at(17, 0), purple);
        // 38 is 18 + 20, the same mark in the second tile.
        EXPECT_EQ(at(38, 0), purple);
        EXPECT_NE(at(18, 1), purple);
        EXPECT_EQ(at(0, 0), blue) << "the bottom row starts with c";
        EXPECT_EQ(canvas.at(origin.x + 50, origin.y), untouched) << "the window ends the fill";

        // Pattern set 0 goes back to solid fills in the current colour.
        ASSERT_TRUE(GpiSetPatternSet(hps, 0));
        GpiSetColor(hps, CLR_YELLOW);
        POINTL small { 3, 3 };
        GpiMove(hps, &zero);
        GpiBox(hps, DRO_FILL, &small, 0, 0);
        EXPECT_EQ(at(0, 0), opaque(0xFFFF00));
        EXPECT_EQ(at(3, 3), opaque(0xFFFF00));
        GpiDeleteBitmap(hbm);
    }
}

// Selecting set 1 fails until a bitmap carries that tag, and succeeds on the same space once one
// does. The two refused tagging calls come first.
TEST(Pattern, OnlyTaggedBitmapsBecomePatterns)
{
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    EXPECT_FALSE(GpiSetPatternSet(hps, 1)) << "nothing tagged 1";
    HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, tile_id, 0, 0);
    EXPECT_FALSE(GpiSetBitmapId(hps, hbm, 0)) << "0 is the default set";
    EXPECT_FALSE(GpiSetBitmapId(hps, hbm + 1, 1)) << "no such bitmap";
    EXPECT_TRUE(GpiSetBitmapId(hps, hbm, 1));
    EXPECT_TRUE(GpiSetPatternSet(hps, 1));
    GpiDeleteBitmap(hbm);
}

}
