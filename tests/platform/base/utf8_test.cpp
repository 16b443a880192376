// The one UTF-8 decoder: well-formed sequences, and what is not one.
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    char const* name;
    std::string bytes;
    std::u32string characters; // what decode gives: a stray byte stands for itself
    bool well_formed;
};

// Every malformed case is taken byte by byte, as Latin-1.
DecodeCase const decode_cases[] = {
    { "ascii", "Mail: 3", U"Mail: 3", true },
    { "two bytes", "\xC3\xA4", U"\u00E4", true },
    { "three bytes", "\xE2\x82\xAC", U"\u20AC", true },
    { "four bytes", "\xF0\x9F\x93\xA7", U"\U0001F4E7", true },
    { "last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true },
    { "Latin-1 byte alone", "a\xE4z", U"a\u00E4z", false },
    { "overlong slash, two bytes", "\xC0\xAF", U"\u00C0\u00AF", false },
    { "overlong NUL, two bytes", "\xC1\x80", U"\u00C1\u0080", false },
    { "overlong, three bytes", "\xE0\x80\xAF", U"\u00E0\u0080\u00AF", false },
    { "overlong, four bytes", "\xF0\x8F\xBF\xBF", U"\u00F0\u008F\u00BF\u00BF", false },
    { "high surrogate", "\xED\xA0\x80", U"\u00ED\u00A0\u0080", false },
    { "low surrogate", "\xED\xBF\xBF", U"\u00ED\u00BF\u00BF", false },
    { "past U+10FFFF", "\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080", false },
    { "lead F5", "\xF5\x80\x80\x80", U"\u00F5\u0080\u0080\u0080", false },
    { "cut short", "\xE2\x82", U"\u00E2\u0082", false },
    { "continuation alone", "\x80", U"\u0080", false },
};

TEST(Utf8, DecodesSequencesAndTakesStrayBytesAsLatin1)
{
    for (auto const& c : decode_cases) {
        EXPECT_EQ(base::utf8::decode(c.bytes), c.characters) << c.name;
        EXPECT_EQ(base::utf8::is_well_formed(c.bytes), c.well_formed) << c.name;
        // Normalising gives UTF-8 that decodes to the same characters, unchanged when it was.
        std::string const normal = base::utf8::normalized(c.bytes);
        EXPECT_TRUE(base::utf8::is_well_formed(normal)) << c.name;
        EXPECT_EQ(base::utf8::decode(normal), c.characters) << c.name;
        if (c.well_formed) {
            EXPECT_EQ(normal, c.bytes) << c.name;
        }
    }
}

TEST(Utf8, EncodesSurrogatesAndOutOfRangeAsReplacement)
{
    EXPECT_EQ(base::utf8::encode(U"\u00E4\U0001F4E7"), "\xC3\xA4\xF0\x9F\x93\xA7");
    std::string out;
    base::utf8::append(out, 0xD800);
    base::utf8::append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(base::utf8::from_latin1("a\xE4"), "a\xC3\xA4");
}

TEST(Utf8, CutsOnCharacterBoundaries)
{
    struct {
        char const* name;
        std::string bytes;
        std::size_t max;
        std::size_t cut;
    } const cases[] = {
        { "fits", "abc", 8, 3 },
        { "inside a sequence", "a\xE2\x82\xAC", 3, 1 },
        { "after a sequence", "a\xE2\x82\xAC", 4, 4 },
        { "stray bytes count one each", "a\xE4\xE4", 2, 2 },
        { "surrogate bytes count one each", "\xED\xA0\x80", 2, 2 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(base::utf8::cut_point(c.bytes, c.max), c.cut) << c.name;
}

}
