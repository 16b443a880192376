// The frame's geometry as pure numbers: its border, the row of the title bar with the
// system-menu, minimise and close buttons, and the client area. Layout, WinCalcFrameRect and
// painting all take their rectangles from here.
#pragma once

#include "pm/types.h"

namespace pm::frame_metrics {

// The sizes of the 96-dpi look; at a larger display scale the dialog border and the row grow
// with it, and the thin border stays a line.
inline constexpr LONG dialog_border = 3;
inline constexpr LONG thin_border = 1;
inline constexpr LONG row_height = 25; // the title bar's row

// The buttons of the WC_MINMAX control, in the low bits of its style; the frame sets them
// from its creation flags. A control with neither bit shows the minimise button alone.
inline constexpr ULONG minmax_minimize = 0x0001;
inline constexpr ULONG minmax_close = 0x0002;
ULONG minmax_buttons(ULONG style);
ULONG minmax_buttons_for(ULONG frame_flags);

// Which parts a frame has.
struct Parts {
    LONG border { 0 }; // pixels on each side
    bool title_bar { false };
    bool system_menu { false };
    bool minimize_button { false };
    bool close_button { false }; // at the right of the minimise button, in the same control
    LONG row { row_height }; // the row's height, and the side of each of its buttons
    bool has_row() const { return title_bar || system_menu || minimize_button || close_button; }
};

// The border a frame's creation flags give it, and the row's height, at a display scale.
LONG border_for(ULONG frame_flags, double scale = 1);
LONG row_for(double scale);

struct Layout {
    RECTL system_menu {};
    RECTL title_bar {};
    RECTL minmax {}; // the WC_MINMAX control: the minimise button, the close button or both
    RECTL client {};
};

// Frame-relative rectangles for a frame of the given size; missing parts get empty rectangles.
Layout layout(SIZEL frame, Parts const& parts);

// Inside a WC_MINMAX control of the given size: where each of its buttons is.
struct MinMaxLayout {
    RECTL minimize {};
    RECTL close {};
};
MinMaxLayout minmax_layout(SIZEL control, ULONG buttons);

RECTL frame_from_client(RECTL const& client, Parts const& parts);
RECTL client_from_frame(RECTL const& frame, Parts const& parts);

}
