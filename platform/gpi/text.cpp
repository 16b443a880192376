// Text: drawing at a baseline point, one-line text in a rectangle, measuring, font metrics.
#include "gpi/glyph_images.h"
#include "gpi/line_memo.h"
#include "gpi/space_state.h"
#include "pm/gpi.h"
#include "pm/win.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace gpi;

namespace gpi {

static LONG floor_half(LONG value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Whether the glyph of byte c at window x may put ink into the columns (a pixel to spare for
// antialiasing); true when the font's table cannot tell.
static bool reaches(Font const& font, unsigned char c, double x, RECTL const& columns)
{
    Font::CharGlyph const* glyph = ascii_glyph(font, c);
    if (!glyph)
        return true;
    return glyph->ink && x + glyph->ink_left - 1 < columns.xRight && x + glyph->ink_right + 1 > columns.xLeft;
}

// Draws with the baseline's left end at window point (x, baseline); the caller set the clip.
// columns: only glyphs that reach those window columns are drawn.
static void draw_run(DrawScope& scope, Font const& font, LONG x, LONG baseline, std::string_view bytes,
    std::uint32_t rgb, RECTL const* columns = nullptr)
{
    if (bytes.empty())
        return;
    GlyphRun const& run = glyph_run(font, bytes);
    if (run.glyphs.empty())
        return;
    double dx = 0;
    double dy = 0;
    scope.to_device(x, baseline, dx, dy);
    cairo_t* cr = scope.cr();
    cairo_identity_matrix(cr);
    // Whole-pixel advances from a whole-pixel start: the sums are exact, as cairo's own are.
    static std::vector<cairo_glyph_t> s_placed;
    s_placed.clear();
    bool const one_per_byte = columns && run.glyphs.size() == bytes.size();
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        cairo_glyph_t glyph = run.glyphs[i];
        if (one_per_byte && !reaches(font, static_cast<unsigned char>(bytes[i]), x + glyph.x, *columns))
            continue;
        glyph.x += dx;
        glyph.y += dy;
        s_placed.push_back(glyph);
    }
    if (s_placed.empty())
        return;
    scope.set_colour(rgb);
    if (show_glyph_images(cr, font, s_placed.data(), s_placed.size()))
        return;
    cairo_set_scaled_font(cr, font.scaled);
    cairo_show_glyphs(cr, s_placed.data(), static_cast<int>(s_placed.size()));
}

// One line of text as WinDrawText shows it: up to the first line end, with the mnemonic
// tilde taken out and the position of the character it marks remembered.
struct Line {
    std::string text;
    std::size_t mnemonic { std::string::npos };
    LONG consumed { 0 };
};

static Line line_of(PCSZ text, LONG count, bool mnemonics)
{
    Line line;
    line.text.reserve(static_cast<std::size_t>(count));
    LONG i = 0;
    for (; i < count && text[i] != '\n' && text[i] != '\r'; ++i) {
        if (mnemonics && text[i] == '~' && line.mnemonic == std::string::npos && i + 1 < count) {
            line.mnemonic = line.text.size();
            ++i;
            if (text[i] == '\n' || text[i] == '\r')
                break;
        }
        line.text += text[i];
    }
    line.consumed = i;
    return line;
}

// The pixels of the line box in the rectangle: its left edge and its baseline.
static POINTL place_line(Font const& font, RECTL const& rect, LONG width, ULONG flags)
{
    POINTL at { rect.xLeft, rect.yTop - font.ascent };
    if (flags & DT_CENTER)
        at.x = rect.xLeft + floor_half(rect.xRight - rect.xLeft - width);
    else if (flags & DT_RIGHT)
        at.x = rect.xRight - width;
    if (flags & DT_VCENTER)
        at.y = rect.yBottom + floor_half(rect.yTop - rect.yBottom - (font.ascent + font.descent)) + font.descent;
    else if (flags & DT_BOTTOM)
        at.y = rect.yBottom + font.descent;
    return at;
}

// columns: when given, only the window columns columns->xLeft .. columns->xRight - 1 are drawn.
static void draw_line(
    Space& space, Line const& line, RECTL const& rect, POINTL at, std::uint32_t rgb, RECTL const* columns = nullptr)
{
    Font const& font = *space.font;
    DrawScope scope(space);
    cairo_t* cr = scope.cr();
    cairo_rectangle(cr, rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
    cairo_clip(cr);
    if (columns) {
        cairo_rectangle(cr, columns->xLeft, rect.yBottom, columns->xRight - columns->xLeft, rect.yTop - rect.yBottom);
        cairo_clip(cr);
    }
    if (line.mnemonic < line.text.size()) {
        LONG start = at.x + text_advance(font, std::string_view(line.text).substr(0, line.mnemonic));
        LONG end = start + text_advance(font, std::string_view(line.text).substr(line.mnemonic, 1));
        LONG top = at.y - font.underline_position + 1;
        scope.set_colour(rgb);
        scope.fill({ start, top - font.underline_thickness, end, top });
    }
    draw_run(scope, font, at.x, at.y, line.text, rgb, columns);
}

// Through the line memo: what was drawn before over the same pixels is copied.
static void draw_line_text(Space& space, Line const& line, RECTL const& rect, POINTL at, std::uint32_t rgb)
{
    PixelSurface surface;
    if (!pixel_surface(space, surface)) {
        draw_line(space, line, rect, at, rgb);
        return;
    }
    Target const& target = space.target;
    LinePlace place { space.font, line.mnemonic, rgb, surface.format, device_rect(target, rect), target.origin.x + at.x,
        target.surface_cy - target.origin.y - at.y };
    // A copy: measuring the mnemonic's place while drawing may lay out other runs.
    static std::vector<cairo_glyph_t> s_glyphs;
    s_glyphs = glyph_run(*space.font, line.text).glyphs;
    LineDraw memo(space, std::move(place), line.text, s_glyphs, rect);
    switch (memo.start()) {
    case LineDraw::Left::Nothing:
        break;
    case LineDraw::Left::Columns:
        if (memo.left() < memo.right()) {
            RECTL columns { memo.left() - target.origin.x, rect.yBottom, memo.right() - target.origin.x, rect.yTop };
            draw_line(space, line, rect, at, rgb, &columns);
        }
        break;
    case LineDraw::Left::All:
        draw_line(space, line, rect, at, rgb);
        break;
    }
    memo.finish();
}

// The space's font, resolved by the first call that needs it: a space that only fills and
// draws bitmaps loads no face.
static Font const* space_font(Space& space)
{
    if (!space.font)
        space.font = font_for(space.target.font);
    return space.font.get();
}

// Where WinDrawText's line ends: at the first line end, or with the text.
static LONG line_end(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    return static_cast<LONG>(end);
}

// WinDrawText's drawing, in the font given; columns: only those window columns.
static void draw_text_in(Space& space, std::shared_ptr<Font const> const& font, std::string_view text,
    RECTL const& rect, std::uint32_t fore, std::uint32_t back, ULONG flags, RECTL const* columns)
{
    std::shared_ptr<Font const> const saved = space.font;
    space.font = font;
    Line line = line_of(text.data(), static_cast<LONG>(text.size()), flags & DT_MNEMONIC);
    POINTL at = place_line(*font, rect, text_advance(*font, line.text), flags);
    if (flags & DT_ERASERECT) {
        RECTL erase = rect;
        if (columns)
            erase = { std::max(rect.xLeft, columns->xLeft), rect.yBottom, std::min(rect.xRight, columns->xRight),
                rect.yTop };
        if (erase.xRight > erase.xLeft && erase.yTop > erase.yBottom && !fill_opaque(space, erase, back)) {
            DrawScope scope(space);
            scope.set_colour(back);
            scope.fill(erase);
        }
    }
    // A paint that replays its window's last one keeps no copies of its lines: the replay
    // already leaves alone what did not change.
    if (rect.xRight > rect.xLeft && rect.yTop > rect.yBottom) {
        if (columns || space.replay.mode != ReplayState::Mode::Off)
            draw_line(space, line, rect, at, fore, columns);
        else
            draw_line_text(space, line, rect, at, fore);
    }
    space.font = saved;
}

void draw_text(Space& space, PaintCall const& call, RECTL const* columns)
{
    draw_text_in(space, call.font, call.text, call.rect, call.fore, call.back, call.flags, columns);
}

// Widens [left, right) to the window columns a glyph's ink reaches, with a pixel to spare
// for antialiasing.
static void add_ink(Font const& font, LONG x, cairo_glyph_t const& glyph, char c, LONG& left, LONG& right)
{
    double ink_left = 0;
    double ink_right = 0;
    if (Font::CharGlyph const* known = ascii_glyph(font, static_cast<unsigned char>(c));
        known && known->index == glyph.index) {
        if (!known->ink)
            return;
        ink_left = known->ink_left;
        ink_right = known->ink_right;
    } else {
        cairo_text_extents_t ink;
        cairo_scaled_font_glyph_extents(font.scaled, &glyph, 1, &ink);
        if (ink.width <= 0 || ink.height <= 0)
            return;
        ink_left = ink.x_bearing;
        ink_right = ink.x_bearing + ink.width;
    }
    left = std::min(left, x + static_cast<LONG>(std::floor(glyph.x + ink_left)) - 1);
    right = std::max(right, x + static_cast<LONG>(std::ceil(glyph.x + ink_right)) + 1);
}

bool changed_text_columns(Space&, PaintCall const& was, PaintCall const& now, RECTL& out)
{
    if ((now.flags & DT_MNEMONIC) || line_end(was.text) != static_cast<LONG>(was.text.size())
        || line_end(now.text) != static_cast<LONG>(now.text.size()))
        return false;
    Font const& font = *now.font;
    // A copy: the next run laid out may reuse the first one's place.
    static std::vector<cairo_glyph_t> s_old;
    GlyphRun const& old_run = glyph_run(font, was.text);
    s_old = old_run.glyphs;
    int const old_advance = old_run.advance;
    GlyphRun const& run = glyph_run(font, now.text);
    if (run.glyphs.size() != s_old.size())
        return false;
    RECTL const& rect = now.rect;
    POINTL const at = place_line(font, rect, run.advance, now.flags);
    POINTL const old_at = place_line(font, rect, old_advance, now.flags);
    if (at.x != old_at.x || at.y != old_at.y)
        return false;
    LONG left = rect.xRight;
    LONG right = rect.xLeft;
    for (std::size_t i = 0; i < s_old.size(); ++i) {
        if (s_old[i].x != run.glyphs[i].x || s_old[i].y != run.glyphs[i].y)
            return false;
        if (s_old[i].index == run.glyphs[i].index)
            continue;
        bool const per_byte = s_old.size() == was.text.size() && s_old.size() == now.text.size();
        add_ink(font, at.x, s_old[i], per_byte ? was.text[i] : '\0', left, right);
        add_ink(font, at.x, run.glyphs[i], per_byte ? now.text[i] : '\0', left, right);
    }
    left = std::max(left, rect.xLeft);
    right = std::min(right, rect.xRight);
    if (right < left)
        right = left;
    out = { left, rect.yBottom, right, rect.yTop };
    return true;
}

}

LONG GpiCharStringAt(HPS hps, POINTL const* pptlPoint, LONG lCount, PCSZ pchString)
{
    Space* space = space_from_handle(hps);
    if (!space || !pptlPoint || lCount < 0 || (lCount > 0 && !pchString) || !space_font(*space))
        return GPI_ERROR;
    std::string_view text(pchString ? pchString : "", static_cast<std::size_t>(lCount));
    if (space->visible) {
        DrawScope scope(*space);
        draw_run(scope, *space->font, pptlPoint->x, pptlPoint->y, text, *foreground_rgb(space->colour));
    }
    space->position = { pptlPoint->x + text_advance(*space->font, text), pptlPoint->y };
    return GPI_OK;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics)
{
    Space* space = space_from_handle(hps);
    if (!space || lMetricsLength <= 0 || !pfmMetrics || !space_font(*space))
        return FALSE;
    Font const& font = *space->font;
    FONTMETRICS metrics {};
    std::snprintf(metrics.szFamilyname, sizeof metrics.szFamilyname, "%s", font.family.c_str());
    std::snprintf(metrics.szFacename, sizeof metrics.szFacename, "%s", font.full_name.c_str());
    metrics.lEmHeight = static_cast<LONG>(std::lround(font.pixels));
    metrics.lXHeight = font.x_height;
    metrics.lMaxAscender = font.ascent;
    metrics.lMaxDescender = font.descent;
    metrics.lMaxBaselineExt = font.ascent + font.descent;
    metrics.lInternalLeading = std::max(0, metrics.lMaxBaselineExt - metrics.lEmHeight);
    metrics.lExternalLeading = std::max(0, font.height - metrics.lMaxBaselineExt);
    metrics.lAveCharWidth = font.average_width;
    metrics.lMaxCharInc = font.max_advance;
    metrics.lEmInc = metrics.lEmHeight;
    metrics.sXDeviceRes = static_cast<SHORT>(std::lround(dpi()));
    metrics.sYDeviceRes = metrics.sXDeviceRes;
    metrics.sNominalPointSize = static_cast<SHORT>(std::lround(font.points * 10));
    metrics.sMinimumPointSize = metrics.sNominalPointSize;
    metrics.sMaximumPointSize = metrics.sNominalPointSize;
    metrics.lUnderscoreSize = font.underline_thickness;
    metrics.lUnderscorePosition = font.underline_position;
    std::memcpy(pfmMetrics, &metrics, std::min<std::size_t>(static_cast<std::size_t>(lMetricsLength), sizeof metrics));
    return TRUE;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints)
{
    Space* space = space_from_handle(hps);
    if (!space || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || lCount2 > TXTBOX_COUNT
        || (lCount2 > 0 && !aptlPoints) || !space_font(*space))
        return FALSE;
    Font const& font = *space->font;
    LONG width = text_advance(font, std::string_view(pchString ? pchString : "", static_cast<std::size_t>(lCount1)));
    POINTL const box[TXTBOX_COUNT] = {
        { 0, font.ascent }, // TXTBOX_TOPLEFT
        { 0, -font.descent }, // TXTBOX_BOTTOMLEFT
        { width, font.ascent }, // TXTBOX_TOPRIGHT
        { width, -font.descent }, // TXTBOX_BOTTOMRIGHT
        { width, 0 }, // TXTBOX_CONCAT
    };
    std::copy(box, box + lCount2, aptlPoints);
    return TRUE;
}

// Flags, as this call reads them:
//   DT_LEFT / DT_CENTER / DT_RIGHT     where the line sits across the rectangle
//   DT_TOP / DT_VCENTER / DT_BOTTOM    where its box (ascent + descent) sits up and down
//   DT_ERASERECT                       fill the rectangle with clrBack first
//   DT_MNEMONIC                        a tilde is not drawn and underlines the next character
//   DT_QUERYEXTENT                     draw nothing; *prcl becomes the line's box
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd)
{
    Space* space = space_from_handle(hps);
    if (!space || !lpchText || !prcl || cchText < -1 || !space_font(*space))
        return 0;
    auto fore = foreground_rgb(clrFore);
    auto back = background_rgb(clrBack);
    if (!fore || !back)
        return 0;
    LONG count = cchText == -1 ? static_cast<LONG>(std::strlen(lpchText)) : cchText;
    std::string_view text(lpchText, static_cast<std::size_t>(count));
    if (flCmd & DT_QUERYEXTENT) {
        Font const& font = *space->font;
        Line line = line_of(lpchText, count, flCmd & DT_MNEMONIC);
        LONG width = text_advance(font, line.text);
        POINTL at = place_line(font, *prcl, width, flCmd);
        *prcl = { at.x, at.y - font.descent, at.x + width, at.y + font.ascent };
        return line.consumed;
    }
    if (space->visible) {
        if (space->replay.mode == ReplayState::Mode::Off) {
            draw_text_in(*space, space->font, text, *prcl, *fore, *back, flCmd, nullptr);
        } else {
            PaintCall call { PaintCall::Kind::Text, *prcl, *fore, *back, flCmd, std::string(text), space->font };
            make_call(*space, std::move(call));
        }
    }
    return line_end(text);
}
