// The line memo: a few lines, each with its glyphs and its box before and after it was drawn.
#include "gpi/line_memo.h"

#include <array>
#include <cmath>
#include <cstring>

namespace gpi {

struct LineEntry {
    LinePlace place;
    std::string text;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<std::uint32_t> before; // the box, row by row
    std::vector<std::uint32_t> after;
    std::uint64_t used { 0 }; // 0: free
};

namespace {

    // Wider boxes than this (a line across a large dialog) are drawn every time.
    constexpr long max_box_pixels = 32768;

    std::array<LineEntry, 4> s_entries;
    std::uint64_t s_clock = 0;
    LineMemoCounts s_counts;

    std::vector<PixelRect>& scratch_pieces()
    {
        static std::vector<PixelRect> s_pieces;
        return s_pieces;
    }

    std::uint32_t const* box_row(std::vector<std::uint32_t> const& pixels, PixelRect const& box, int x, int y)
    {
        return pixels.data() + static_cast<std::size_t>(y - box.y) * box.cx + (x - box.x);
    }

    void copy_box(PixelSurface const& surface, PixelRect const& box, std::vector<std::uint32_t>& out)
    {
        out.clear();
        out.reserve(static_cast<std::size_t>(box.area()));
        for (int y = box.y; y < box.y + box.cy; ++y)
            out.insert(out.end(), surface.row(y, box.x), surface.row(y, box.x) + box.cx);
    }

    // Columns left .. right - 1 of every piece, from a copy of the box.
    void put_columns(PixelSurface const& surface, std::vector<PixelRect> const& pieces, PixelRect const& box,
        std::vector<std::uint32_t> const& pixels, int left, int right)
    {
        for (PixelRect const& p : pieces) {
            int const l = std::max(left, p.x);
            int const r = std::min(right, p.x + p.cx);
            if (r <= l)
                continue;
            for (int y = p.y; y < p.y + p.cy; ++y)
                std::memcpy(surface.row(y, l), box_row(pixels, box, l, y), static_cast<std::size_t>(r - l) * 4);
        }
    }

    bool same_pixels(PixelSurface const& surface, std::vector<PixelRect> const& pieces, PixelRect const& box,
        std::vector<std::uint32_t> const& pixels)
    {
        for (PixelRect const& p : pieces) {
            for (int y = p.y; y < p.y + p.cy; ++y) {
                if (std::memcmp(surface.row(y, p.x), box_row(pixels, box, p.x, y), static_cast<std::size_t>(p.cx) * 4)
                    != 0)
                    return false;
            }
        }
        return true;
    }

    bool overlap(PixelRect const& a, PixelRect const& b)
    {
        return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
    }

    // Pieces inside the box cover it when they do not overlap and their areas add up to it.
    bool covers(std::vector<PixelRect> const& pieces, PixelRect const& box)
    {
        long seen = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                if (overlap(pieces[i], pieces[j]))
                    return false;
            }
            seen += pieces[i].area();
        }
        return seen == box.area();
    }

    // Widens [left, right) to the surface columns a glyph's ink reaches, with a pixel to spare
    // for antialiasing.
    void add_ink(LinePlace const& place, cairo_glyph_t glyph, int& left, int& right)
    {
        glyph.x += place.baseline_x;
        glyph.y += place.baseline_y;
        cairo_text_extents_t ink;
        cairo_scaled_font_glyph_extents(place.font->scaled, &glyph, 1, &ink);
        if (ink.width <= 0 || ink.height <= 0)
            return;
        left = std::min(left, static_cast<int>(std::floor(glyph.x + ink.x_bearing)) - 1);
        right = std::max(right, static_cast<int>(std::ceil(glyph.x + ink.x_bearing + ink.width)) + 1);
    }

    // The columns where two runs with their glyphs at the same places differ; false when the
    // glyphs do not sit at the same places.
    bool differing_columns(LinePlace const& place, std::vector<cairo_glyph_t> const& was,
        std::vector<cairo_glyph_t> const& now, int& left, int& right)
    {
        if (was.size() != now.size())
            return false;
        left = place.box.x + place.box.cx;
        right = place.box.x;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (was[i].x != now[i].x || was[i].y != now[i].y)
                return false;
            if (was[i].index == now[i].index)
                continue;
            add_ink(place, was[i], left, right);
            add_ink(place, now[i], left, right);
        }
        left = std::max(left, place.box.x);
        right = std::min(right, place.box.x + place.box.cx);
        if (right < left)
            right = left;
        return true;
    }

}

LineDraw::LineDraw(
    Space& space, LinePlace place, std::string_view text, std::vector<cairo_glyph_t> const& glyphs, RECTL const& rect)
    : m_space(space)
    , m_place(std::move(place))
    , m_text(text)
    , m_glyphs(glyphs)
    , m_rect(rect)
{
}

LineDraw::Left LineDraw::start()
{
    if (m_place.box.empty() || m_place.box.area() > max_box_pixels || !pixel_surface(m_space, m_surface)) {
        ++s_counts.drawn;
        return m_left_to_draw = Left::All;
    }
    auto& pieces = scratch_pieces();
    visible_pieces(m_space.target, m_rect, pieces);
    m_whole = covers(pieces, m_place.box);
    PixelRect const& box = m_place.box;
    LineEntry* similar = nullptr;
    for (LineEntry& e : s_entries) {
        if (!e.used || !(e.place == m_place) || !same_pixels(m_surface, pieces, box, e.before))
            continue;
        if (e.text == m_text) {
            put_columns(m_surface, pieces, box, e.after, box.x, box.x + box.cx);
            mark_written(m_surface, pieces);
            m_entry = &e;
            ++s_counts.copied;
            return m_left_to_draw = Left::Nothing;
        }
        int left = 0;
        int right = 0;
        // The underline follows the text's advance, not its ink: lines with one are whole.
        if (!similar && m_place.mnemonic == std::string::npos
            && differing_columns(m_place, e.glyphs, m_glyphs, left, right) && 2 * (right - left) < box.cx) {
            similar = &e;
            m_left = left;
            m_right = right;
        }
    }
    if (similar) {
        // The columns keep what they hold, which is what the line is drawn over.
        put_columns(m_surface, pieces, box, similar->after, box.x, m_left);
        put_columns(m_surface, pieces, box, similar->after, m_right, box.x + box.cx);
        mark_written(m_surface, pieces);
        m_entry = similar;
        ++s_counts.partly;
        return m_left_to_draw = Left::Columns;
    }
    if (m_whole)
        copy_box(m_surface, box, m_before);
    ++s_counts.drawn;
    return m_left_to_draw = Left::All;
}

void LineDraw::finish()
{
    if (m_left_to_draw == Left::Nothing) {
        m_entry->used = ++s_clock;
        return;
    }
    if (!m_whole || !pixel_surface(m_space, m_surface))
        return;
    LineEntry* slot = m_entry;
    if (!slot) {
        slot = &s_entries[0];
        for (LineEntry& e : s_entries) {
            if (e.used < slot->used)
                slot = &e;
        }
        slot->place = std::move(m_place);
        slot->before.swap(m_before);
    }
    slot->text.assign(m_text);
    slot->glyphs = m_glyphs;
    copy_box(m_surface, slot->place.box, slot->after);
    slot->used = ++s_clock;
}

void clear_line_memo()
{
    for (LineEntry& e : s_entries)
        e = {};
    s_counts = {};
}

LineMemoCounts line_memo_counts() { return s_counts; }

}
