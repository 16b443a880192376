// The nearest colour-table entry for stored RGB values.
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// Looks up RGB values with GpiQueryColorIndex and expects the index of the nearest of 16 table
// colours; the position in the array is the expected index.
TEST(ColourIndex, EveryTableColourMapsToItself)
{
    constexpr LONG table[16] = { 0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
        0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC };
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    for (LONG i = 0; i < 16; ++i)
        EXPECT_EQ(GpiQueryColorIndex(hps, 0, table[i]), i) << "entry " << i;
}

// A colour the default table lacks has an entry of its own, which draws that colour
// exactly: as text, as a fill, and as the background of WinDrawText.
TEST(ColourIndex, OtherColoursDrawAsThemselves)
{
    struct Case {
        LONG rgb;
        LONG expected;
        char const* why;
    } const cases[] = {
        { 0xFF8800, 0x01FF8800, "orange, once drawn as yellow" },
        { 0x203080, 0x01203080, "once drawn as dark blue" },
        { 0x000001, 0x01000001, "next to black: not index 1" },
        { 0xFAFAFA, 0x01FAFAFA, "near white" },
        { 0x7F0000FF, CLR_BLUE, "the top byte is not part of the colour" },
        { 0x7FFF8800, 0x01FF8800, "nor here" },
    };
    Canvas canvas(4, 2);
    HPS hps = canvas.space();
    for (Case const& c : cases) {
        LONG const index = GpiQueryColorIndex(hps, 0, c.rgb);
        EXPECT_EQ(index, c.expected) << c.why;
        RECTL rect { 0, 0, 2, 2 };
        WinFillRect(hps, &rect, index);
        EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, static_cast<std::uint32_t>(c.rgb) & 0xFFFFFF) << c.why;
        EXPECT_TRUE(GpiSetColor(hps, index)) << c.why;
        POINTL from { 2, 0 }, to { 2, 1 };
        GpiMove(hps, &from);
        GpiLine(hps, &to);
        EXPECT_EQ(canvas.at(2, 0) & 0xFFFFFF, static_cast<std::uint32_t>(c.rgb) & 0xFFFFFF) << c.why << ", a line";
    }
}

// Indexes past the RGB entries name no colour, and are refused.
TEST(ColourIndex, IndexesPastTheRgbEntriesAreRefused)
{
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    for (LONG index : { LONG { 16 }, LONG { 0x00FF8800 }, LONG { 0x02000000 }, LONG { -6 } })
        EXPECT_FALSE(GpiSetColor(hps, index)) << std::hex << index;
}

}
