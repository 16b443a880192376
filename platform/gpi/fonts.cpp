// Font resolution: a name-size string becomes a fontconfig pattern (family, weight, slant,
// pixel size), fontconfig's best match becomes a cairo scaled font.
#include "gpi/fonts.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo.h>
#include <cctype>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include "base/trace.h"
#include "base/utf8.h"
#include "gpi/font_config.h"
#include "gpi/space.h"

#include <map>

namespace gpi {

// A font that resolve drops because cairo could not make it still has a null scaled, hence the
// test. Copying is deleted in the header, so the reference is released once.
Font::~Font()
{
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}

// Compares ASCII letters without regard to case and wants a space before the word.
static bool ends_with_word(std::string const& text, std::string_view word)
{
    // At least one character must stand before the space, so a face called "Bold" or " Bold" stays
    // a face, while "X Bold" (6 characters against 4 + 1) passes.
    if (text.size() <= word.size() + 1)
        return false;
    auto tail = std::string_view(text).substr(text.size() - word.size() - 1);
    if (tail[0] != ' ')
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i + 1])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

// Takes suffixes off the end one at a time, so their order does not matter: "WarpSans Bold Italic"
// loses " Italic", then " Bold", and leaves "WarpSans" with both flags set.
static void strip_styles(FontRequest& request)
{
    for (;;) {
        if (ends_with_word(request.family, "Bold")) {
            request.bold = true;
            // Five is the word and the space before it; the seven below counts " Italic" the same
            // way.
            request.family.resize(request.family.size() - 5);
        } else if (ends_with_word(request.family, "Italic")) {
            request.italic = true;
            request.family.resize(request.family.size() - 7);
        } else {
            return;
        }
        // With several spaces between words, the ones left over would keep the next suffix from
        // ending the string.
        while (!request.family.empty() && request.family.back() == ' ')
            request.family.pop_back();
    }
}

FontRequest parse_font_name(std::string_view name)
{
    FontRequest request;
    std::size_t digits = 0;
    // Four digits at most keep std::stoi within range. In "12345.Sans" the character after the
    // fourth digit is no dot, so the whole string is taken as the face.
    while (digits < name.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    if (digits > 0 && digits < name.size() && name[digits] == '.') {
        int points = std::stoi(std::string(name.substr(0, digits)));
        // "0.Sans" loses its prefix but keeps the default 9 points, and points_given stays false,
        // so a size inside a fontconfig name can still apply.
        if (points > 0) {
            request.points = points;
            request.points_given = true;
        }
        name.remove_prefix(digits + 1);
    }
    request.family = std::string(name);
    if (request.family.find_first_not_of(' ') == std::string::npos)
        request.family = "WarpSans";
    strip_styles(request);
    return request;
}

// A plain face becomes a family; a face written as a fontconfig name ("DejaVu Sans:bold")
// is read as one, so dropped fontconfig names work too.
static FcPattern* pattern_for(FontRequest& request)
{
    bool fontconfig_name = request.family.find_first_of(":=") != std::string::npos;
    FcPattern* pattern
        = fontconfig_name ? FcNameParse(reinterpret_cast<FcChar8 const*>(request.family.c_str())) : FcPatternCreate();
    if (!pattern)
        return nullptr;
    // A parsed fontconfig name has brought its own family along with its other properties.
    if (!fontconfig_name)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(request.family.c_str()));
    double size = 0;
    // A size in the name counts only without an "N." prefix: "DejaVu Sans:size=14" gives 14
    // points, "9.DejaVu Sans:size=14" gives 9. The result goes back through request, because
    // resolve computes the font's pixels from it.
    if (!request.points_given && FcPatternGetDouble(pattern, FC_SIZE, 0, &size) == FcResultMatch && size > 0)
        request.points = size;
    // Whatever size a name asks for, a font is no larger than a dropped font may be.
    request.points = std::min(request.points, max_font_points);
    // Adding a value appends it to those already there, and the first one weighs most, so the
    // name's own sizes and dpi have to go before ours are added below.
    FcPatternDel(pattern, FC_SIZE);
    FcPatternDel(pattern, FC_PIXEL_SIZE);
    FcPatternDel(pattern, FC_DPI);
    // A style suffix overrides a weight written in the name; without the suffix the name's weight
    // stands. Slant is treated alike.
    if (request.bold) {
        FcPatternDel(pattern, FC_WEIGHT);
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    }
    if (request.italic) {
        FcPatternDel(pattern, FC_SLANT);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    }
    FcPatternAddDouble(pattern, FC_SIZE, request.points);
    // At 96 dpi, 9 points become 9 * 96 / 72 = 12 pixels. resolve uses the same formula for the
    // size it gives cairo, and the two must agree.
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.points * dpi() / 72.0);
    FcPatternAddDouble(pattern, FC_DPI, dpi());
    return pattern;
}

// Returns a copy, since the characters belong to the pattern and resolve destroys that while the
// font lives on. A missing value gives an empty string.
static std::string string_of(FcPattern* pattern, char const* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<char const*>(value);
}

static int integer_of(FcPattern* pattern, char const* object)
{
    int value = 0;
    // The result is not checked: on a missing value the call leaves the 0 in place.
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// Values cairo's extents do not carry come from the face's own tables.
static void read_face_metrics(Font& font)
{
    // A successful lock must be paired with the unlock at the end, so no return may be added
    // between them.
    FT_Face face = cairo_ft_scaled_font_lock_face(font.scaled);
    if (!face)
        return;
    // Font units to pixels: at 12 pixels and 2048 units per em, a width of 1038 units is 6.08
    // pixels, stored as 6. A face without an em size gets 0 here, which also avoids a division by
    // zero.
    double per_unit = face->units_per_EM ? font.pixels / face->units_per_EM : 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a face that has no OS/2 table of its own with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF) {
        font.average_width = static_cast<int>(std::lround(os2->xAvgCharWidth * per_unit));
        // The x-height field exists only from version 2 of the table on; for older ones x_height
        // stays 0.
        if (os2->version >= 2)
            font.x_height = static_cast<int>(std::lround(os2->sxHeight * per_unit));
    }
    // At least one pixel, so that a thin line at a small size does not round away. Without a
    // usable value the field keeps its default of 1.
    if (face->underline_thickness > 0)
        font.underline_thickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * per_unit)));
    // FreeType counts upwards, so a line below the baseline is negative; the field counts pixels
    // downwards, hence the change of sign.
    if (face->underline_position < 0)
        font.underline_position = std::max(1, static_cast<int>(std::lround(-face->underline_position * per_unit)));
    cairo_ft_scaled_font_unlock_face(font.scaled);
}

static bool flag_of(FcPattern* pattern, char const* object, bool otherwise)
{
    FcBool value = otherwise ? FcTrue : FcFalse;
    // A missing setting leaves value as it was, which is how the caller's default comes through.
    FcPatternGetBool(pattern, object, 0, &value);
    return value != FcFalse;
}

// The flags cairo loads a grey-antialiased font's glyphs with, from the pattern's rendering
// settings; -1 for a font that cairo renders another way (no antialiasing, synthetic bold or
// slant, vertical layout, variations).
static int glyph_load_flags(FcPattern* matched)
{
    FcMatrix* matrix = nullptr;
    FcChar8* variations = nullptr;
    if (!flag_of(matched, FC_ANTIALIAS, true) || flag_of(matched, FC_EMBOLDEN, false)
        || flag_of(matched, FC_VERTICAL_LAYOUT, false)
        || FcPatternGetMatrix(matched, FC_MATRIX, 0, &matrix) == FcResultMatch
        || FcPatternGetString(matched, FC_FONT_VARIATIONS, 0, &variations) == FcResultMatch)
        return -1;
    // Stands when the pattern names no hint style.
    int style = FC_HINT_FULL;
    FcPatternGetInteger(matched, FC_HINT_STYLE, 0, &style);
    // Hinting switched off outranks whatever style the pattern names, so this comes after the
    // style is read.
    if (!flag_of(matched, FC_HINTING, true))
        style = FC_HINT_NONE;
    int flags = FT_LOAD_DEFAULT | FT_LOAD_COLOR;
    // Embedded bitmaps are let in only when the pattern asks for them and hinting is on.
    if (style == FC_HINT_NONE || !flag_of(matched, FC_EMBEDDED_BITMAP, false))
        flags |= FT_LOAD_NO_BITMAP;
    if (flag_of(matched, FC_AUTOHINT, false))
        flags |= FT_LOAD_FORCE_AUTOHINT;
    // Medium and full hinting add nothing: FreeType's default target serves both.
    if (style == FC_HINT_NONE)
        flags |= FT_LOAD_NO_HINTING;
    else if (style == FC_HINT_SLIGHT)
        flags |= FT_LOAD_TARGET_LIGHT;
    return flags;
}

static cairo_scaled_font_t* scaled_font_for(FcPattern* matched, double pixels)
{
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(matched);
    cairo_matrix_t font_matrix;
    cairo_matrix_t ctm;
    // The font matrix carries the whole size and the other matrix is identity, so cairo's extents
    // and advances come back directly in device pixels.
    cairo_matrix_init_scale(&font_matrix, pixels, pixels);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    // Whole-pixel advances keep widths the same from run to run and from measuring to drawing.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &font_matrix, &ctm, options);
    // The scaled font holds what it needs of the options and the face, so our own references can
    // go whether or not it was made.
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    // Cairo reports failure through an error object rather than a null pointer, so the status has
    // to be asked. Callers see nullptr instead.
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        return nullptr;
    }
    return scaled;
}

// Builds a new font without looking at the cache; font_for and empty_cache store the result. Null
// when no pattern, no match or no scaled font comes about.
static std::shared_ptr<Font const> resolve(std::string const& name)
{
    FontRequest request = parse_font_name(name);
    FcPattern* pattern = pattern_for(request);
    if (!pattern)
        return nullptr;
    // Must come before the match, which is made under the current configuration (the null
    // argument).
    ensure_font_config();
    // The pattern is used up by this call, match or no match, so it is not destroyed here.
    FcPattern* matched = match_font(nullptr, pattern);
    if (!matched)
        return nullptr;

    auto font = std::make_shared<Font>();
    font->points = request.points;
    font->pixels = request.points * dpi() / 72.0;
    font->family = string_of(matched, FC_FAMILY);
    font->full_name = string_of(matched, FC_FULLNAME);
    if (font->full_name.empty())
        font->full_name = font->family;
    font->weight = integer_of(matched, FC_WEIGHT);
    font->slant = integer_of(matched, FC_SLANT);
    font->scaled = scaled_font_for(matched, font->pixels);
    font->load_flags = glyph_load_flags(matched);
    // Everything read from the match, load flags included, has to be taken before this.
    FcPatternDestroy(matched);
    if (!font->scaled)
        return nullptr;

    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font->scaled, &extents);
    font->ascent = ceil_px(extents.ascent);
    font->descent = ceil_px(extents.descent);
    font->height = ceil_px(extents.height);
    font->max_advance = ceil_px(extents.max_x_advance);
    // Needs scaled and pixels already set.
    read_face_metrics(*font);
    TRACE(Paint, "font '%s' -> '%s' %.1fpx ascent %d descent %d", name.c_str(), font->full_name.c_str(), font->pixels,
        font->ascent, font->descent);
    return font;
}

// Fonts come and go with dropped names, so the cache stays small and is simply emptied when full.
static constexpr std::size_t s_cache_limit = 64;
// Keyed by the string as asked for, so two spellings of one font are two entries. Callers share
// ownership: a font they hold outlives its entry.
static std::map<std::string, std::shared_ptr<Font const>> s_cache;
static std::vector<std::string> s_kept;
// The entry found last: every paint asks for its window's font again (85 instructions a
// paint instead of 148 through the map, the paint benchmark).
static std::pair<std::string const, std::shared_ptr<Font const>> const* s_last = nullptr;

static void empty_cache()
{
    // It points into the map, so it must be dropped before the entries are.
    s_last = nullptr;
    s_cache.clear();
    // A kept name that fails to resolve now is simply absent until font_for is asked for it again.
    for (auto const& name : s_kept)
        if (auto font = resolve(name))
            s_cache.emplace(name, font);
}

std::shared_ptr<Font const> font_for(std::string const& name)
{
    static std::string const s_default(default_font_name);
    std::string const& key = name.empty() ? s_default : name;
    if (s_last && s_last->first == key)
        return s_last->second;
    if (auto it = s_cache.find(key); it != s_cache.end()) {
        // Map entries do not move when others are added, so the pointer holds until empty_cache
        // resets it.
        s_last = &*it;
        return it->second;
    }
    // Tested before the new font goes in: with 64 entries, a 65th name first drops all but the
    // kept ones.
    if (s_cache.size() >= s_cache_limit)
        empty_cache();
    auto font = resolve(key);
    // A failure is not remembered, so the next call for the name resolves it again.
    if (font)
        s_cache.emplace(key, font);
    return font;
}

bool has_family(std::string_view face)
{
    std::string const wanted = parse_font_name(face).family;
    // fontconfig answers an unknown family with a substitute, so having a font proves nothing;
    // only its family name, compared below without regard to ASCII case, does.
    auto font = font_for("9." + std::string(face));
    // Equal lengths are also what keeps the comparison below inside the found family, as it is
    // given no end for it.
    if (!font || font->family.size() != wanted.size())
        return false;
    return std::equal(wanted.begin(), wanted.end(), font->family.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

void clear_font_cache() { empty_cache(); }

void keep_font(std::string const& name)
{
    // Listed once, or each emptying of the cache would resolve it again for every repeat.
    if (std::find(s_kept.begin(), s_kept.end(), name) == s_kept.end())
        s_kept.push_back(name);
    font_for(name);
}

// The slow path of ascii_glyph. It writes into the table of a const font, whose members for this
// are mutable.
Font::CharGlyph const* load_ascii_glyph(Font const& font, unsigned char c)
{
    // Bytes from 128 up are parts of longer characters; the null sends callers to cairo with the
    // whole text.
    if (c >= font.ascii.size())
        return nullptr;
    Font::CharGlyph& entry = font.ascii[c];
    if (entry.known)
        return &entry;
    char const text[2] = { static_cast<char>(c), '\0' };
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // An entry can stand for exactly one glyph. On any other outcome known stays false, so the
    // next use asks cairo again.
    if (cairo_scaled_font_text_to_glyphs(font.scaled, 0, 0, text, 1, &glyphs, &count, nullptr, nullptr, nullptr)
            != CAIRO_STATUS_SUCCESS
        || count != 1) {
        cairo_glyph_free(glyphs);
        return nullptr;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font.scaled, glyphs, 1, &extents);
    entry.index = glyphs[0].index;
    entry.x_advance = extents.x_advance;
    entry.y_advance = extents.y_advance;
    entry.ink = extents.width > 0 && extents.height > 0;
    entry.ink_left = extents.x_bearing;
    entry.ink_right = extents.x_bearing + extents.width;
    entry.known = true;
    // Once infinite, the maximum below keeps it so. Otherwise ink starting at -2 raises the reach
    // to 2, and ink starting at 1 leaves it alone, as the value begins at 0.
    if (entry.x_advance < 0 || entry.y_advance != 0)
        font.ascii_reach_back = HUGE_VAL;
    else if (entry.ink)
        font.ascii_reach_back = std::max(font.ascii_reach_back, -entry.ink_left);
    cairo_glyph_free(glyphs);
    return &entry;
}

// A run of ASCII text from the table; false when a character has no entry.
static bool lay_out_ascii(Font const& font, std::string_view bytes, GlyphRun& run)
{
    double x = 0;
    double y = 0;
    run.glyphs.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        Font::CharGlyph const* glyph = ascii_glyph(font, static_cast<unsigned char>(bytes[i]));
        // The run is left half filled; glyph_run clears it before laying the text out through
        // cairo.
        if (!glyph)
            return false;
        // Placed before the pen moves: advances of 7, 7 and 3 put glyphs at 0, 7 and 14 and give a
        // run advance of 17.
        run.glyphs[i] = { glyph->index, x, y };
        x += glyph->x_advance;
        y += glyph->y_advance;
    }
    run.advance = ceil_px(x);
    return true;
}

static bool is_ascii(std::string_view bytes)
{
    for (char c : bytes) {
        // The cast matters: where char is signed, such bytes are negative and would pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

GlyphRun const& glyph_run(Font const& font, std::string_view bytes)
{
    // Slots not yet used hold empty text, no glyphs and advance 0, which is already the right
    // answer for an empty string.
    for (GlyphRun const& run : font.runs) {
        if (run.bytes == bytes)
            return run;
    }
    // The slots are replaced in turn, however recently one was used, and index 7 is followed by 0.
    // The overwritten slot is why an earlier reference may not be held across calls.
    GlyphRun& run = font.runs[font.next_run];
    font.next_run = (font.next_run + 1) % font.runs.size();
    run.bytes.assign(bytes);
    run.glyphs.clear();
    run.advance = 0;
    if (bytes.empty())
        return run;
    if (is_ascii(bytes) && lay_out_ascii(font, bytes, run))
        return run;
    run.glyphs.clear();
    run.advance = 0;
    // The slot keeps the application's own bytes as its key, while cairo is given valid UTF-8.
    std::string utf8 = base::utf8::normalized(bytes);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(
            font.scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr, nullptr, nullptr)
        != CAIRO_STATUS_SUCCESS) {
        run.bytes.clear(); // not kept: a later call tries again
        return run;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font.scaled, glyphs, count, &extents);
    run.glyphs.assign(glyphs, glyphs + count);
    run.advance = ceil_px(extents.x_advance);
    cairo_glyph_free(glyphs);
    return run;
}

// An ASCII line is summed from the table as lay_out_ascii sums it, and is not kept.
int text_advance(Font const& font, std::string_view bytes)
{
    double x = 0;
    for (char c : bytes) {
        Font::CharGlyph const* glyph = ascii_glyph(font, static_cast<unsigned char>(c));
        // One character without an entry discards the sum so far and has the whole text measured,
        // and kept, by glyph_run.
        if (!glyph)
            return glyph_run(font, bytes).advance;
        x += glyph->x_advance;
    }
    // Rounded once, after summing, as lay_out_ascii does, so measured and drawn widths agree.
    // Three advances of 6.5 would give 20, not 21.
    return ceil_px(x);
}

}
