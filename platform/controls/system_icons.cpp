// The platform's own pictures: the message box's error sign.
#include "controls/common.h"
#include "controls/controls.h"

#include <iterator>

namespace controls {
namespace {

    // Keeps one built-in 32 x 32 picture as rows of letters and hands it out by id through
    // system_icon. A letter's position in error_letters is the position of its colour in
    // error_palette: '.' is transparent, 'd' 0x800000, 'w' 0xFFFFFF and 'r' 0xFF0000, so the two
    // arrays must change together.
    constexpr char error_letters[] = ".dwr";
    constexpr ULONG error_palette[] = { PICTURE_TRANSPARENT, 0x800000, 0xFFFFFF, 0xFF0000 };
    // sizeof also counts the closing NUL, hence the minus one: 5 - 1 = 4 letters for 4 colours.
    static_assert(sizeof error_letters - 1 == std::size(error_palette));

    // A red disc with a dark rim and a white cross; 32 x 32, top row first.
    constexpr PCSZ error_rows[] = {
        "................................",
        "...........dddddddddd...........",
        ".........dddrrrrrrrrddd.........",
        ".......dddrrrrrrrrrrrrddd.......",
        "......ddrrrrrrrrrrrrrrrrdd......",
        ".....ddrrrrrrrrrrrrrrrrrrdd.....",
        "....ddrrrrrrrrrrrrrrrrrrrrdd....",
        "...ddrrrrrrrrrrrrrrrrrrrrrrdd...",
        "...drrrrwwwrrrrrrrrrrwwwrrrrd...",
        "..ddrrrrwwwwrrrrrrrrwwwwrrrrdd..",
        "..drrrrrwwwwwrrrrrrwwwwwrrrrrd..",
        ".ddrrrrrrwwwwwrrrrwwwwwrrrrrrdd.",
        ".drrrrrrrrwwwwwrrwwwwwrrrrrrrrd.",
        ".drrrrrrrrrwwwwwwwwwwrrrrrrrrrd.",
        ".drrrrrrrrrrwwwwwwwwrrrrrrrrrrd.",
        ".drrrrrrrrrrrwwwwwwrrrrrrrrrrrd.",
        ".drrrrrrrrrrrwwwwwwrrrrrrrrrrrd.",
        ".drrrrrrrrrrwwwwwwwwrrrrrrrrrrd.",
        ".drrrrrrrrrwwwwwwwwwwrrrrrrrrrd.",
        ".drrrrrrrrwwwwwrrwwwwwrrrrrrrrd.",
        ".ddrrrrrrwwwwwrrrrwwwwwrrrrrrdd.",
        "..drrrrrwwwwwrrrrrrwwwwwrrrrrd..",
        "..ddrrrrwwwwrrrrrrrrwwwwrrrrdd..",
        "...drrrrwwwrrrrrrrrrrwwwrrrrd...",
        "...ddrrrrrrrrrrrrrrrrrrrrrrdd...",
        "....ddrrrrrrrrrrrrrrrrrrrrdd....",
        ".....ddrrrrrrrrrrrrrrrrrrdd.....",
        "......ddrrrrrrrrrrrrrrrrdd......",
        ".......dddrrrrrrrrrrrrddd.......",
        ".........dddrrrrrrrrddd.........",
        "...........dddddddddd...........",
        "................................",
    };
    // Only the number of rows is checked here; an edited row must itself keep 32 letters.
    static_assert(std::size(error_rows) == 32);

    constexpr PICTURE error_icon { 32, 32, error_letters, error_palette, error_rows };

}

// The result points at a constant that lives as long as the program, so callers keep it without
// freeing it. An id other than SYSICON_ERROR gives null, which a static control shows as bare
// background.
PICTURE const* system_icon(ULONG id) { return id == SYSICON_ERROR ? &error_icon : nullptr; }

}
