// The bitmaps the drawing tests load by id.
#include "pm/win.h"

namespace {

// A 20 x 20 tile: letter (x + 3y) mod 5, with the last two pixels of the bottom row marked
// "z", so a seam or a shifted tile shows.
constexpr char const* tile_rows[20] = {
    "abcdeabcdeabcdeabcde",
    "deabcdeabcdeabcdeabc",
    "bcdeabcdeabcdeabcdea",
    "eabcdeabcdeabcdeabcd",
    "cdeabcdeabcdeabcdeab",
    "abcdeabcdeabcdeabcde",
    "deabcdeabcdeabcdeabc",
    "bcdeabcdeabcdeabcdea",
    "eabcdeabcdeabcdeabcd",
    "cdeabcdeabcdeabcdeab",
    "abcdeabcdeabcdeabcde",
    "deabcdeabcdeabcdeabc",
    "bcdeabcdeabcdeabcdea",
    "eabcdeabcdeabcdeabcd",
    "cdeabcdeabcdeabcdeab",
    "abcdeabcdeabcdeabcde",
    "deabcdeabcdeabcdeabc",
    "bcdeabcdeabcdeabcdea",
    "eabcdeabcdeabcdeabcd",
    "cdeabcdeabcdeabcdezz",
};
constexpr ULONG tile_palette[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0x800080 };
constexpr PICTURE tile { 20, 20, "abcdez", tile_palette, tile_rows };

// 2 x 2: red, green over blue, see-through.
constexpr char const* quad_rows[2] = { "rg", "b." };
constexpr ULONG quad_palette[] = { 0xFF0000, 0x00FF00, 0x0000FF, PICTURE_TRANSPARENT };
constexpr PICTURE quad { 2, 2, "rgb.", quad_palette, quad_rows };

constexpr RESOURCE resources[] = {
    { RT_BITMAP, 1, &tile },
    { RT_BITMAP, 2, &quad },
};

}

RESOURCETABLE const ResourceTable { sizeof resources / sizeof resources[0], resources };
