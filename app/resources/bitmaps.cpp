// Bitmaps 18, 20 and 21: the bar's background pattern and the mail button's two envelopes.
#include "resources/data.h"

namespace {

// Bitmap 18: light grey with faint speckles, kept low in contrast for the text drawn over it.
// The speckles are spread evenly and nothing lines up with the edges, so the tiles join
// without seams.
constexpr char pattern_letters[] = ".+*-=rby";
constexpr ULONG pattern_palette[] = {
    0xCCCCCC, // . the grey of the bar
    0xD6D6D6, // + lighter
    0xE0E0E0, // * lightest
    0xC2C2C2, // - darker
    0xB8B8B8, // = darkest
    0xD8C6C6, // r a hint of red
    0xC2C8DA, // b a hint of blue
    0xDAD6C0, // y a hint of yellow
};

constexpr PCSZ pattern_rows[] = {
    "......-.......-....-",
    ".=.=.+.........*.-.*",
    ".......-.b+...-.....",
    "-........-.......y..",
    ".......+.......+-...",
    "...=......-......+..",
    "....-....*+.......=.",
    ".++.*....*..++*....+",
    "......b............+",
    "b-........*.-.....y.",
    "........*.........r.",
    "...........r..-.....",
    ".......r............",
    "-....+...y..-..-....",
    "...+....-......+r=..",
    "...*-...........-b..",
    ".+..........b.......",
    "y.-.+=.=.*..........",
    "..........-.....+.+.",
    "....=.....-.-+...+..",
};

// Bitmaps 20 and 21 share their rows; only the body letter '.' changes colour.
constexpr char envelope_letters[] = "ows.";
constexpr ULONG no_mail_palette[] = {
    0x000080, // o dark blue: outline and flap
    0xFFFFFF, // w white: inner edge, top and left
    0x808080, // s grey: shadow, bottom and right
    0xCCCCCC, // . light grey body: no new mail
};
constexpr ULONG new_mail_palette[] = {
    0x000080, // o
    0xFFFFFF, // w
    0x808080, // s
    0x00FF00, // . bright green body: new mail
};

constexpr PCSZ envelope_rows[] = {
    "oooooooooooooo",
    "ooowwwwwwwwooo",
    "ow.o......o.so",
    "ow..o....o..so",
    "ow...o..o...so",
    "ow....oo....so",
    "ow..........so",
    "ow..........so",
    "osssssssssssso",
    "oooooooooooooo",
};

static_assert(resources::palette_fits(pattern_letters, pattern_palette));
static_assert(resources::rows_fit(pattern_rows, 20, 20, pattern_letters));
static_assert(resources::palette_fits(envelope_letters, no_mail_palette));
static_assert(resources::palette_fits(envelope_letters, new_mail_palette));
static_assert(resources::rows_fit(envelope_rows, 14, 10, envelope_letters));

}

constexpr PICTURE PatternBitmap { 20, 20, pattern_letters, pattern_palette, pattern_rows };
constexpr PICTURE NoMailBitmap { 14, 10, envelope_letters, no_mail_palette, envelope_rows };
constexpr PICTURE NewMailBitmap { 14, 10, envelope_letters, new_mail_palette, envelope_rows };
