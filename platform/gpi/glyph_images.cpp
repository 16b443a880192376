// Glyph coverage rendered once per glyph, and a run's coverage added up into one mask.
#include "gpi/glyph_images.h"

#include "gpi/fonts.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cmath>
#include <cstdint>
#include <cstring>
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
static long floor_long(double value)
{
    auto const whole = static_cast<long>(value);
    return whole - (value < static_cast<double>(whole));
}

// Adds coverage to the mask, each sum held at 255, eight or four bytes at a time: the low seven bits
// of each byte add without reaching the next byte, the top bit and its carry are worked out
// apart. A tick of the seconds with three memory figures builds its masks in about 10,200
// instructions instead of 14,200 (the bar on Xvfb, callgrind, per refresh).
template <class Word> static void add_word(unsigned char* to, unsigned char const* from)
{
    constexpr Word high = static_cast<Word>(0x8080808080808080ull);
    Word a = 0, b = 0;
    std::memcpy(&a, to, sizeof a);
    std::memcpy(&b, from, sizeof b);
    Word const low = (a & ~high) + (b & ~high);
    Word const carry = ((a & b) | ((a | b) & low)) & high;
    Word const sum = (low ^ ((a ^ b) & high)) | ((carry >> 7) * 0xFF);
    std::memcpy(to, &sum, sizeof sum);
}

static void add_saturated(unsigned char* to, unsigned char const* from, long n)
{
    long i = 0;
    for (; i + 8 <= n; i += 8)
        add_word<std::uint64_t>(to + i, from + i);
    if (i + 4 <= n) {
        add_word<std::uint32_t>(to + i, from + i);
        i += 4;
    }
    for (; i < n; ++i)
        to[i] = static_cast<unsigned char>(std::min(255, to[i] + from[i]));
}

static void place(cairo_glyph_t const& glyph, Font::GlyphImage const& image, long& x, long& y)
{
    x = floor_long(glyph.x + 0.5) + image.left;
    y = floor_long(glyph.y + 0.5) - image.top;
}

bool glyph_coverage(
    Font const& font, cairo_glyph_t const* glyphs, std::size_t count, PixelRect const& area, Coverage& out)
{
    if (font.load_flags == -1)
        return false;
    static std::vector<Font::GlyphImage const*> s_images;
    s_images.clear();
    FT_Face face = nullptr;
    bool drawable = true;
    for (std::size_t i = 0; i < count && drawable; ++i) {
        s_images.push_back(&image_of(font, glyphs[i].index, face));
        drawable = s_images.back()->drawable;
    }
    if (face)
        cairo_ft_scaled_font_unlock_face(font.scaled);
    if (!drawable)
        return false;

    // The mask covers the glyphs' ink inside the area.
    int ink_left = area.x + area.cx, ink_top = area.y + area.cy, ink_right = area.x, ink_bottom = area.y;
    for (std::size_t i = 0; i < count; ++i) {
        Font::GlyphImage const& image = *s_images[i];
        if (image.width == 0 || image.height == 0)
            continue;
        long x = 0, y = 0;
        place(glyphs[i], image, x, y);
        ink_left = std::min(ink_left, static_cast<int>(x));
        ink_top = std::min(ink_top, static_cast<int>(y));
        ink_right = std::max(ink_right, static_cast<int>(x + image.width));
        ink_bottom = std::max(ink_bottom, static_cast<int>(y + image.height));
    }
    out.rect = intersect(area, { ink_left, ink_top, ink_right - ink_left, ink_bottom - ink_top });
    PixelRect const& r = out.rect;
    out.stride = (r.cx + 3) & ~3;
    out.values.assign(static_cast<std::size_t>(out.stride) * r.cy, 0);
    for (std::size_t i = 0; i < count; ++i) {
        Font::GlyphImage const& image = *s_images[i];
        long x = 0, y = 0;
        place(glyphs[i], image, x, y);
        long const x0 = std::max<long>(x, r.x), x1 = std::min<long>(x + image.width, r.x + r.cx);
        long const y0 = std::max<long>(y, r.y), y1 = std::min<long>(y + image.height, r.y + r.cy);
        for (long row = y0; row < y1; ++row) {
            unsigned char const* from = image.coverage.data() + (row - y) * image.width + (x0 - x);
            unsigned char* to = out.values.data() + (row - r.y) * out.stride + (x0 - r.x);
            add_saturated(to, from, x1 - x0);
        }
    }
    return true;
}

}
