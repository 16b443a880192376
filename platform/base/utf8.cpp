// UTF-8 decoding and encoding.
#include "base/utf8.h"

#include <algorithm>

namespace base::utf8 {

namespace {

    // The length of the well-formed sequence at bytes[at], or 0. Overlong forms, surrogates
    // and values past U+10FFFF are not well formed: each of their bytes stands for itself.
    std::size_t sequence_length(std::string_view bytes, std::size_t at)
    {
        auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        auto const lead = byte(0);
        if (lead < 0x80)
            return 1;
        // C0 and C1 could only begin overlong forms of ASCII, leads from F5 up lie past U+10FFFF,
        // and 80 to BF are continuation bytes, so all of these give 0.
        std::size_t const length = lead >= 0xC2 && lead <= 0xDF ? 2
            : lead >= 0xE0 && lead <= 0xEF                      ? 3
            : lead >= 0xF0 && lead <= 0xF4                      ? 4
                                                                : 0;
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (length == 0 || at + length > bytes.size())
            return 0;
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return 0;
        }
        // The second byte's range rules out what the lead alone cannot.
        auto const second = byte(1);
        // After E0 a second byte below A0 would be overlong, as would one below 90 after F0. After
        // ED, A0 and up are the surrogates; after F4, 90 and up pass U+10FFFF.
        bool const in_range = lead == 0xE0 ? second >= 0xA0
            : lead == 0xED                 ? second < 0xA0
            : lead == 0xF0                 ? second >= 0x90
            : lead == 0xF4                 ? second < 0x90
                                           : true;
        return in_range ? length : 0;
    }

}

std::u32string decode(std::string_view bytes)
{
    std::u32string out;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t const length = sequence_length(bytes, at);
        auto const lead = static_cast<unsigned char>(bytes[at]);
        // ASCII and stray bytes both go in by value, so a lone E9 becomes U+00E9. Only one byte is
        // passed over, so a good sequence right behind a stray byte is still found.
        if (length <= 1) {
            out += static_cast<char32_t>(lead);
            ++at;
            continue;
        }
        // The mask keeps the lead's payload: 1F, 0F or 07 for lengths 2, 3 and 4. E2 82 AC starts
        // as 2, becomes 82 and then 20AC.
        char32_t code = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
        out += code;
        at += length;
    }
    return out;
}

void append(std::string& out, char32_t c)
{
    // Surrogates and values out of range become the replacement character, so what is appended is
    // always well formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits, then six and six.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode(std::u32string_view characters)
{
    std::string out;
    out.reserve(characters.size());
    for (char32_t c : characters)
        append(out, c);
    return out;
}

bool is_well_formed(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t const length = sequence_length(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string normalized(std::string_view bytes)
{
    // Only malformed text takes the way through decode and encode, where a lone E9 comes out as C3
    // A9.
    return is_well_formed(bytes) ? std::string(bytes) : encode(decode(bytes));
}

std::string from_latin1(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    // char may be signed; without the cast E9 would widen to FFFFFFE9 and append would turn it
    // into U+FFFD.
    for (char c : latin1)
        append(out, static_cast<unsigned char>(c));
    return out;
}

std::size_t cut_point(std::string_view bytes, std::size_t max_bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A stray byte has length 0 but counts as one, or the loop would stand still. For "a"
        // followed by E2 82 AC and a limit of 3, the cut is at 1, since 1 + 3 exceeds the limit.
        std::size_t const length = std::max<std::size_t>(sequence_length(bytes, at), 1);
        if (at + length > max_bytes)
            break;
        at += length;
    }
    return at;
}

}
