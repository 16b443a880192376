// Glyphs the painter composites itself from the font table's coverage are the pixels cairo
// draws for them: whole runs and runs cut by a clip or by the visible parts, in several faces
// and sizes, over opaque and translucent backgrounds in both pixel formats, to the last bit.
#include "gpi/fonts.h"
#include "gpi/painter.h"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Draws the same glyph run twice, once with gpi::Painter and once with cairo, on two canvases with
// identical backgrounds, and requires that no pixel differs. The test crosses fonts, texts, clips
// and colourings. Glyph positions are computed once and shared by both sides, so a difference
// comes from compositing or clipping and not from layout.
constexpr int width = 720;
constexpr int height = 40;

// Plain is one opaque colour, Noise gives random opaque pixels, and Translucent gives random alpha
// as well.
enum class Back { Plain, Noise, Translucent };

// Owns one cairo image surface with a prepared background. Copying is deleted because the
// destructor drops the surface's reference, and a copy would drop it a second time.
struct Canvas {
    cairo_surface_t* surface;
    cairo_format_t format;
    Canvas(cairo_format_t f, Back back)
        : surface(cairo_image_surface_create(f, width, height))
        , format(f)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (back == Back::Plain)
            return;
        // Every pixel another colour, so that each glyph pixel blends over a value of its own.
        cairo_surface_flush(surface);
        // The fixed seed gives two canvases of the same kind the same noise, without which
        // comparing them would be meaningless.
        std::mt19937 random(7);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
            for (int x = 0; x < width; ++x) {
                std::uint32_t const a = back == Back::Translucent ? random() & 0xFF : 0xFF;
                std::uint32_t pixel = a << 24;
                // The modulus keeps a channel within 0..a: with a = 0x40 the largest is 0x40, and
                // with a = 0 it is 0, as premultiplied pixels need.
                for (int shift : { 0, 8, 16 })
                    pixel |= (random() % (a + 1)) << shift; // premultiplied: no channel above alpha
                row[x] = pixel;
            }
        }
        cairo_surface_mark_dirty(surface);
    }
    ~Canvas() { cairo_surface_destroy(surface); }
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // The bits that differ: all of them in ARGB32, the colour's in RGB24.
    int differing(Canvas& other)
    {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        // The top byte of an RGB24 pixel is unused in cairo, so the two sides may leave different
        // values there without the picture differing.
        std::uint32_t const mask = format == CAIRO_FORMAT_RGB24 ? 0xFFFFFF : 0xFFFFFFFF;
        int count = 0;
        // One stride serves both surfaces because the test gives them the same format and width.
        int const stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            auto* a = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(surface) + y * stride);
            auto* b = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(other.surface) + y * stride);
            for (int x = 0; x < width; ++x)
                count += (a[x] & mask) != (b[x] & mask);
        }
        return count;
    }
};

struct Clip {
    char const* name;
    RECTL rect; // window coordinates, y up
    std::vector<RECTL> visible;
};

TEST(GlyphImages, DrawCairosPixels)
{
    std::string const texts[] = {
        " 12/24/2026 23:59:58 VMem: 4095.9M  PMem: 1024.0M Swap: 0.0M UpTime: 1d 2h 3m C: 12345.6M  ",
        "AVAVA ffi WAW Ty. jgpq|{}[]",
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x82\xac",
    };
    RECTL const all { 0, 0, width, height };
    // Small areas the painter composites itself, large ones through cairo's compositor.
    std::vector<RECTL> const halves { { 0, 0, 50, 15 }, { 50, 0, width, height } };
    // The column clip, x 37..59, can cut through glyphs from the side. The row clip covers window
    // y 11..19, which is surface rows 20..28 and so ends at the baseline row. With the two visible
    // parts, the area left of x = 50 and above y = 15 stays hidden.
    Clip const clips[] = {
        { "none", all, { all } },
        { "columns", { 37, 0, 60, height }, { all } },
        { "rows", { 0, height - 29, width, height - 20 }, { all } },
        { "two visible parts", all, halves },
        { "columns over two visible parts", { 37, 0, 60, height }, halves },
    };
    struct Colours {
        cairo_format_t format;
        Back back;
        std::uint32_t text;
    } const colourings[] = {
        { CAIRO_FORMAT_RGB24, Back::Plain, 0xFFE600 },
        { CAIRO_FORMAT_RGB24, Back::Noise, 0x000000 },
        { CAIRO_FORMAT_ARGB32, Back::Noise, 0x80C0FF },
        { CAIRO_FORMAT_ARGB32, Back::Translucent, 0x123456 },
    };
    for (char const* name :
        { "9.WarpSans", "9.WarpSans Bold", "13.DejaVu Serif Italic", "7.DejaVu Sans Mono", "24.WarpSans" }) {
        auto font = gpi::font_for(name);
        ASSERT_TRUE(font) << name;
        ASSERT_NE(font->load_flags, -1) << name;
        for (std::string const& text : texts) {
            std::vector<cairo_glyph_t> glyphs = gpi::glyph_run(*font, text).glyphs;
            // Moves the run to x = 3 with its baseline 28 rows from the top, since cairo's y grows
            // downwards.
            for (cairo_glyph_t& glyph : glyphs) {
                glyph.x += 3;
                glyph.y += 28;
            }
            for (Clip const& clip : clips) {
                for (Colours const& c : colourings) {
                    Canvas ours(c.format, c.back);
                    Canvas cairos(c.format, c.back);
                    gpi::Target target;
                    target.surface = ours.surface;
                    target.surface_cy = height;
                    target.size = { width, height };
                    target.clip = clip.visible;
                    {
                        // The inner block ends the painter's life before cairo's version is drawn
                        // and the surfaces are compared.
                        gpi::Painter painter(target);
                        painter.glyphs(
                            *font, c.text, clip.rect, [&](std::vector<cairo_glyph_t>& placed) { placed = glyphs; });
                    }
                    cairo_t* cr = cairo_create(cairos.surface);
                    // Builds cairo's clip as the union of the visible parts, each cut to the clip
                    // rectangle and flipped from y up to rows from the top. For "columns over two
                    // visible parts" this gives x 37..49 in the lower 15 rows and x 50..59 over
                    // the full height.
                    for (RECTL const& v : clip.visible) {
                        RECTL const r { std::max(v.xLeft, clip.rect.xLeft), std::max(v.yBottom, clip.rect.yBottom),
                            std::min(v.xRight, clip.rect.xRight), std::min(v.yTop, clip.rect.yTop) };
                        // Skips a visible part that the clip rectangle misses, whose width or
                        // height would come out zero or negative.
                        if (r.xRight > r.xLeft && r.yTop > r.yBottom)
                            cairo_rectangle(cr, r.xLeft, height - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
                    }
                    cairo_clip(cr);
                    cairo_set_source_rgb(
                        cr, ((c.text >> 16) & 0xFF) / 255.0, ((c.text >> 8) & 0xFF) / 255.0, (c.text & 0xFF) / 255.0);
                    cairo_set_scaled_font(cr, font->scaled);
                    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
                    cairo_destroy(cr);
                    EXPECT_EQ(ours.differing(cairos), 0) << name << " \"" << text << "\", clip " << clip.name
                                                         << ", format " << c.format << ", colour " << c.text;
                }
            }
        }
    }
}

}
