// The frame's geometry as pure numbers: its border, the row of the title bar with the
// system-menu and minimise buttons, and the client area. Layout, WinCalcFrameRect and
// painting all take their rectangles from here.
#pragma once

#include "pm/types.h"

namespace pm::frame_metrics {

inline constexpr LONG dialog_border = 3;
inline constexpr LONG thin_border = 1;
inline constexpr LONG row_height = 25;   // the title bar's row
inline constexpr LONG button_width = 25; // system menu and minimise buttons are square

// Which parts a frame has.
struct Parts {
    LONG border { 0 }; // pixels on each side
    bool title_bar { false };
    bool system_menu { false };
    bool minimize_button { false };
    bool has_row() const { return title_bar || system_menu || minimize_button; }
};

// The border a frame's creation flags give it.
LONG border_for(ULONG frame_flags);

struct Layout {
    RECTL system_menu {};
    RECTL title_bar {};
    RECTL minimize_button {};
    RECTL client {};
};

// Frame-relative rectangles for a frame of the given size; missing parts get empty rectangles.
Layout layout(SIZEL frame, Parts const& parts);

RECTL frame_from_client(RECTL const& client, Parts const& parts);
RECTL client_from_frame(RECTL const& frame, Parts const& parts);

}
