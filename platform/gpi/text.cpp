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

static RECTL intersect(RECTL const& a, RECTL const& b)
{
    return { std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
        std::min(a.yTop, b.yTop) };
}

// Whether the glyph of byte c at window x may put ink into the clip's columns (a pixel to
// spare for antialiasing); true when the font's table cannot tell.
static bool reaches(Font const& font, unsigned char c, double x, RECTL const& clip)
{
    Font::CharGlyph const* glyph = ascii_glyph(font, c);
    if (!glyph)
        return true;
    return glyph->ink && x + glyph->ink_left - 1 < clip.xRight && x + glyph->ink_right + 1 > clip.xLeft;
}

// A glyph laid out once for several spans of a line, with the window columns its ink may
// reach (a pixel to spare either side), as place_ascii tests them.
struct Reaching {
    cairo_glyph_t glyph;
    double left;
    double right;
};

static void add_placed(std::vector<cairo_glyph_t>& out, Font::CharGlyph const& g, double gx, double gy, double)
{
    out.push_back({ g.index, gx, gy });
}

static void add_placed(std::vector<Reaching>& out, Font::CharGlyph const& g, double gx, double gy, double at)
{
    out.push_back({ { g.index, gx, gy }, at + g.ink_left - 1, at + g.ink_right + 1 });
}

// The glyphs of an ASCII line that reach the clip, laid out from the font's table as
// glyph_run lays them out, glyph after glyph by advance; false when a character has no entry.
template <class Placed>
static bool place_ascii(Font const& font, std::string_view bytes, LONG x, double dx, double dy, RECTL const& clip,
    std::vector<Placed>& placed)
{
    double const reach_back = font.ascii_reach_back;
    double gx = 0;
    double gy = 0;
    std::size_t i = 0;
    for (; i < bytes.size(); ++i) {
        Font::CharGlyph const* glyph = ascii_glyph(font, static_cast<unsigned char>(bytes[i]));
        if (!glyph)
            return false;
        if (x + gx - reach_back - 1 >= clip.xRight)
            break; // this glyph and the ones after it start too far right
        double const at = x + gx;
        if (glyph->ink && at + glyph->ink_left - 1 < clip.xRight && at + glyph->ink_right + 1 > clip.xLeft)
            add_placed(placed, *glyph, gx + dx, gy + dy, at);
        gx += glyph->x_advance;
        gy += glyph->y_advance;
    }
    for (; i < bytes.size(); ++i) {
        if (!ascii_glyph(font, static_cast<unsigned char>(bytes[i])))
            return false;
    }
    if (font.ascii_reach_back == reach_back)
        return true;
    // A character seen for the first time reaches further back: all over again.
    placed.clear();
    return place_ascii(font, bytes, x, dx, dy, clip, placed);
}

// Draws with the baseline's left end at window point (x, baseline), inside the clip (window
// coordinates); glyphs that cannot reach it are left out.
static void draw_run(
    Space& space, Font const& font, LONG x, LONG baseline, std::string_view bytes, std::uint32_t rgb, RECTL const& clip)
{
    if (bytes.empty())
        return;
    space.painter.glyphs(font, rgb, clip, [&](std::vector<cairo_glyph_t>& placed) {
        Target const& t = space.target;
        double const dx = t.origin.x + x;
        double const dy = t.surface_cy - t.origin.y - baseline;
        if (place_ascii(font, bytes, x, dx, dy, clip, placed))
            return;
        placed.clear();
        // Whole-pixel advances from a whole-pixel start: the sums are exact, as cairo's own are.
        GlyphRun const& run = glyph_run(font, bytes);
        bool const one_per_byte = run.glyphs.size() == bytes.size();
        for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
            cairo_glyph_t glyph = run.glyphs[i];
            if (one_per_byte && !reaches(font, static_cast<unsigned char>(bytes[i]), x + glyph.x, clip))
                continue;
            glyph.x += dx;
            glyph.y += dy;
            placed.push_back(glyph);
        }
    });
}

// One line of text as WinDrawText shows it: up to the first line end, with the mnemonic
// tilde taken out and the position of the character it marks remembered.
struct Line {
    std::string_view text;
    std::size_t mnemonic { std::string::npos };
    LONG consumed { 0 };
    std::string kept; // the text without its tilde, when it had one
};

// Where WinDrawText's line ends: at the first line end, or with the text.
static LONG line_end(std::string_view text)
{
    std::size_t end = text.size();
    if (auto const* cr = static_cast<char const*>(std::memchr(text.data(), '\r', end)))
        end = static_cast<std::size_t>(cr - text.data());
    if (auto const* lf = static_cast<char const*>(std::memchr(text.data(), '\n', end)))
        end = static_cast<std::size_t>(lf - text.data());
    return static_cast<LONG>(end);
}

static void line_of(std::string_view text, bool mnemonics, Line& line)
{
    LONG const count = static_cast<LONG>(text.size());
    if (!mnemonics || text.find('~') == std::string_view::npos) {
        line.consumed = line_end(text);
        line.text = text.substr(0, static_cast<std::size_t>(line.consumed));
        return;
    }
    line.kept.reserve(text.size());
    LONG i = 0;
    for (; i < count && text[i] != '\n' && text[i] != '\r'; ++i) {
        if (text[i] == '~' && line.mnemonic == std::string::npos && i + 1 < count) {
            line.mnemonic = line.kept.size();
            ++i;
            if (text[i] == '\n' || text[i] == '\r')
                break;
        }
        line.kept += text[i];
    }
    line.consumed = i;
    line.text = line.kept;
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

// The line and its mnemonic's underline, inside the clip.
static void draw_line(Space& space, Font const& font, Line const& line, RECTL const& clip, POINTL at, std::uint32_t rgb)
{
    if (line.mnemonic < line.text.size()) {
        LONG start = at.x + text_advance(font, line.text.substr(0, line.mnemonic));
        LONG end = start + text_advance(font, line.text.substr(line.mnemonic, 1));
        LONG top = at.y - font.underline_position + 1;
        RECTL const underline = intersect({ start, top - font.underline_thickness, end, top }, clip);
        if (underline.xRight > underline.xLeft && underline.yTop > underline.yBottom)
            space.painter.fill(underline, rgb);
    }
    draw_run(space, font, at.x, at.y, line.text, rgb, clip);
}

// The space's font, resolved by the first call that needs it: a space that only fills and
// draws bitmaps loads no face.
static Font const* space_font(Space& space)
{
    if (!space.font)
        space.font = font_for(space.target.font);
    return space.font.get();
}

// WinDrawText's drawing, in the font given; columns: only those window columns.
static void draw_text_in(Space& space, Font const& font, std::string_view text, RECTL const& rect, std::uint32_t fore,
    std::uint32_t back, ULONG flags, RECTL const* columns)
{
    Line line;
    line_of(text, flags & DT_MNEMONIC, line);
    // Only a line that is not left-aligned needs its width.
    LONG const width = flags & (DT_CENTER | DT_RIGHT) ? text_advance(font, line.text) : 0;
    POINTL at = place_line(font, rect, width, flags);
    RECTL const clip = columns ? intersect(rect, { columns->xLeft, rect.yBottom, columns->xRight, rect.yTop }) : rect;
    if (clip.xRight <= clip.xLeft || clip.yTop <= clip.yBottom)
        return;
    if (flags & DT_ERASERECT)
        space.painter.fill(clip, back);
    draw_line(space, font, line, clip, at, fore);
}

void draw_text(Space& space, PaintCall const& call, RECTL const* columns)
{
    draw_text_in(space, *call.font, call.text, call.rect, call.fore, call.back, call.flags, columns);
}

// As draw_text once for each span, but the line is laid out once: far along the line, each
// span's own layout would walk every glyph before it again. The seconds and a memory figure
// changing lay out in 3,100 instructions a refresh instead of 5,400 (the paint benchmark).
void draw_text_spans(Space& space, PaintCall const& call, Changes const& spans)
{
    Font const& font = *call.font;
    RECTL const& rect = call.rect;
    Line line;
    line_of(call.text, call.flags & DT_MNEMONIC, line);
    LONG const width = call.flags & (DT_CENTER | DT_RIGHT) ? text_advance(font, line.text) : 0;
    POINTL const at = place_line(font, rect, width, call.flags);
    RECTL const bounds = spans.bounds();
    RECTL const all = intersect(rect, { bounds.xLeft, rect.yBottom, bounds.xRight, rect.yTop });
    Target const& t = space.target;
    double const dx = t.origin.x + at.x;
    double const dy = t.surface_cy - t.origin.y - at.y;
    static std::vector<Reaching> s_reaching;
    s_reaching.clear();
    if (spans.size() < 2 || line.mnemonic < line.text.size() || line.text.empty() || all.xRight <= all.xLeft
        || all.yTop <= all.yBottom || !place_ascii(font, line.text, at.x, dx, dy, all, s_reaching)) {
        for (RECTL const& span : spans)
            draw_text(space, call, &span);
        return;
    }
    for (RECTL const& span : spans) {
        RECTL const clip = intersect(rect, { span.xLeft, rect.yBottom, span.xRight, rect.yTop });
        if (clip.xRight <= clip.xLeft || clip.yTop <= clip.yBottom)
            continue;
        if (call.flags & DT_ERASERECT)
            space.painter.fill(clip, call.back);
        space.painter.glyphs(font, call.fore, clip, [&](std::vector<cairo_glyph_t>& placed) {
            for (Reaching const& r : s_reaching)
                if (r.left < clip.xRight && r.right > clip.xLeft)
                    placed.push_back(r.glyph);
        });
    }
}

// Adds the columns a glyph's ink reaches from the line's left end, with a pixel to spare for
// antialiasing, as a span one unit tall.
static RECTL ink_span(double x, double ink_left, double ink_right)
{
    return { static_cast<LONG>(std::floor(x + ink_left)) - 1, 0, static_cast<LONG>(std::ceil(x + ink_right)) + 1, 1 };
}

static void add_ink(double x, double ink_left, double ink_right, Changes& spans)
{
    spans.add(ink_span(x, ink_left, ink_right));
}

// The inks of a line's changed glyphs, left to right: those that overlap are joined here, so
// that the list, which merges at a cost, takes each run once. The seconds and three memory
// figures changing find their columns in about 6,500 instructions instead of 7,400 (the bar
// on Xvfb, per refresh, glyphs loaded for the first time left out).
struct InkRuns {
    Changes& spans;
    RECTL run {};
    bool open { false };

    void add(double x, double ink_left, double ink_right)
    {
        RECTL const ink = ink_span(x, ink_left, ink_right);
        if (open && ink.xLeft < run.xRight && run.xLeft < ink.xRight) {
            run.xLeft = std::min(run.xLeft, ink.xLeft);
            run.xRight = std::max(run.xRight, ink.xRight);
            return;
        }
        if (open)
            spans.add(run);
        run = ink;
        open = true;
    }
    void finish()
    {
        if (open)
            spans.add(run);
        open = false;
    }
};

static void add_ink(Font const& font, cairo_glyph_t const& glyph, char c, Changes& spans)
{
    if (Font::CharGlyph const* known = ascii_glyph(font, static_cast<unsigned char>(c));
        known && known->index == glyph.index) {
        if (known->ink)
            add_ink(glyph.x, known->ink_left, known->ink_right, spans);
        return;
    }
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(font.scaled, &glyph, 1, &ink);
    if (ink.width > 0 && ink.height > 0)
        add_ink(glyph.x, ink.x_bearing, ink.x_bearing + ink.width, spans);
}

// What differs between two lines, the columns counted from their left end.
struct LineChange {
    int was_advance { 0 };
    int now_advance { 0 };
    Changes spans;
};

// Two ASCII lines the font's table lays out, as glyph_run would lay them out: glyph after
// glyph by advance. false when one is not, or when glyphs move.
static bool ascii_change(Font const& font, std::string_view was, std::string_view now, LineChange& out)
{
    std::size_t const n = now.size();
    if (was.size() != n || n == 0)
        return false;
    std::size_t first = 0;
    while (first < n && was[first] == now[first])
        ++first;
    std::size_t last = n;
    while (last > first && was[last - 1] == now[last - 1])
        --last;
    // Up to the first difference, only the place where it starts; from the last one on,
    // only that every character is in the table.
    double x = 0;
    double before_last = 0; // the advances summed as glyph_run sums them, all but the last
    InkRuns inks { out.spans };
    for (std::size_t i = 0; i < first; ++i) {
        Font::CharGlyph const* g = ascii_glyph(font, static_cast<unsigned char>(now[i]));
        if (!g)
            return false;
        before_last = x;
        x += g->x_advance;
    }
    for (std::size_t i = first; i < last; ++i) {
        Font::CharGlyph const* g = ascii_glyph(font, static_cast<unsigned char>(now[i]));
        Font::CharGlyph const* old = ascii_glyph(font, static_cast<unsigned char>(was[i]));
        if (!g || !old)
            return false;
        // The glyphs after this one stay in place only if its advance does not change.
        if (i + 1 < n && (old->x_advance != g->x_advance || old->y_advance != g->y_advance))
            return false;
        // A glyph that stays draws as it did: only the changed ones and their neighbours' ink
        // that reaches them are drawn again.
        if (old != g) {
            if (old->ink)
                inks.add(x, old->ink_left, old->ink_right);
            if (g->ink)
                inks.add(x, g->ink_left, g->ink_right);
        }
        before_last = x;
        x += g->x_advance;
    }
    for (std::size_t i = last; i < n; ++i) {
        Font::CharGlyph const* g = ascii_glyph(font, static_cast<unsigned char>(now[i]));
        if (!g)
            return false;
        before_last = x;
        x += g->x_advance;
    }
    inks.finish();
    out.now_advance = ceil_px(x);
    out.was_advance = ceil_px(before_last + ascii_glyph(font, static_cast<unsigned char>(was[n - 1]))->x_advance);
    return true;
}

// Any two lines, from their glyph runs.
static bool run_change(Font const& font, std::string_view was, std::string_view now, LineChange& out)
{
    // A copy: the next run laid out may reuse the first one's place.
    static std::vector<cairo_glyph_t> s_old;
    GlyphRun const& old_run = glyph_run(font, was);
    s_old = old_run.glyphs;
    out.was_advance = old_run.advance;
    GlyphRun const& run = glyph_run(font, now);
    out.now_advance = run.advance;
    if (run.glyphs.size() != s_old.size())
        return false;
    bool const per_byte = s_old.size() == was.size() && s_old.size() == now.size();
    for (std::size_t i = 0; i < s_old.size(); ++i) {
        if (s_old[i].x != run.glyphs[i].x || s_old[i].y != run.glyphs[i].y)
            return false;
        if (s_old[i].index == run.glyphs[i].index)
            continue;
        add_ink(font, s_old[i], per_byte ? was[i] : '\0', out.spans);
        add_ink(font, run.glyphs[i], per_byte ? now[i] : '\0', out.spans);
    }
    return true;
}

bool changed_text_columns(PaintCall const& was, PaintCall const& now, Changes& out)
{
    if ((now.flags & DT_MNEMONIC) || line_end(was.text) != static_cast<LONG>(was.text.size())
        || line_end(now.text) != static_cast<LONG>(now.text.size()))
        return false;
    Font const& font = *now.font;
    RECTL const& rect = now.rect;
    LineChange change;
    if (!ascii_change(font, was.text, now.text, change)) {
        change = {};
        if (!run_change(font, was.text, now.text, change))
            return false;
    }
    POINTL const at = place_line(font, rect, change.now_advance, now.flags);
    POINTL const old_at = place_line(font, rect, change.was_advance, now.flags);
    if (at.x != old_at.x || at.y != old_at.y)
        return false;
    out.clear();
    for (RECTL const& span : change.spans)
        out.add({ std::max(at.x + span.xLeft, rect.xLeft), rect.yBottom, std::min(at.x + span.xRight, rect.xRight),
            rect.yTop });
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
        RECTL const window { 0, 0, space->target.size.cx, space->target.size.cy };
        draw_run(*space, *space->font, pptlPoint->x, pptlPoint->y, text, *foreground_rgb(space->colour), window);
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
        Line line;
        line_of(text, flCmd & DT_MNEMONIC, line);
        LONG width = text_advance(font, line.text);
        POINTL at = place_line(font, *prcl, width, flCmd);
        *prcl = { at.x, at.y - font.descent, at.x + width, at.y + font.ascent };
        return line.consumed;
    }
    if (space->visible) {
        if (space->replay.mode == ReplayState::Mode::Off) {
            draw_text_in(*space, *space->font, text, *prcl, *fore, *back, flCmd, nullptr);
        } else {
            // Its text keeps its room from one paint to the next: a paint the memo matches
            // copies nothing.
            static PaintCall s_call;
            s_call.kind = PaintCall::Kind::Text;
            s_call.rect = *prcl;
            s_call.fore = *fore;
            s_call.back = *back;
            s_call.flags = flCmd;
            s_call.text.assign(text);
            s_call.font = space->font;
            make_call(*space, s_call);
            s_call.font.reset();
        }
    }
    return line_end(text);
}
