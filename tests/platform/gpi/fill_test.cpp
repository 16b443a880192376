// Fills, boxes and lines land on exact pixels, in window coordinates, inside the clip.
#include "canvas.h"
#include "gpi/colours.h"

#include <gtest/gtest.h>

namespace {

// Draws through the window and GPI calls on small canvases and probes single pixels just inside
// and just outside each expected edge. A canvas starts in one unused colour, so a probe for
// untouched proves that nothing was drawn there. Window rectangles exclude their upper bounds,
// while boxes and lines include their end points. The last test compares whole surfaces with
// cairo's own fills instead of probing.
constexpr std::uint32_t red = opaque(0xFF0000);
constexpr std::uint32_t untouched = opaque(Canvas::unused_colour);

struct Probe {
    int x, y; // surface PM coordinates
    std::uint32_t expected;
};

// Non-fatal, so one run reports every wrong pixel of a shape along with its coordinates.
void expect_pixels(Canvas const& canvas, std::vector<Probe> const& probes, char const* what)
{
    for (Probe const& p : probes)
        EXPECT_EQ(canvas.at(p.x, p.y), p.expected) << what << " at (" << p.x << "," << p.y << ")";
}

TEST(Fill, RectangleCoversLowerBoundsAndStopsBeforeUpperBounds)
{
    Canvas canvas(40, 30);
    RECTL rect { 10, 5, 20, 15 };
    ASSERT_TRUE(WinFillRect(canvas.space(), &rect, CLR_RED));
    // The corners at x = 19 and y = 14 are the last ones filled; x = 20 and y = 15 already lie
    // outside, as do x = 9 and y = 4 on the lower sides.
    expect_pixels(canvas,
        { { 10, 5, red }, { 19, 14, red }, { 10, 14, red }, { 19, 5, red }, { 9, 5, untouched }, { 10, 4, untouched },
            { 20, 14, untouched }, { 19, 15, untouched } },
        "WinFillRect (10,5,20,15)");
}

TEST(Fill, WindowOriginMovesTheDrawingOnTheSurface)
{
    Canvas canvas(40, 30);
    gpi::Target target = canvas.whole();
    target.origin = { 5, 3 };
    target.size = { 10, 10 };
    target.clip = { RECTL { 0, 0, 10, 10 } };
    RECTL rect { 0, 0, 2, 2 };
    WinFillRect(canvas.space(target), &rect, CLR_RED);
    // Window pixel (0,0) is surface (5,3); the window's size bounds a rectangle that is too large.
    RECTL huge { -100, -100, 100, 100 };
    HPS hps = canvas.space(target);
    // Probed before the larger fill below, which would paint over (7,3) and hide a wrong extent
    // here.
    expect_pixels(canvas, { { 5, 3, red }, { 6, 4, red }, { 4, 3, untouched }, { 7, 3, untouched } }, "offset fill");
    WinFillRect(hps, &huge, CLR_BLUE);
    // A 10 x 10 window at (5,3) reaches surface x 5..14 and y 3..12, so (14,12) is its last pixel
    // however far the rectangle extends.
    expect_pixels(canvas,
        { { 5, 3, opaque(0x0000FF) }, { 14, 12, opaque(0x0000FF) }, { 15, 12, untouched }, { 14, 13, untouched },
            { 4, 3, untouched }, { 5, 2, untouched } },
        "fill bounded by the window");
}

TEST(Fill, ClipListIsAUnionAndEmptyMeansInvisible)
{
    Canvas canvas(40, 30);
    gpi::Target target = canvas.whole();
    // The third rectangle overlaps the other two and bridges the gap between them for y 5..7.
    // Pixel (15,6) is therefore visible through it alone, while (15,8) is in none of the three.
    target.clip = { RECTL { 0, 0, 10, 10 }, RECTL { 20, 0, 30, 10 }, RECTL { 5, 5, 25, 8 } };
    RECTL all { 0, 0, 40, 30 };
    WinFillRect(canvas.space(target), &all, CLR_RED);
    expect_pixels(canvas,
        { { 0, 0, red }, { 9, 9, red }, { 10, 0, untouched }, { 20, 0, red }, { 29, 9, red }, { 30, 9, untouched },
            { 15, 6, red }, { 15, 8, untouched }, { 0, 10, untouched } },
        "union of three rectangles");

    target.clip.clear();
    HPS hidden = canvas.space(target);
    EXPECT_TRUE(WinFillRect(hidden, &all, CLR_BLUE)) << "a hidden window's fill still succeeds";
    // The red at (0,0) remains from the fill above. Blue there or at (35,25) would mean that an
    // empty list was taken as no clip at all.
    expect_pixels(canvas, { { 0, 0, red }, { 35, 25, untouched } }, "empty clip draws nothing");
}

TEST(Fill, ColourIndexesAndSpecialColours)
{
    struct Case {
        LONG colour;
        std::uint32_t expected;
    } const cases[] = {
        { CLR_BACKGROUND, opaque(0xFFFFFF) }, { CLR_NEUTRAL, opaque(0x000000) }, { CLR_PALEGRAY, opaque(0xCCCCCC) },
        { CLR_DARKCYAN, opaque(0x008080) }, { CLR_WHITE, opaque(0xFFFFFF) }, { CLR_BLACK, opaque(0x000000) },
        { CLR_DEFAULT, opaque(0xFFFFFF) }, // a fill's default is the background
    };
    for (Case const& c : cases) {
        // A new canvas for each colour keeps an earlier fill from passing for this one.
        Canvas canvas(4, 4);
        RECTL rect { 0, 0, 4, 4 };
        EXPECT_TRUE(WinFillRect(canvas.space(), &rect, c.colour)) << c.colour;
        EXPECT_EQ(canvas.at(2, 2), c.expected) << "colour " << c.colour;
    }
    Canvas canvas(4, 4);
    RECTL rect { 0, 0, 4, 4 };
    EXPECT_FALSE(WinFillRect(canvas.space(), &rect, 16)) << "beyond the table";
    EXPECT_FALSE(WinFillRect(canvas.space(), &rect, 0x00FF0000)) << "an RGB value is no index";
    // A refused fill must also leave the pixels alone, not just return FALSE.
    EXPECT_EQ(canvas.at(2, 2), untouched);
}

TEST(Box, CornersAreIncludedAndOutlinesLeaveTheInside)
{
    Canvas canvas(20, 20);
    HPS hps = canvas.space();
    GpiSetColor(hps, CLR_RED);
    POINTL from { 2, 3 }, to { 6, 8 };
    GpiMove(hps, &from);
    // Both corners belong to the box, unlike a WinFillRect rectangle: (2,3)-(6,8) fills 5 x 6
    // pixels, and x = 7 and y = 9 are the first ones beyond it.
    ASSERT_EQ(GpiBox(hps, DRO_FILL, &to, 0, 0), GPI_OK);
    expect_pixels(canvas,
        { { 2, 3, red }, { 6, 8, red }, { 7, 8, untouched }, { 6, 9, untouched }, { 1, 3, untouched },
            { 2, 2, untouched } },
        "filled box (2,3)-(6,8)");

    GpiSetColor(hps, CLR_BLUE);
    POINTL a { 10, 10 }, b { 14, 14 };
    // Starting at the upper corner and drawing to the lower one checks that the outline does not
    // depend on which corner is the current position.
    GpiMove(hps, &b); // corners in either order
    GpiBox(hps, DRO_OUTLINE, &a, 0, 0);
    constexpr std::uint32_t blue = opaque(0x0000FF);
    expect_pixels(canvas,
        { { 10, 10, blue }, { 14, 14, blue }, { 12, 10, blue }, { 10, 12, blue }, { 14, 12, blue },
            { 12, 12, untouched }, { 11, 11, untouched }, { 15, 14, untouched } },
        "outlined box (10,10)-(14,14)");
}

TEST(Line, RunsFromTheCurrentPositionAndIncludesBothEnds)
{
    Canvas canvas(20, 20);
    HPS hps = canvas.space();
    GpiSetColor(hps, CLR_RED);
    POINTL start { 3, 4 }, end { 9, 4 }, down { 9, 1 };
    GpiMove(hps, &start);
    GpiLine(hps, &end);
    // Has no GpiMove of its own: it starts at (9,4), where the previous line ended, and runs down
    // to (9,1).
    GpiLine(hps, &down);
    expect_pixels(canvas,
        { { 3, 4, red }, { 9, 4, red }, { 2, 4, untouched }, { 10, 4, untouched }, { 6, 5, untouched }, { 9, 1, red },
            { 9, 0, untouched }, { 8, 2, untouched } },
        "two lines");
}

// Opaque fills go straight into the pixels; cairo must have made the same ones.
TEST(DirectFill, MatchesCairoForEveryTableColourInBothFormats)
{
    for (cairo_format_t format : { CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24 }) {
        for (LONG index = CLR_BACKGROUND; index <= CLR_PALEGRAY; ++index) {
            Canvas direct(30, 20, Canvas::unused_colour, format);
            Canvas drawn(30, 20, Canvas::unused_colour, format);
            gpi::Target target = direct.whole();
            // The two parts meet at x = 12 but start at different heights, so the fill is cut into
            // an L-shaped area that one rectangle could not describe.
            target.clip = { RECTL { 0, 0, 12, 20 }, RECTL { 12, 5, 30, 20 } };
            RECTL rect { 3, 2, 27, 18 };
            WinFillRect(direct.space(target), &rect, index);

            cairo_t* cr = cairo_create(drawn.surface());
            std::uint32_t rgb = *gpi::index_rgb(index);
            cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
            // Surface rows count from the top: window rows 2..4 (x 12..26) stay hidden.
            cairo_rectangle(cr, 3, 2, 9, 16);
            // The window's y 5..17 in a surface 20 high are rows 2..14 from the top, hence 13 rows
            // from row 2. The left part keeps the rectangle's full y 2..17, which are rows 2..17,
            // 16 of them.
            cairo_rectangle(cr, 12, 2, 15, 13);
            cairo_fill(cr);
            cairo_destroy(cr);
            // Compares whole surfaces, so a pixel written outside the clip fails as well as a
            // wrong colour inside it.
            EXPECT_EQ(direct.pixels(), drawn.pixels()) << "colour " << index << " format " << format;
        }
    }
}

}
