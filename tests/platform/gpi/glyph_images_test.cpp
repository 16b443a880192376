// Glyphs drawn from the font table's coverage are the pixels cairo draws for them: whole runs
// and runs cut by a clip, in several faces and sizes, over a background, to the last bit.
#include "gpi/fonts.h"
#include "gpi/glyph_images.h"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Draws each glyph run twice, once with show_glyph_images and once with cairo_show_glyphs, and
// requires that no pixel differs. Both canvases start with the same background, source colour and
// clip, so the drawing call is the only difference between them. Each clip gets a fresh pair,
// which keeps one case's pixels out of the next.
constexpr int width = 720;
constexpr int height = 40;

struct Canvas {
    // Members are initialized in the order they are declared, so surface must stay above cr, which
    // is created from it.
    cairo_surface_t* surface { cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height) };
    cairo_t* cr { cairo_create(surface) };
    Canvas()
    {
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0.9, 0);
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Counts the pixels whose colour differs. The flushes complete pending drawing before the
    // memory is read directly. Rows are found by the stride, which may be larger than four bytes
    // per pixel times the width; one stride serves both surfaces because format and size are
    // equal. The mask drops the top byte, which RGB24 leaves undefined.
    int differing(Canvas& other)
    {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        int count = 0;
        int const stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            auto* a = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(surface) + y * stride);
            auto* b = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(other.surface) + y * stride);
            for (int x = 0; x < width; ++x)
                count += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
        }
        return count;
    }
};

TEST(GlyphImages, DrawCairosPixels)
{
    std::string const texts[] = {
        " 12/24/2026 23:59:58 VMem: 4095.9M  PMem: 1024.0M Swap: 0.0M UpTime: 1d 2h 3m C: 12345.6M  ",
        "AVAVA ffi WAW Ty. jgpq|{}[]",
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x82\xac",
    };
    struct Clip {
        char const* name;
        double x, y, w, h;
    };
    // With the baseline at y 28, the row clip keeps rows 20 to 28: it cuts off the tops of tall
    // letters and all but one row below the baseline.
    Clip const clips[]
        = { { "none", 0, 0, width, height }, { "columns", 37, 0, 23, height }, { "rows", 0, 20, width, 9 } };
    for (char const* name :
        { "9.WarpSans", "9.WarpSans Bold", "13.DejaVu Serif Italic", "7.DejaVu Sans Mono", "24.WarpSans" }) {
        auto font = gpi::font_for(name);
        ASSERT_TRUE(font) << name;
        ASSERT_NE(font->load_flags, -1) << name;
        for (std::string const& text : texts) {
            gpi::GlyphRun const& run = gpi::glyph_run(*font, text);
            // Copied because the run is const; the copy is moved from the origin to a baseline
            // inside the canvas.
            std::vector<cairo_glyph_t> glyphs = run.glyphs;
            for (cairo_glyph_t& glyph : glyphs) {
                glyph.x += 3;
                glyph.y += 28;
            }
            for (Clip const& clip : clips) {
                Canvas ours;
                Canvas cairos;
                for (Canvas* canvas : { &ours, &cairos }) {
                    cairo_rectangle(canvas->cr, clip.x, clip.y, clip.w, clip.h);
                    cairo_clip(canvas->cr);
                }
                ASSERT_TRUE(gpi::show_glyph_images(ours.cr, *font, glyphs.data(), glyphs.size())) << name;
                cairo_set_scaled_font(cairos.cr, font->scaled);
                cairo_show_glyphs(cairos.cr, glyphs.data(), static_cast<int>(glyphs.size()));
                EXPECT_EQ(ours.differing(cairos), 0) << name << " \"" << text << "\", clip " << clip.name;
            }
        }
    }
}

}
