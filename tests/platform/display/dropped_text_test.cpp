// Text dropped on the bar, as every backend reads it: a colour, a font, or nothing.
#include "display/dropped_text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using display::DropEvent;
using display::parse_dropped_text;

constexpr std::uint32_t refused = 0xFFFFFFFF;

struct Case {
    char const* text;
    std::uint32_t rgb; // a colour; refused when the text is not one
    char const* font; // a font, or nullptr
};

// A font without a size comes back without one: the window's own size completes it.
constexpr Case cases[] = {
    /* text                                  rgb        font */
    // clang-format off
    { "#FF8000",                             0xFF8000, nullptr },
    { "#f80",                                0xFF8800, nullptr },
    { "#FFFF80800000",                       0xFF8000, nullptr },
    { "  #102030\r\n",                       0x102030, nullptr },
    { "#12345",                              refused,  nullptr },
    { "#GGHHII",                             refused,  nullptr },
    { "10.DejaVu Sans",                      refused,  "10.DejaVu Sans" },
    { "9.WarpSans Bold",                     refused,  "9.WarpSans Bold" },
    { "DejaVu Sans:size=12",                 refused,  "12.DejaVu Sans" },
    { "DejaVu Sans:style=Bold:size=10.6",    refused,  "11.DejaVu Sans Bold" },
    { "DejaVu Serif,Serif:style=Italic:size=8", refused, "8.DejaVu Serif Italic" },
    { "DejaVu Sans-14",                      refused,  "14.DejaVu Sans" },
    { "DejaVu Sans Bold 10",                 refused,  "10.DejaVu Sans Bold" },
    { "DejaVu Sans Mono",                    refused,  "DejaVu Sans Mono" },
    { "DejaVu Sans Mono:style=Bold",         refused,  "DejaVu Sans Mono Bold" },
    { "Noto_Sans-Mono",                      refused,  "Noto_Sans-Mono" },
    { "",                                    refused,  nullptr },
    { "   \n",                               refused,  nullptr },
    { "file:///home/user/notes.txt",         refused,  nullptr },
    { "https://example.org/",                refused,  nullptr },
    { "/usr/share/fonts",                    refused,  nullptr },
    { "12 apples, 3 pears",                  refused,  nullptr },
    { "DejaVu Sans:size=0",                  refused,  "DejaVu Sans" },
};
// clang-format on

TEST(DroppedText, ColoursFontsAndRefusals)
{
    for (auto const& c : cases) {
        auto read = parse_dropped_text(c.text);
        if (c.rgb != refused) {
            ASSERT_TRUE(read) << '"' << c.text << '"';
            EXPECT_EQ(read->kind, DropEvent::Kind::Colour) << '"' << c.text << '"';
            EXPECT_EQ(read->rgb, c.rgb) << '"' << c.text << '"';
        } else if (c.font) {
            ASSERT_TRUE(read) << '"' << c.text << '"';
            EXPECT_EQ(read->kind, DropEvent::Kind::Font) << '"' << c.text << '"';
            EXPECT_EQ(read->font, c.font) << '"' << c.text << '"';
        } else {
            EXPECT_FALSE(read) << '"' << c.text << "\" read as " << (read ? read->font : "");
        }
    }
}

// An application/x-color record is read in this machine's byte order, whatever its length
// past the three colour channels; a shorter one is no colour.
TEST(DroppedText, ColourRecords)
{
    struct Record {
        std::vector<std::uint16_t> channels;
        std::uint32_t rgb;
    };
    Record const records[] = {
        { { 0xFFFF, 0x8000, 0x0000, 0xFFFF }, 0xFF8000 },
        { { 0x1234, 0xABCD, 0x00FF }, 0x12AB00 },
        { { 0x2020, 0x3030, 0x8080, 0x0000, 0x5555 }, 0x203080 },
        { { 0xFFFF, 0xFFFF }, refused },
        { {}, refused },
    };
    for (auto const& r : records) {
        std::vector<unsigned char> bytes(r.channels.size() * 2);
        if (!bytes.empty())
            std::memcpy(bytes.data(), r.channels.data(), bytes.size());
        auto rgb = display::parse_x_color(bytes);
        if (r.rgb == refused)
            EXPECT_FALSE(rgb) << r.channels.size() << " channels";
        else
            EXPECT_EQ(rgb, std::optional<std::uint32_t>(r.rgb)) << r.channels.size() << " channels";
    }
    // One byte short of three channels.
    unsigned char const five[5] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_FALSE(display::parse_x_color(five));
}

}
