// Text: measuring agrees with drawing, WinDrawText places and clips its line, mnemonics.
#include "canvas.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Measures lines with GpiQueryTextBox or DT_QUERYEXTENT, draws them, and compares the measurements
// with the pixels that changed. Ink is whatever is no longer white, so the canvases scanned for it
// start out white. Coordinates have their origin at the bottom left with y growing upwards, so a
// line's ascent adds to the baseline and its descent subtracts from it.
constexpr std::uint32_t white = opaque(0xFFFFFF);
constexpr std::uint32_t red = opaque(0xFF0000);

// The text box is relative to the start of the line, so the x of its right corner is the width.
// The box starts zeroed, so a call that writes nothing yields 0 and not a stray value.
LONG text_width(HPS hps, char const* text)
{
    POINTL box[TXTBOX_COUNT] {};
    GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(text)), text, TXTBOX_COUNT, box);
    return box[TXTBOX_BOTTOMRIGHT].x;
}

// The columns and rows (surface PM coordinates) of pixels that are no longer white.
struct Ink {
    // The bounds start inverted, the lower ones above any canvas size used here and the upper ones
    // at -1, so the first inked pixel sets all four. As long as right is -1 nothing has been
    // found, and the other bounds mean nothing.
    int left { 1 << 20 }, right { -1 }, bottom { 1 << 20 }, top { -1 };
    int exact { 0 }; // pixels exactly in the text colour
    bool any() const { return right >= 0; }
};

// Blended edge pixels count towards the bounds too, since anything but pure white is ink; only
// pixels equal to the given colour add to exact.
Ink ink_of(Canvas const& canvas, std::uint32_t colour = red)
{
    Ink ink;
    for (int y = 0; y < canvas.cy(); ++y) {
        for (int x = 0; x < canvas.cx(); ++x) {
            std::uint32_t p = canvas.at(x, y);
            if (p == white)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::min(ink.bottom, y);
            ink.top = std::max(ink.top, y);
            ink.exact += p == colour;
        }
    }
    return ink;
}

TEST(TextBox, WidthGrowsWithTheTextAndTheBoxSpansTheLine)
{
    // One pixel is enough, because this test only measures.
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    LONG previous = text_width(hps, "");
    EXPECT_EQ(previous, 0);
    for (char const* text : { " ", " 1", " 12", " 12:", " 12:34", " 12:34 1024MB" }) {
        LONG width = text_width(hps, text);
        EXPECT_GT(width, previous) << '"' << text << '"';
        previous = width;
    }
    // The canvas's "9.WarpSans Bold" is DejaVu Sans Bold at 12 px (96 dpi), every advance a
    // whole pixel: blank 713 units of 2048 (4.2 px) is 4, each digit 1425 (8.3) is 8, the colon
    // 819 (4.8) is 5.
    EXPECT_EQ(text_width(hps, " 12:34"), 4 + 4 * 8 + 5);
    for (char const* other : { "a", "b", "c", "d", "e", "f", "g", "h", "i" })
        text_width(hps, other); // more lines than the font keeps laid out
    EXPECT_EQ(text_width(hps, " 12:34"), 41) << "laid out afresh";

    FONTMETRICS metrics {};
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    POINTL box[TXTBOX_COUNT] {};
    ASSERT_TRUE(GpiQueryTextBox(hps, 3, "abc", TXTBOX_COUNT, box));
    LONG width = box[TXTBOX_CONCAT].x;
    EXPECT_EQ(width, 8 + 9 + 7) << "a 1382, b 1466, c 1214 units of 2048 at 12 px";
    EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
    // The box is measured from the baseline, not from the bottom of the line: its top is the
    // ascent above zero and its bottom the descent below zero.
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, metrics.lMaxAscender);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -metrics.lMaxDescender);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, width);
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].x, width);
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].y, -metrics.lMaxDescender);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
}

TEST(TextBox, DrawnTextStaysInsideItsMeasuredBox)
{
    for (char const* text : { "Hello", " 12:34 C: 1024MB", "WWW", "Mm" }) {
        Canvas canvas(200, 30, 0xFFFFFF);
        HPS hps = canvas.space();
        GpiSetColor(hps, CLR_RED);
        // This is the left end of the baseline. With ascent 12 and descent 3 the ink may reach
        // from row 7 up to row 21.
        POINTL at { 10, 10 };
        GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);
        LONG width = text_width(hps, text);
        Ink ink = ink_of(canvas);
        ASSERT_TRUE(ink.any()) << text;
        EXPECT_GT(ink.exact, 0) << text << ": some pixels are fully in the text colour";
        EXPECT_GE(ink.left, at.x) << text;
        EXPECT_LT(ink.right, at.x + width) << text;
        // Up to 4 columns may stay blank at the right, as a glyph's advance can include space
        // after its ink.
        EXPECT_GE(ink.right, at.x + width - 4) << text << ": the width is the ink's, not a guess";
        EXPECT_LE(ink.top, at.y + 12 - 1) << text << ": ascent 12";
        EXPECT_GE(ink.bottom, at.y - 3) << text << ": descent 3";
    }
}

TEST(DrawText, LeftVCentreKeepsTheTextInsideTheRectangle)
{
    Canvas canvas(120, 40, 0xFFFFFF);
    HPS hps = canvas.space();
    RECTL rect { 10, 8, 90, 30 };
    char const* text = " 12:34 1024MB 99999KB more text than fits";
    LONG drawn = WinDrawText(hps, -1, text, &rect, CLR_RED, CLR_BACKGROUND, DT_LEFT | DT_VCENTER);
    // The count returned covers the whole string, although the part beyond the right edge is not
    // drawn.
    EXPECT_EQ(drawn, static_cast<LONG>(std::strlen(text)));
    Ink ink = ink_of(canvas);
    ASSERT_TRUE(ink.any());
    EXPECT_GT(ink.exact, 0);
    EXPECT_GE(ink.left, rect.xLeft);
    EXPECT_LT(ink.right, rect.xRight);
    EXPECT_GE(ink.bottom, rect.yBottom);
    EXPECT_LT(ink.top, rect.yTop);
    // Centred: the line box (15 pixels) sits 3 or 4 pixels from each edge of the 22-pixel rectangle.
    RECTL extent = rect;
    WinDrawText(hps, -1, text, &extent, CLR_RED, CLR_BACKGROUND, DT_LEFT | DT_VCENTER | DT_QUERYEXTENT);
    // The 7 spare rows are halved and rounded down, so 3 lie below the line and 4 above: the
    // extent runs from 11 to 26 in a rectangle from 8 to 30.
    EXPECT_EQ(extent.yBottom, rect.yBottom + 3);
    EXPECT_EQ(extent.yTop, rect.yBottom + 3 + 15);
    EXPECT_EQ(extent.xLeft, rect.xLeft);
    // The extent is the full width of the text and may pass the rectangle's right edge, unlike the
    // ink checked above.
    EXPECT_EQ(extent.xRight, rect.xLeft + text_width(hps, text));
}

TEST(DrawText, PlacementFlags)
{
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    LONG w = text_width(hps, "Apply");
    // Placement of a 15-pixel line in a rectangle of 100 by 40. Centred, it starts at (40 - 15) /
    // 2 = 12, rounded down, and ends at 27; the horizontal centre is rounded down in the same way.
    struct Case {
        ULONG flags;
        RECTL expected;
        char const* name;
    } const cases[] = {
        { DT_LEFT | DT_TOP, { 0, 40 - 15, w, 40 }, "left top" },
        { DT_RIGHT | DT_BOTTOM, { 100 - w, 0, 100, 15 }, "right bottom" },
        { DT_CENTER | DT_VCENTER, { (100 - w) / 2, 12, (100 - w) / 2 + w, 27 }, "centre" },
    };
    for (Case const& c : cases) {
        // Built anew for each case, because DT_QUERYEXTENT replaces the rectangle with the text's
        // extent.
        RECTL rect { 0, 0, 100, 40 };
        WinDrawText(hps, 5, "Apply", &rect, CLR_DEFAULT, CLR_DEFAULT, c.flags | DT_QUERYEXTENT);
        EXPECT_EQ(rect.xLeft, c.expected.xLeft) << c.name;
        EXPECT_EQ(rect.yBottom, c.expected.yBottom) << c.name;
        EXPECT_EQ(rect.xRight, c.expected.xRight) << c.name;
        EXPECT_EQ(rect.yTop, c.expected.yTop) << c.name;
    }
}

TEST(DrawText, EraseFillsTheRectangleFirst)
{
    Canvas canvas(60, 20);
    HPS hps = canvas.space();
    RECTL rect { 5, 2, 55, 18 };
    WinDrawText(hps, -1, "", &rect, CLR_RED, CLR_PALEGRAY, DT_ERASERECT);
    EXPECT_EQ(canvas.at(5, 2), opaque(0xCCCCCC));
    // The right and top edges are exclusive: column 54 and row 17 are the last ones filled, and
    // column 55 keeps the canvas's starting colour.
    EXPECT_EQ(canvas.at(54, 17), opaque(0xCCCCCC));
    EXPECT_EQ(canvas.at(55, 17), opaque(Canvas::unused_colour));

    WinDrawText(hps, -1, "text", &rect, CLR_RED, CLR_PALEGRAY, DT_VCENTER);
    EXPECT_EQ(canvas.at(54, 17), opaque(0xCCCCCC)) << "without DT_ERASERECT the background stays";
}

TEST(DrawText, MnemonicTildeUnderlinesAndIsNotDrawn)
{
    Canvas plain(100, 30, 0xFFFFFF);
    Canvas marked(100, 30, 0xFFFFFF);
    RECTL rect { 0, 0, 100, 30 };
    WinDrawText(plain.space(), -1, "Close", &rect, CLR_RED, CLR_BACKGROUND, DT_VCENTER | DT_MNEMONIC);
    RECTL rect2 = rect;
    // The result counts characters consumed, so the tilde is included although it is not drawn.
    EXPECT_EQ(WinDrawText(marked.space(), -1, "~Close", &rect2, CLR_RED, CLR_BACKGROUND, DT_VCENTER | DT_MNEMONIC), 6);
    LONG c_width = text_width(marked.space(), "C");
    RECTL extent = rect;
    WinDrawText(marked.space(), -1, "~Close", &extent, 0, 0, DT_VCENTER | DT_MNEMONIC | DT_QUERYEXTENT);
    EXPECT_EQ(extent.xRight, text_width(marked.space(), "Close")) << "the tilde takes no room";
    // The line box starts at (30 - 15) / 2 = 7, and adding the descent of 3 puts the baseline at
    // 10. The underline must therefore lie in row 9 or lower.
    LONG baseline = extent.yBottom + 3;

    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (plain.at(x, y) != marked.at(x, y)) {
                ++differing;
                EXPECT_LT(y, baseline) << "only the underline differs, below the baseline";
                EXPECT_LT(x, c_width) << "under the C only";
            }
        }
    }
    EXPECT_GT(differing, 0);
    // The underline's top row is directly under the baseline, here row 9.
    EXPECT_EQ(marked.at(1, baseline - 1), red);
}

}
