// The line memo: the pixels a line of text left behind, kept with the pixels it was drawn
// over. Drawing a line changes each pixel of its box as a function of that pixel alone (the
// glyphs' coverage there and the colour), so a line drawn again at the same place over the
// same pixels leaves the same pixels, and they can be copied instead of drawn. A line whose
// glyphs sit where a remembered line's did, some of them different (a clock's digits), is
// copied but for the columns those glyphs reach, which are drawn. The bar draws its line
// over the same background every few seconds, and most of the time nothing in it changed.
#pragma once

#include "gpi/pixels.h"

#include <memory>
#include <string>

namespace gpi {

// Everything but the text and the pixels underneath that decides what a line draws.
struct LinePlace {
    std::shared_ptr<Font const> font;
    std::size_t mnemonic { std::string::npos }; // the underlined character
    std::uint32_t rgb { 0 };
    int format { 0 };
    PixelRect box; // the surface pixels the line may change (its rectangle)
    int baseline_x { 0 }; // the baseline's left end, in surface pixels
    int baseline_y { 0 };
    bool operator==(LinePlace const&) const = default;
};

struct LineEntry;

// One line drawn through the memo: start(), then the caller draws what is left, then finish().
class LineDraw {
public:
    // glyphs: the line's run, laid out from the origin (see glyph_run).
    LineDraw(Space& space, LinePlace place, std::string_view text, std::vector<cairo_glyph_t> const& glyphs,
        RECTL const& rect);
    LineDraw(LineDraw const&) = delete;
    LineDraw& operator=(LineDraw const&) = delete;

    enum class Left {
        Nothing, // the line is in place
        Columns, // all but the surface columns left() .. right() - 1 of the box, which hold what
                 // the line is drawn over
        All,
    };
    Left start();
    int left() const { return m_left; }
    int right() const { return m_right; }
    // Remembers the line, when all of its box can be seen.
    void finish();

private:
    Space& m_space;
    LinePlace m_place;
    std::string_view m_text;
    std::vector<cairo_glyph_t> const& m_glyphs;
    RECTL m_rect;
    PixelSurface m_surface;
    bool m_whole { false }; // all of the box can be seen
    Left m_left_to_draw { Left::All };
    int m_left { 0 };
    int m_right { 0 };
    LineEntry* m_entry { nullptr }; // the remembered line that was copied
    std::vector<std::uint32_t> m_before;
};

// Forgets every line, and the counts (tests).
void clear_line_memo();

// How the lines drawn since clear_line_memo() went (tests).
struct LineMemoCounts {
    int copied { 0 };
    int partly { 0 }; // copied but for some columns
    int drawn { 0 };
};
LineMemoCounts line_memo_counts();

}
