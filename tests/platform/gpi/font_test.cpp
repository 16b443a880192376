// Fonts by name-size string: parsing, fontconfig's choice, sizes at the resolution, metrics.
#include "canvas.h"
#include "gpi/fonts.h"

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

// Follows a font name string to a usable font: parse_font_name splits it into points, family and
// style, font_for turns the same kind of string into a resolved face with a pixel size, and
// GpiQueryFontMetrics reports the face a canvas starts with. The resolution given to set_dpi
// outlives the test that sets it, so that test puts 96 back. The expected names and heights hold
// only where fontconfig answers with the DejaVu fonts.
TEST(FontName, SizeFaceAndStyleSuffixes)
{
    struct Case {
        char const* name;
        double points;
        char const* family;
        bool bold, italic;
    } const cases[] = {
        { "9.WarpSans Bold", 9, "WarpSans", true, false },
        { "10.DejaVu Sans", 10, "DejaVu Sans", false, false },
        { "12.DejaVu Serif Bold Italic", 12, "DejaVu Serif", true, true },
        { "8.Helv Italic Bold", 8, "Helv", true, true },
        { "WarpSans Bold", 9, "WarpSans", true, false }, // no size: 9 points
        { "", 9, "WarpSans", false, false },
        // clang-format off
        { "  ", 9, "WarpSans", false, false },
        { "11.", 11, "WarpSans", false, false },
        { "Bold", 9, "Bold", false, false }, // a suffix alone is a family
        { "x.Courier", 9, "x.Courier", false, false },
    };
    // clang-format on
    for (Case const& c : cases) {
        gpi::FontRequest request = gpi::parse_font_name(c.name);
        EXPECT_EQ(request.points, c.points) << '"' << c.name << '"';
        EXPECT_EQ(request.family, c.family) << '"' << c.name << '"';
        EXPECT_EQ(request.bold, c.bold) << '"' << c.name << '"';
        EXPECT_EQ(request.italic, c.italic) << '"' << c.name << '"';
    }
}

TEST(FontResolution, MissingFamilyKeepsTheAskedWeightAndSize)
{
    auto font = gpi::font_for("9.WarpSans Bold");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->family, "DejaVu Sans");
    EXPECT_EQ(font->full_name, "DejaVu Sans Bold");
    EXPECT_EQ(font->weight, FC_WEIGHT_BOLD);
    // A point is 1/72 inch, so 9 * 96 / 72 = 12.
    EXPECT_DOUBLE_EQ(font->pixels, 12.0) << "9 points at 96 dpi";
    EXPECT_EQ(gpi::font_for("9.WarpSans Bold"), font) << "resolved once, then cached";

    auto italic = gpi::font_for("10.DejaVu Serif Italic");
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->family, "DejaVu Serif");
    EXPECT_NE(italic->slant, FC_SLANT_ROMAN);
    EXPECT_EQ(gpi::font_for("10.DejaVu Sans")->weight, FC_WEIGHT_REGULAR);
}

TEST(FontResolution, PointsBecomePixelsAtTheResolution)
{
    gpi::set_dpi(120);
    auto font = gpi::font_for("9.WarpSans");
    // Restored before the first assertion, because a failed ASSERT leaves the test at once and
    // later tests would then resolve their fonts at 120. The font already resolved keeps its size:
    // 9 * 120 / 72 = 15.
    gpi::set_dpi(96);
    ASSERT_NE(font, nullptr);
    EXPECT_DOUBLE_EQ(font->pixels, 15.0);
    EXPECT_DOUBLE_EQ(gpi::font_for("9.WarpSans")->pixels, 12.0) << "the cache follows the resolution";
}

TEST(FontMetrics, DefaultBarFont)
{
    Canvas canvas(1, 1);
    FONTMETRICS metrics;
    // A non-zero pattern, so that the zeros expected in lMatch and abReserved must have been
    // written by the call.
    std::memset(&metrics, 0x5A, sizeof metrics);
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.space(), sizeof metrics, &metrics));
    EXPECT_STREQ(metrics.szFamilyname, "DejaVu Sans");
    EXPECT_STREQ(metrics.szFacename, "DejaVu Sans Bold");
    // Counted in tenths of a point: 90 is 9 points.
    EXPECT_EQ(metrics.sNominalPointSize, 90);
    EXPECT_EQ(metrics.lEmHeight, 12);
    EXPECT_EQ(metrics.lMaxBaselineExt, metrics.lMaxAscender + metrics.lMaxDescender);
    // Pinned by the tests' font configuration; the bar's height depends on it.
    EXPECT_EQ(metrics.lMaxBaselineExt, 15);
    EXPECT_EQ(metrics.lMaxAscender, 12);
    EXPECT_EQ(metrics.lMaxDescender, 3);
    EXPECT_GT(metrics.lAveCharWidth, 0);
    EXPECT_GE(metrics.lMaxCharInc, metrics.lAveCharWidth);
    EXPECT_EQ(metrics.lMatch, 0) << "fields not filled are zero";
    EXPECT_EQ(metrics.abReserved[19], 0);

    // Zeroed here, unlike above: lEmHeight lies beyond the 64 bytes offered, so it must still hold
    // this zero afterwards.
    FONTMETRICS part {};
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.space(), 64, &part)) << "a short buffer gets the names";
    EXPECT_STREQ(part.szFamilyname, "DejaVu Sans");
    EXPECT_EQ(part.lEmHeight, 0);
}

}
