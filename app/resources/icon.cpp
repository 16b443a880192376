// Icon 1: a small digital clock, light grey casing with a black panel reading 00:01 and
// two buttons. The frame shows it in the window list and on the system-menu button.
#include "resources/data.h"

namespace {

constexpr char letters[] = "kwgdGRrBb";
constexpr ULONG palette[] = {
    0x000000, // k black: the panel
    0xFFFFFF, // w white: highlight of the casing and the buttons
    0xCCCCCC, // g light grey: the casing
    0x808080, // d dark grey: outline, shade, the groove above the panel
    0x00FF00, // G green: the digits
    0xFF0000, // R red button
    0x800000, // r its shade
    0x0000FF, // B blue button
    0x000080, // b its shade
};

// Seven-segment digits with strokes two pixels thick, so that they still show at half size.
constexpr PCSZ rows[] = {
    "dddddddddddddddddddddddddddddddddddddddd",
    "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwgddddddddddddddddddddddddddddddddddgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkGGGGkkkGGGGkkkkkGGGGkkkkkkkkkkkkgdd",
    "dwgkGGGGGGkGGGGGGkkkGGGGGGkkkGGkwRRRkgdd",
    "dwgkGGkkGGkGGkkGGkkkGGkkGGkkkGGkRRRrkgdd",
    "dwgkGGkkGGkGGkkGGkkkGGkkGGkkkGGkRRRrkgdd",
    "dwgkGGkkGGkGGkkGGkGkGGkkGGkkkGGkRrrrkgdd",
    "dwgkGGkkGGkGGkkGGkGkGGkkGGkkkGGkkkkkkgdd",
    "dwgkGGkkGGkGGkkGGkkkGGkkGGkkkGGkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkGGkkGGkGGkkGGkkkGGkkGGkkkGGkkkkkkgdd",
    "dwgkGGkkGGkGGkkGGkGkGGkkGGkkkGGkkkkkkgdd",
    "dwgkGGkkGGkGGkkGGkGkGGkkGGkkkGGkkkkkkgdd",
    "dwgkGGkkGGkGGkkGGkkkGGkkGGkkkGGkwBBBkgdd",
    "dwgkGGkkGGkGGkkGGkkkGGkkGGkkkGGkBBBbkgdd",
    "dwgkGGGGGGkGGGGGGkkkGGGGGGkkkGGkBBBbkgdd",
    "dwgkkGGGGkkkGGGGkkkkkGGGGkkkkkkkBbbbkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwgkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgdd",
    "dwggggggggggggggggggggggggggggggggggggdd",
    "dwdddddddddddddddddddddddddddddddddddddd",
    "dddddddddddddddddddddddddddddddddddddddd",
};

static_assert(resources::palette_fits(letters, palette));
static_assert(resources::rows_fit(rows, 40, 40, letters));

}

constexpr PICTURE OrvelIcon { 40, 40, letters, palette, rows };
