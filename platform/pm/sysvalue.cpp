// System values and the display's scale.
#include "pm/sysvalue.h"

#include "gpi/space.h"
#include "pm/frame_metrics.h"
#include "pm/pm.h"
#include "pm/win.h"

#include <algorithm>
#include <cmath>

namespace pm {

// Turns the display's resolution into a scale and answers queries for system values with it.
// Lengths are rounded to the nearest pixel, strokes down to whole ones; sizes that follow the
// display are worked out anew on each query, so a changed resolution shows at once.
double scale_for_dpi(double dpi) { return std::max(dpi / 96.0, 1.0); }

double display_scale() { return scale_for_dpi(gpi::dpi()); }

LONG scaled(LONG pixels, double scale)
{
    // Zero and negative lengths pass through unscaled, so the minimum of one pixel cannot turn
    // nothing into something.
    if (pixels <= 0)
        return pixels;
    return std::max<LONG>(1, static_cast<LONG>(std::floor(pixels * scale + 0.5)));
}

LONG stroke_width(double scale) { return std::max<LONG>(1, static_cast<LONG>(std::floor(scale))); }

}

using namespace pm;

LONG WinQuerySysValue(HWND, LONG iSysValue)
{
    switch (iSysValue) {
    case SV_CXSCREEN:
        return driver() ? driver()->screen_size().cx : 0;
    case SV_CYSCREEN:
        return driver() ? driver()->screen_size().cy : 0;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
        return frame_metrics::border_for(FCF_DLGBORDER, display_scale());
    case SV_CYTITLEBAR:
        return frame_metrics::row_for(display_scale());
    case SV_CXICON:
    case SV_CYICON:
        // At 144 dpi the scale is 1.5 and an icon measures 48 pixels.
        return scaled(32, display_scale());
    case SV_DBLCLKTIME:
        return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK:
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART:
        return 4;
    default:
        return 0;
    }
}
