// Dropped text read as a colour or a font. Pure text handling, apart from the backends so
// that it can be tried on its own.
#include "display/dropped_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace display {

namespace {

    // Returns a view into the caller's buffer, so it copies nothing and lives no longer than that
    // text. NUL counts as blank too, which drops a terminator sent along with the text; text of
    // blanks alone comes back empty.
    std::string_view trim(std::string_view text)
    {
        // isspace is undefined for negative values, hence the cast; the other character tests here
        // cast for the same reason.
        auto blank = [](char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // True for empty text as well, so a caller has to check the length itself.
    bool all_hex(std::string_view text)
    {
        return std::all_of(
            text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }

    // "#RGB", "#RRGGBB" or "#RRRRGGGGBBBB".
    std::optional<std::uint32_t> parse_colour(std::string_view text)
    {
        if (text.empty() || text.front() != '#')
            return std::nullopt;
        text.remove_prefix(1);
        std::size_t const digits = text.size() / 3;
        // The division rounds down, so the product check catches leftovers: five digits give 5 / 3
        // = 1, and 1 * 3 is not 5.
        if ((digits != 1 && digits != 2 && digits != 4) || text.size() != digits * 3 || !all_hex(text))
            return std::nullopt;
        std::uint32_t rgb = 0;
        for (int channel = 0; channel < 3; ++channel) {
            // strtoul needs a terminated string, which a view into the middle of the text is not.
            std::string const part(text.substr(channel * digits, digits));
            unsigned long value = std::strtoul(part.c_str(), nullptr, 16);
            // Every form is brought to eight bits a channel: one digit is doubled ("8" becomes
            // 0x88), four digits keep their high byte ("80FF" becomes 0x80).
            if (digits == 1)
                value *= 0x11;
            else if (digits == 4)
                value >>= 8;
            // Red goes in first and ends up highest: "#F80" runs through 0xFF and 0xFF88 to
            // 0xFF8800.
            rgb = (rgb << 8) | static_cast<std::uint32_t>(value);
        }
        return rgb;
    }

    // A point size such as "10" or "10.5", rounded to whole points as the name-size form has them.
    std::optional<int> parse_points(std::string_view text)
    {
        if (text.empty() || text.size() > 8)
            return std::nullopt;
        std::string const copy(text);
        char* end = nullptr;
        double const points = std::strtod(copy.c_str(), &end);
        // The whole text must be number, so "10pt" fails. The digit test refuses what strtod would
        // accept at the front: blanks, a sign, "inf" and "nan".
        if (end != copy.c_str() + copy.size() || !std::isdigit(static_cast<unsigned char>(copy[0])))
            return std::nullopt;
        // Halves round away from zero: "10.5" gives 11 and "0.5" gives 1, while "0.4" gives 0 and
        // is refused below.
        int const rounded = static_cast<int>(std::lround(points));
        if (rounded < 1 || rounded > 999)
            return std::nullopt;
        return rounded;
    }

    std::string name_size(int points, std::string_view face)
    {
        return std::to_string(points) + "." + std::string(face);
    }

    // A family name as a user would drop one: letters first, then letters, digits, blanks,
    // '-' and '_'; so that a dropped path, address or sentence is not taken for a font.
    bool plausible_family(std::string_view face)
    {
        if (face.empty() || !std::isalpha(static_cast<unsigned char>(face.front())))
            return false;
        return std::all_of(face.begin(), face.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_'; });
    }

    // fontconfig's "Family-10:style=Bold:size=10" (the first family of a list; '\' escapes).
    // Without a size the face alone is answered, for the window's own size to complete.
    std::optional<std::string> parse_fontconfig_name(std::string_view text)
    {
        // Without a colon, find answers npos and substr then takes the whole text as the family
        // part.
        std::size_t const colon = text.find(':');
        std::string_view families = text.substr(0, colon);
        std::string family;
        // An escaped character is copied without being looked at, so "\," puts a comma in the name
        // where a bare one would end it.
        for (std::size_t i = 0; i < families.size() && families[i] != ','; ++i) {
            if (families[i] == '\\' && i + 1 < families.size())
                ++i;
            family += families[i];
        }
        std::optional<int> points;
        // Only the last dash can start a size. If what follows is no size, the dash stays part of
        // the name, as in "Foo-Bar".
        std::size_t const dash = family.rfind('-');
        if (dash != std::string::npos && (points = parse_points(std::string_view(family).substr(dash + 1))))
            family.resize(dash);
        std::string style;
        std::string_view rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
        while (!rest.empty()) {
            std::size_t const next = rest.find(':');
            std::string_view const element = rest.substr(0, next);
            // A size element replaces one taken from the dash: "DejaVu Sans-10:size=12" gives 12.
            // Other key=value elements and plain words are passed over.
            if (element.starts_with("size="))
                points = parse_points(element.substr(5));
            else if (element.starts_with("style="))
                style = element.substr(6);
            else if (element.find('=') == std::string_view::npos && !plausible_family(element))
                return std::nullopt; // "file:///...", "http://...": not a pattern
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        }
        std::string_view const face = trim(family);
        if (!plausible_family(face))
            return std::nullopt;
        std::string full(face);
        // The style is searched for words, so "Bold Oblique" adds " Bold Italic"; Oblique and
        // Italic end up as the same suffix.
        if (style.find("Bold") != std::string::npos)
            full += " Bold";
        if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
            full += " Italic";
        return points ? name_size(*points, full) : full;
    }

}

// Tries the forms from the most distinctive to the loosest; the order matters, because a later
// rule would accept text that an earlier one is meant to settle.
std::optional<DroppedText> parse_dropped_text(std::string_view text)
{
    // Only the first line counts. Text that starts with a line break is therefore empty and gives
    // no result.
    text = trim(text.substr(0, text.find_first_of("\r\n")));
    if (text.empty())
        return std::nullopt;
    if (auto rgb = parse_colour(text))
        return DroppedText { DropEvent::Kind::Colour, *rgb, {} };

    // "10.DejaVu Sans": the form the program itself uses.
    std::size_t const dot = text.find('.');
    // There must be digits alone before the first full stop and something after it, so "file.txt"
    // and "10." are not taken for this form.
    if (dot > 0 && dot != std::string_view::npos && dot + 1 < text.size()
        && std::all_of(text.begin(), text.begin() + static_cast<long>(dot),
            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        if (auto points = parse_points(text.substr(0, dot)))
            return DroppedText { DropEvent::Kind::Font, 0, name_size(*points, trim(text.substr(dot + 1))) };
    }
    // A colon settles the matter: the return below keeps an address ending in a blank and a number
    // from being read as a face and size by the next rule.
    if (text.find(':') != std::string_view::npos) {
        if (auto font = parse_fontconfig_name(text))
            return DroppedText { DropEvent::Kind::Font, 0, *font };
        return std::nullopt;
    }
    // "DejaVu Sans Bold 10": the size last, after a blank.
    std::size_t const blank = text.find_last_of(' ');
    if (blank != std::string_view::npos) {
        std::string_view const face = trim(text.substr(0, blank));
        // In "DejaVu Sans" the last word is no size, so the text goes on to the rule below.
        if (auto points = parse_points(text.substr(blank + 1)); points && !face.empty())
            return DroppedText { DropEvent::Kind::Font, 0, name_size(*points, face) };
    }
    // What is left is a name with a dash and size, such as "DejaVu Sans-10", or a family alone.
    if (auto font = parse_fontconfig_name(text))
        return DroppedText { DropEvent::Kind::Font, 0, *font };
    return std::nullopt;
}

std::optional<std::uint32_t> parse_x_color(std::span<unsigned char const> bytes)
{
    std::uint16_t channels[3];
    // Three channels take six bytes; anything after them, such as alpha, is ignored.
    if (bytes.size() < sizeof channels)
        return std::nullopt;
    // Copied rather than cast, since the bytes need not be aligned for 16-bit reads.
    std::memcpy(channels, bytes.data(), sizeof channels);
    // Each channel keeps its high byte: 0xFFFF, 0x8000, 0x0000 gives 0xFF8000.
    return (static_cast<std::uint32_t>(channels[0] >> 8) << 16) | (static_cast<std::uint32_t>(channels[1] >> 8) << 8)
        | (channels[2] >> 8u);
}

}
