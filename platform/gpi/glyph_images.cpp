// Glyph coverage rendered once per glyph, and runs composited through one mask.
#include "gpi/glyph_images.h"

#include "gpi/fonts.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <vector>

namespace gpi {

// The glyph's coverage as cairo's FreeType backend renders it: a grey bitmap of the outline.
static void render(FT_Face face, int load_flags, unsigned long index, Font::GlyphImage& image)
{
    // Giving up leaves drawable false, and since the entry stays in the font's table, the glyph is
    // left to cairo from then on without another attempt.
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), load_flags) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    FT_Bitmap const& bitmap = face->glyph->bitmap;
    // An empty bitmap, such as a space has, skips the format test and counts as drawable with no
    // coverage.
    if (bitmap.width > 0 && bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256))
        return;
    image.left = face->glyph->bitmap_left;
    image.top = face->glyph->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.coverage.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int row = 0; row < image.height; ++row) {
        // FreeType's rows are pitch bytes apart, which can be more than the width; the copy is
        // packed. It has to be a copy, as the next glyph loaded reuses the bitmap.
        unsigned char const* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(from, from + image.width, image.coverage.begin() + static_cast<std::ptrdiff_t>(row) * image.width);
    }
    image.drawable = true;
}

static Font::GlyphImage const& image_of(Font const& font, unsigned long index, FT_Face& face)
{
    // Entries of an unordered_map stay where they are when others are added, which the pointers
    // show_glyph_images collects depend on.
    auto [it, added] = font.images.try_emplace(index);
    if (added) {
        // The face is locked at the first glyph not yet rendered and handed back through the
        // reference, so later glyphs share the lock and the caller releases it. A run with all its
        // images kept locks nothing.
        if (!face)
            face = cairo_ft_scaled_font_lock_face(font.scaled);
        if (face)
            render(face, font.load_flags, index, it->second);
    }
    return it->second;
}

// Where a glyph's coverage lands on the device: its top-left pixel.
static void place(cairo_glyph_t const& glyph, Font::GlyphImage const& image, long& x, long& y)
{
    x = std::lround(std::floor(glyph.x + 0.5)) + image.left;
    // FreeType's top counts up from the baseline while device rows count down: a baseline at 20
    // and a top of 9 start the image at row 11.
    y = std::lround(std::floor(glyph.y + 0.5)) - image.top;
}

bool show_glyph_images(cairo_t* cr, Font const& font, cairo_glyph_t const* glyphs, std::size_t count)
{
    if (font.load_flags == -1)
        return false;
    static std::vector<Font::GlyphImage const*> s_images;
    s_images.clear();
    FT_Face face = nullptr;
    // All images are gathered before anything is drawn, so that false still means an untouched
    // surface; the first glyph cairo must draw ends the search.
    bool drawable = true;
    for (std::size_t i = 0; i < count && drawable; ++i) {
        s_images.push_back(&image_of(font, glyphs[i].index, face));
        drawable = s_images.back()->drawable;
    }
    if (face)
        cairo_ft_scaled_font_unlock_face(font.scaled);
    if (!drawable)
        return false;

    // The mask covers the glyphs' ink inside the clip.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    long left = std::lround(std::floor(cx0));
    long top = std::lround(std::floor(cy0));
    long right = std::lround(std::ceil(cx1));
    long bottom = std::lround(std::ceil(cy1));
    // The ink box starts inside out, so the first glyph with ink sets all four sides. With no ink
    // it stays that way, and the emptiness test below returns true: there is nothing for cairo to
    // draw either.
    long ink_left = right, ink_top = bottom, ink_right = left, ink_bottom = top;
    for (std::size_t i = 0; i < count; ++i) {
        long x = 0, y = 0;
        place(glyphs[i], *s_images[i], x, y);
        if (s_images[i]->width == 0 || s_images[i]->height == 0)
            continue;
        ink_left = std::min(ink_left, x);
        ink_top = std::min(ink_top, y);
        ink_right = std::max(ink_right, x + s_images[i]->width);
        ink_bottom = std::max(ink_bottom, y + s_images[i]->height);
    }
    left = std::max(left, ink_left);
    top = std::max(top, ink_top);
    right = std::min(right, ink_right);
    bottom = std::min(bottom, ink_bottom);
    if (right <= left || bottom <= top)
        return true;

    int const width = static_cast<int>(right - left);
    int const height = static_cast<int>(bottom - top);
    // cairo wants A8 rows padded to its own alignment, so the stride can exceed the width: 5
    // pixels take 8 bytes.
    int const stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    static std::vector<unsigned char> s_mask;
    s_mask.assign(static_cast<std::size_t>(stride) * height, 0);
    for (std::size_t i = 0; i < count; ++i) {
        Font::GlyphImage const& image = *s_images[i];
        long x = 0, y = 0;
        place(glyphs[i], image, x, y);
        // Only the part of the glyph inside the mask is added; one wholly outside leaves an empty
        // range and the loops do nothing.
        long const x0 = std::max(x, left), x1 = std::min(x + image.width, right);
        long const y0 = std::max(y, top), y1 = std::min(y + image.height, bottom);
        for (long row = y0; row < y1; ++row) {
            unsigned char const* from = image.coverage.data() + (row - y) * image.width + (x0 - x);
            unsigned char* to = s_mask.data() + (row - top) * stride + (x0 - left);
            // Overlapping coverage adds up and stops at full: 200 and 100 give 255, where a plain
            // byte sum would wrap to 44.
            for (long column = x0; column < x1; ++column, ++from, ++to)
                *to = static_cast<unsigned char>(std::min(255, *to + *from));
        }
    }
    // The surface uses s_mask's memory without copying it, so the vector must not change until the
    // surface is destroyed.
    cairo_surface_t* mask = cairo_image_surface_create_for_data(s_mask.data(), CAIRO_FORMAT_A8, width, height, stride);
    cairo_mask_surface(cr, mask, static_cast<double>(left), static_cast<double>(top));
    cairo_surface_destroy(mask);
    return true;
}

}
