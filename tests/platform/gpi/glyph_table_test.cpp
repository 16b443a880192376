// Runs of ASCII text laid out from a font's table of glyphs are the runs cairo lays out:
// the same glyphs at the same places, to the last bit, and the same advance.
#include "gpi/fonts.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// Lays out each text with glyph_run and again with cairo's own conversion on the same scaled font,
// then compares the two glyph by glyph. Indexes and positions are compared with exact equality, so
// even a rounding difference counts. The advance is compared as a whole number of pixels.
TEST(GlyphTable, AsciiRunsAreCairosRuns)
{
    std::string every;
    // Stops at 127 because a single byte from 128 up is not valid UTF-8.
    for (int c = 1; c < 128; ++c)
        every += static_cast<char>(c);
    std::string const texts[] = {
        every,
        " 12/24/2026 23:59:58 VMem: 4095.9M  PMem: 1024.0M Swap: 0.0M UpTime: 1d 2h 3m C: 12345.6M  ",
        "~Close ~Menu",
        "AVAVA ffi WAW Ty.",
        " ",
    };
    for (char const* name : { "9.WarpSans", "9.WarpSans Bold", "13.DejaVu Serif Italic", "7.DejaVu Sans Mono" }) {
        auto font = gpi::font_for(name);
        ASSERT_TRUE(font) << name;
        for (std::string const& text : texts) {
            gpi::GlyphRun const run = gpi::glyph_run(*font, text);
            // A null pointer makes cairo allocate the array, which is why cairo_glyph_free
            // releases it below.
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            ASSERT_EQ(cairo_scaled_font_text_to_glyphs(font->scaled, 0, 0, text.data(), static_cast<int>(text.size()),
                          &glyphs, &count, nullptr, nullptr, nullptr),
                CAIRO_STATUS_SUCCESS);
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(font->scaled, glyphs, count, &extents);
            ASSERT_EQ(run.glyphs.size(), static_cast<std::size_t>(count)) << name << " \"" << text << '"';
            int differing = 0;
            for (int i = 0; i < count; ++i) {
                differing += run.glyphs[i].index != glyphs[i].index || run.glyphs[i].x != glyphs[i].x
                    || run.glyphs[i].y != glyphs[i].y;
            }
            EXPECT_EQ(differing, 0) << name << " \"" << text << '"';
            // The advance is rounded up, but a tiny excess is forgiven: 41.0000001 gives 41, where
            // a plain ceil would give 42.
            EXPECT_EQ(run.advance, static_cast<int>(std::ceil(extents.x_advance - 1e-6)))
                << name << " \"" << text << '"';
            cairo_glyph_free(glyphs);
        }
    }
}

}
