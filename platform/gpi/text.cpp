// Text: drawing at a baseline point, one-line text in a rectangle, measuring, font metrics.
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

// Draws with the baseline's left end at window point (x, baseline); the caller set the clip.
static void draw_run(
    DrawScope& scope, Font const& font, LONG x, LONG baseline, std::string_view bytes, std::uint32_t rgb)
{
    if (bytes.empty())
        return;
    std::string utf8 = to_utf8(bytes);
    double dx = 0;
    double dy = 0;
    scope.to_device(x, baseline, dx, dy);
    cairo_t* cr = scope.cr();
    cairo_identity_matrix(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(
            font.scaled, dx, dy, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr, nullptr, nullptr)
        != CAIRO_STATUS_SUCCESS)
        return;
    scope.set_colour(rgb);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_show_glyphs(cr, glyphs, count);
    cairo_glyph_free(glyphs);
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

static void draw_line_text(
    Space& space, Font const& font, Line const& line, RECTL const& rect, POINTL at, std::uint32_t rgb)
{
    DrawScope scope(space);
    cairo_t* cr = scope.cr();
    cairo_rectangle(cr, rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
    cairo_clip(cr);
    if (line.mnemonic < line.text.size()) {
        LONG start = at.x + text_advance(font, std::string_view(line.text).substr(0, line.mnemonic));
        LONG end = start + text_advance(font, std::string_view(line.text).substr(line.mnemonic, 1));
        LONG top = at.y - font.underline_position + 1;
        scope.set_colour(rgb);
        scope.fill({ start, top - font.underline_thickness, end, top });
    }
    draw_run(scope, font, at.x, at.y, line.text, rgb);
}

}

LONG GpiCharStringAt(HPS hps, POINTL const* pptlPoint, LONG lCount, PCSZ pchString)
{
    Space* space = space_from_handle(hps);
    if (!space || !pptlPoint || lCount < 0 || (lCount > 0 && !pchString) || !space->font)
        return GPI_ERROR;
    std::string_view text(pchString ? pchString : "", static_cast<std::size_t>(lCount));
    if (space->cr) {
        DrawScope scope(*space);
        draw_run(scope, *space->font, pptlPoint->x, pptlPoint->y, text, *foreground_rgb(space->colour));
    }
    space->position = { pptlPoint->x + text_advance(*space->font, text), pptlPoint->y };
    return GPI_OK;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics)
{
    Space* space = space_from_handle(hps);
    if (!space || lMetricsLength <= 0 || !pfmMetrics || !space->font)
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
        || (lCount2 > 0 && !aptlPoints) || !space->font)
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
    if (!space || !lpchText || !prcl || cchText < -1 || !space->font)
        return 0;
    auto fore = foreground_rgb(clrFore);
    auto back = background_rgb(clrBack);
    if (!fore || !back)
        return 0;
    Font const& font = *space->font;
    LONG count = cchText == -1 ? static_cast<LONG>(std::strlen(lpchText)) : cchText;
    Line line = line_of(lpchText, count, flCmd & DT_MNEMONIC);
    LONG width = text_advance(font, line.text);
    POINTL at = place_line(font, *prcl, width, flCmd);
    if (flCmd & DT_QUERYEXTENT) {
        *prcl = { at.x, at.y - font.descent, at.x + width, at.y + font.ascent };
        return line.consumed;
    }
    if (!space->cr)
        return line.consumed;
    if (flCmd & DT_ERASERECT) {
        DrawScope scope(*space);
        scope.set_colour(*back);
        scope.fill(*prcl);
    }
    if (prcl->xRight > prcl->xLeft && prcl->yTop > prcl->yBottom)
        draw_line_text(*space, font, line, *prcl, at, *fore);
    return line.consumed;
}
