// WC_SYSMENU and WC_MINMAX: the frame's system-menu button, and its minimise and close
// buttons (one control, the buttons its style names). They speak to the frame, their
// parent, with WM_SYSCOMMAND: the close button's SC_CLOSE is the system menu's Close.
// Not implemented: closing on a double click of the system-menu button, a maximise button,
// SC_ commands other than the four of the menu.
#include "base/resource.h"
#include "controls/common.h"
#include "controls/controls.h"
#include "controls/menu.h"
#include "controls/metrics.h"
#include "controls/register.h"
#include "pm/frame_metrics.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace controls {
namespace {

    HWND frame_of(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT); }

    // ---- The system-menu button ----------------------------------------------------------

    constexpr MENUITEMDEF system_items[] = {
        /* style          attribute     id           text */
        // clang-format off
    { MIS_TEXT,      0,            SC_RESTORE,  "~Restore" },
    { MIS_TEXT,      0,            SC_MOVE,     "~Move" },
    { MIS_TEXT,      0,            SC_MINIMIZE, "Mi~nimize" },
    { MIS_SEPARATOR, MIA_DISABLED, MID_NONE,    nullptr },
    { MIS_TEXT,      0,            SC_CLOSE,    "~Close" },
};
    // clang-format on

    struct SysMenuState {
        HWND menu { NULLHANDLE };
    };

    // The frame's icon: the program's icon resource with the frame's id, as the window list has it.
    PICTURE const* frame_icon(HWND hwnd)
    {
        ULONG id = WinQueryWindowUShort(frame_of(hwnd), QWS_ID);
        return static_cast<PICTURE const*>(base::find_resource(RT_POINTER, id));
    }

    void paint_sysmenu(HWND hwnd)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        fill(hps, rect, colour_face);
        bevel(hps, rect, Bevel::Raised);
        if (PICTURE const* icon = frame_icon(hwnd)) {
            // The icon fills the square inside the bevel.
            RECTL inside = inset(rect, 2);
            LONG side = std::min(width(inside), height(inside));
            LONG x = inside.xLeft + (width(inside) - side) / 2, y = inside.yBottom + (height(inside) - side) / 2;
            draw_picture_scaled(hps, *icon, { x, y, x + side, y + side });
            WinEndPaint(hps);
            return;
        }
        // Without an icon: a bar across the middle, white with a shadow under it.
        LONG w = width(rect), h = height(rect);
        LONG x0 = rect.xLeft + w / 4, x1 = rect.xRight - w / 4 - 1;
        LONG y = rect.yBottom + h / 2;
        fill(hps, { x0, y, x1 + 1, y + 2 }, colour_white);
        frame_edges(hps, { x0 - 1, y - 1, x1 + 2, y + 3 }, colour_shadow, colour_black);
        WinEndPaint(hps);
    }

    // Restore and Minimize only where the frame has a button that minimises it: a dialog
    // without one has no way back from minimised when no window manager shows its icon.
    HWND make_system_menu(HWND frame)
    {
        HWND minmax = WinWindowFromID(frame, FID_MINMAX);
        bool const minimizes = minmax
            && (pm::frame_metrics::minmax_buttons(WinQueryWindowULong(minmax, QWL_STYLE))
                & pm::frame_metrics::minmax_minimize);
        std::vector<MENUITEMDEF> items;
        for (auto const& item : system_items)
            if (minimizes || (item.id != SC_RESTORE && item.id != SC_MINIMIZE))
                items.push_back(item);
        return create_menu(frame, MENUDEF { static_cast<ULONG>(items.size()), items.data() }, MS_SYSCOMMANDS);
    }

    void open_system_menu(HWND hwnd, SysMenuState& state)
    {
        if (!state.menu || !WinIsWindow(NULLHANDLE, state.menu))
            state.menu = make_system_menu(frame_of(hwnd));
        if (WinIsWindowVisible(state.menu)) {
            WinSendMsg(state.menu, MM_DISMISS, nullptr, nullptr);
            return;
        }
        popup_from_button(
            hwnd, frame_of(hwnd), state.menu, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
    }

    // ---- The minimise and close buttons --------------------------------------------------

    namespace metrics = pm::frame_metrics;

    enum class Part { None, Minimize, Close };

    struct MinMaxState {
        Part tracking { Part::None }; // the button the press went down on
        bool pressed { false }; // and the pointer is still on it
    };

    metrics::MinMaxLayout buttons_of(HWND hwnd)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        return metrics::minmax_layout({ width(rect), height(rect) }, WinQueryWindowULong(hwnd, QWL_STYLE));
    }

    RECTL rect_of(metrics::MinMaxLayout const& l, Part part) { return part == Part::Close ? l.close : l.minimize; }

    Part part_at(HWND hwnd, MPARAM mp1)
    {
        auto l = buttons_of(hwnd);
        POINTL pt = mouse_point(mp1);
        if (contains(l.close, pt.x, pt.y))
            return Part::Close;
        if (contains(l.minimize, pt.x, pt.y))
            return Part::Minimize;
        return Part::None;
    }

    // A short low bar, as a window shrunk to its bottom edge; two strokes thick.
    void draw_minimize(HPS hps, RECTL const& rect, LONG shift)
    {
        LONG w = width(rect), h = height(rect);
        LONG x0 = rect.xLeft + w / 3 + shift, x1 = rect.xRight - w / 3 + shift;
        LONG y = rect.yBottom + h / 4 + 1 - shift;
        fill(hps, { x0, y, x1, y + 2 * control_metrics().stroke }, colour_black);
    }

    // A cross of two strokes, each two strokes wide, in the middle third of the button.
    void draw_close(HPS hps, RECTL const& rect, LONG shift)
    {
        LONG const thick = 2 * control_metrics().stroke;
        LONG side = std::min(width(rect), height(rect)) / 3 + 1;
        LONG x0 = rect.xLeft + (width(rect) - side) / 2 + shift;
        LONG y0 = rect.yBottom + (height(rect) - side) / 2 - shift;
        for (LONG i = 0; i < side; ++i) {
            fill(hps, { x0 + i, y0 + i, x0 + i + thick, y0 + i + 1 }, colour_black);
            fill(hps, { x0 + side - thick - i, y0 + i, x0 + side - i, y0 + i + 1 }, colour_black);
        }
    }

    void paint_minmax(HWND hwnd, MinMaxState const& state)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        fill(hps, rect, colour_face);
        auto l = buttons_of(hwnd);
        for (Part part : { Part::Minimize, Part::Close }) {
            RECTL r = rect_of(l, part);
            if (width(r) <= 0 || height(r) <= 0)
                continue;
            bool down = state.pressed && state.tracking == part;
            bevel(hps, r, down ? Bevel::Sunken : Bevel::Raised);
            if (part == Part::Close)
                draw_close(hps, r, down ? 1 : 0);
            else
                draw_minimize(hps, r, down ? 1 : 0);
        }
        WinEndPaint(hps);
    }

    void set_pressed(HWND hwnd, MinMaxState& state, bool pressed)
    {
        if (state.pressed != pressed) {
            state.pressed = pressed;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
    }

}

MRESULT SysMenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        WinSetWindowPtr(hwnd, QWP_USER, new SysMenuState);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<SysMenuState>(hwnd);
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        if (state->menu)
            WinDestroyWindow(state->menu);
        free_state<SysMenuState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint_sysmenu(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
        open_system_menu(hwnd, *state);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT MinMaxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        WinSetWindowPtr(hwnd, QWP_USER, new MinMaxState);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<MinMaxState>(hwnd);
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        free_state<MinMaxState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint_minmax(hwnd, *state);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        state->tracking = part_at(hwnd, mp1);
        if (state->tracking != Part::None) {
            WinSetCapture(HWND_DESKTOP, hwnd);
            set_pressed(hwnd, *state, true);
        }
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (state->tracking != Part::None)
            set_pressed(hwnd, *state, part_at(hwnd, mp1) == state->tracking);
        break;
    case WM_BUTTON1UP: {
        Part part = std::exchange(state->tracking, Part::None);
        if (part == Part::None)
            return MRFROMLONG(TRUE);
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        set_pressed(hwnd, *state, false);
        if (part_at(hwnd, mp1) == part)
            notify_owner(hwnd, frame_of(hwnd), Notice::SysCommand, part == Part::Close ? SC_CLOSE : SC_MINIMIZE,
                CMDSRC_PUSHBUTTON);
        return MRFROMLONG(TRUE);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
