// Fonts by name-size string ("9.WarpSans Bold"), resolved through fontconfig and kept in a
// small cache, with the metrics and text measuring the Gpi calls answer from.
#pragma once

#include <array>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gpi {

inline constexpr char const* default_font_name = "9.WarpSans";
// The largest point size a font is made in; a larger request gets this size.
inline constexpr double max_font_points = 999;

// A name-size string taken apart: the face and the styles its suffixes ask for.
struct FontRequest {
    double points { 9 };
    bool points_given { false }; // the string began with "N."
    std::string family; // the face without its " Bold" / " Italic" suffixes
    bool bold { false };
    bool italic { false };
};
FontRequest parse_font_name(std::string_view name);

// Whole pixels, rounded up; what falls short of a whole number by a rounding error is that number.
inline int ceil_px(double value) { return static_cast<int>(std::ceil(value - 1e-6)); }

// A line of text laid out from the origin: cairo's glyphs for it and its advance.
struct GlyphRun {
    std::string bytes; // the application's text the run was made from
    std::vector<cairo_glyph_t> glyphs;
    int advance { 0 }; // whole pixels, rounded up
};

struct Font {
    Font() = default;
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;
    ~Font();

    cairo_scaled_font_t* scaled { nullptr };
    double points { 9 };
    double pixels { 12 };
    std::string family; // what fontconfig chose, e.g. "DejaVu Sans"
    std::string full_name; // e.g. "DejaVu Sans Bold"
    int weight { 0 }; // fontconfig weight (FC_WEIGHT_*)
    int slant { 0 }; // fontconfig slant (FC_SLANT_*)

    // Whole pixels, rounded up.
    int ascent { 0 };
    int descent { 0 };
    int height { 0 }; // the font's line spacing
    int max_advance { 0 };
    int average_width { 0 };
    int x_height { 0 };
    int underline_position { 1 }; // pixels below the baseline
    int underline_thickness { 1 };

    // The last runs laid out in this font: the bar measures and draws the same line over
    // and over, and laying it out is most of the cost of measuring it.
    mutable std::array<GlyphRun, 8> runs;
    mutable std::size_t next_run { 0 };

    // The glyph of each ASCII character, looked up the first time a run uses it: a run of
    // ASCII text is laid out from these as cairo lays it out, glyph after glyph by advance.
    struct CharGlyph {
        bool known { false };
        bool ink { false }; // the glyph has ink
        unsigned long index { 0 };
        double x_advance { 0 };
        double y_advance { 0 };
        double ink_left { 0 }; // from the glyph's origin
        double ink_right { 0 };
    };
    mutable std::array<CharGlyph, 128> ascii {};
    // How far left of its origin the ink of any entry so far reaches (infinite once an entry
    // goes backwards): past that, no later glyph of a line reaches a column.
    mutable double ascii_reach_back { 0 };

    // FreeType's load flags for this font's glyphs as cairo renders them, or -1 where cairo
    // renders them its own way (see glyph_images.h).
    int load_flags { -1 };
    // The coverage of each glyph drawn so far, rendered once: left and top place it from the
    // glyph's origin, as FreeType's bitmap offsets do.
    struct GlyphImage {
        bool drawable { false }; // false: cairo must draw this glyph
        int left { 0 };
        int top { 0 };
        int width { 0 };
        int height { 0 };
        std::vector<unsigned char> coverage; // width x height, rows top first
    };
    mutable std::unordered_map<unsigned long, GlyphImage> images;
};

// The table entry of an ASCII character, filled in on first use; nullptr when cairo has none.
Font::CharGlyph const* load_ascii_glyph(Font const& font, unsigned char c);
inline Font::CharGlyph const* ascii_glyph(Font const& font, unsigned char c)
{
    if (c < font.ascii.size() && font.ascii[c].known)
        return &font.ascii[c];
    return load_ascii_glyph(font, c);
}

// The font for a name-size string at the current dpi; cached. nullptr only when fontconfig
// has no font at all.
std::shared_ptr<Font const> font_for(std::string const& name);
// Whether fontconfig has the face's family itself, not merely a stand-in for it.
bool has_family(std::string_view face);
// Forgets every resolved font (the dpi changed); the kept ones are resolved again at once.
void clear_font_cache();
// Resolves the font now and keeps it resolved, so that text in it can still be drawn when
// no more files can be opened (its face is opened with the font, not when text first needs it).
void keep_font(std::string const& name);

// The run of the text (application bytes, read as base::utf8::normalized reads them). The reference holds until
// the next call for the same font.
GlyphRun const& glyph_run(Font const& font, std::string_view bytes);

// The advance of the text in whole pixels, rounded up.
int text_advance(Font const& font, std::string_view bytes);

}
