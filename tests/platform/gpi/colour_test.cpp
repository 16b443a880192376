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

// 0xFF7F00 is 127 from red in green but 128 from yellow, so red wins. 0x400000 is 64 from both
// black, entry 7, and dark red, entry 10, and the tie goes to 7.
TEST(ColourIndex, InBetweenValuesTakeTheNearestEntry)
{
    struct Case {
        LONG rgb;
        LONG expected;
        char const* why;
    } const cases[] = {
        { 0xFAFAFA, CLR_BACKGROUND, "near white" },
        { 0x646464, CLR_DARKGRAY, "mid grey" },
        { 0xC0C0C0, CLR_PALEGRAY, "silver" },
        { 0x000064, CLR_DARKBLUE, "navy-ish" },
        { 0x400000, CLR_NEUTRAL, "equally far from black and dark red: the lower index" },
        { 0xFF7F00, CLR_RED, "orange just nearer red than yellow" },
        { 0x7F0000FF, CLR_BLUE, "the top byte is not part of the colour" },
    };
    Canvas canvas(1, 1);
    HPS hps = canvas.space();
    for (Case const& c : cases)
        EXPECT_EQ(GpiQueryColorIndex(hps, 0, c.rgb), c.expected) << c.why;
}

}
