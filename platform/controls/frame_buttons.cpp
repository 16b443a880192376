// WC_SYSMENU and WC_MINMAX: the frame's system-menu button and its minimise button. Both
// speak to the frame, their parent, with WM_SYSCOMMAND.
// Not implemented: closing on a double click of the system-menu button, a maximise button,
// SC_ commands other than the four of the menu.
#include <algorithm>
#include <iterator>

#include "base/resource.h"

#include "controls/common.h"
#include "controls/controls.h"
#include "controls/menu.h"
#include "controls/register.h"

namespace controls {
namespace {

HWND frame_of(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT); }

// ---- The system-menu button ----------------------------------------------------------

constexpr MENUITEMDEF system_items[] = {
    /* style          attribute     id           text */
    { MIS_TEXT,      0,            SC_RESTORE,  "~Restore" },
    { MIS_TEXT,      0,            SC_MOVE,     "~Move" },
    { MIS_TEXT,      0,            SC_MINIMIZE, "Mi~nimize" },
    { MIS_SEPARATOR, MIA_DISABLED, MID_NONE,    nullptr },
    { MIS_TEXT,      0,            SC_CLOSE,    "~Close" },
};
constexpr MENUDEF system_menu { std::size(system_items), system_items };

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

void open_system_menu(HWND hwnd, SysMenuState& state)
{
    if (!state.menu || !WinIsWindow(NULLHANDLE, state.menu))
        state.menu = create_menu(frame_of(hwnd), system_menu, MS_SYSCOMMANDS);
    if (WinIsWindowVisible(state.menu)) {
        WinSendMsg(state.menu, MM_DISMISS, nullptr, nullptr);
        return;
    }
    popup_from_button(hwnd, frame_of(hwnd), state.menu, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

// ---- The minimise button -------------------------------------------------------------

struct MinMaxState {
    bool tracking { false };
    bool pressed { false };
};

void paint_minmax(HWND hwnd, MinMaxState const& state)
{
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rect {};
    WinQueryWindowRect(hwnd, &rect);
    fill(hps, rect, colour_face);
    bevel(hps, rect, state.pressed ? Bevel::Sunken : Bevel::Raised);
    // A short low bar, as a window shrunk to its bottom edge.
    LONG w = width(rect), h = height(rect);
    LONG shift = state.pressed ? 1 : 0;
    LONG x0 = rect.xLeft + w / 3 + shift, x1 = rect.xRight - w / 3 + shift;
    LONG y = rect.yBottom + h / 4 + 1 - shift;
    fill(hps, { x0, y, x1, y + 2 }, colour_black);
    WinEndPaint(hps);
}

void set_pressed(HWND hwnd, MinMaxState& state, bool pressed)
{
    if (state.pressed != pressed) {
        state.pressed = pressed;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
}

bool inside(HWND hwnd, MPARAM mp1)
{
    RECTL rect {};
    WinQueryWindowRect(hwnd, &rect);
    POINTL pt = mouse_point(mp1);
    return contains(rect, pt.x, pt.y);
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
        WinSetCapture(HWND_DESKTOP, hwnd);
        state->tracking = true;
        set_pressed(hwnd, *state, true);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (state->tracking)
            set_pressed(hwnd, *state, inside(hwnd, mp1));
        break;
    case WM_BUTTON1UP:
        if (!state->tracking)
            return MRFROMLONG(TRUE);
        state->tracking = false;
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        set_pressed(hwnd, *state, false);
        if (inside(hwnd, mp1))
            notify_owner(hwnd, frame_of(hwnd), Notice::SysCommand, SC_MINIMIZE, CMDSRC_PUSHBUTTON);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
