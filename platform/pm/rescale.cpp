// A change of the display's resolution while the program runs (an output's scale on
// Wayland): fonts are resolved anew, bitmaps from resources are made again at the new size,
// and every window is scaled in place, so that each keeps its place and its look.
#include "gpi/bitmaps.h"
#include "gpi/space.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <cmath>

namespace pm {

void rescale_to_display()
{
    if (!driver())
        return;
    double const now = driver()->dpi();
    double const was = gpi::dpi();
    if (now <= 0 || std::abs(now - was) < 0.01)
        return;
    gpi::set_dpi(now);
    double const ratio = now / was;
    gpi::rescale_resource_bitmaps(ratio);
    auto scaled = [ratio](LONG v) { return static_cast<LONG>(std::lround(v * ratio)); };
    // Children first: a frame that is sized afterwards lays out its frame controls anew.
    auto const windows = all_windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = window_from_handle(*it);
        if (w)
            WinSetWindowPos(
                *it, NULLHANDLE, scaled(w->x), scaled(w->y), scaled(w->cx), scaled(w->cy), SWP_MOVE | SWP_SIZE);
    }
    for (HWND hwnd : windows)
        WinInvalidateRect(hwnd, nullptr, TRUE);
}

}
