// Helpers shared by the built-in controls: window-word state, owner notices, text and
// resource names, and the bevels and lines of the classic 3D look.
#pragma once

#include "pm/ctls.h"
#include "pm/gpi.h"
#include "pm/mnemonic.h"
#include "pm/win.h"

#include <optional>
#include <string>
#include <string_view>

namespace controls {

// Every built-in class keeps one pointer in its window words, at QWP_USER.
inline constexpr ULONG window_words = sizeof(void*);

template <typename State> State* state_of(HWND hwnd) { return static_cast<State*>(WinQueryWindowPtr(hwnd, QWP_USER)); }

// Frees the window's state and clears the pointer; for WM_DESTROY.
template <typename State> void free_state(HWND hwnd)
{
    delete state_of<State>(hwnd);
    WinSetWindowPtr(hwnd, QWP_USER, nullptr);
}

// The colours of the look, as entries of the default colour table.
inline constexpr LONG colour_white = CLR_BACKGROUND; // entry 0 is (255, 255, 255)
inline constexpr LONG colour_black = CLR_NEUTRAL;
inline constexpr LONG colour_face = CLR_PALEGRAY;
inline constexpr LONG colour_shadow = CLR_DARKGRAY;
inline constexpr LONG colour_active = CLR_DARKBLUE;

// How a control tells its owner: WM_COMMAND is posted (push buttons, menus, as the platform
// does), WM_CONTROL is sent and carries the control's handle in mp2.
enum class Notice { Command, SysCommand, Control };
void notify_owner(HWND hwnd, HWND owner, Notice notice, USHORT code, USHORT source);

// "#20" names resource 20; anything else names none.
std::optional<ULONG> resource_number(std::string_view text);
std::string window_text(HWND hwnd);
using pm::mnemonic_of;
using pm::strip_mnemonic;

// The text parts of WM_QUERYWINDOWPARAMS (WPM_CCHTEXT, WPM_TEXT), answered from the window's
// text, and of WM_SETWINDOWPARAMS (WPM_TEXT), taken into it.
void query_text_params(HWND hwnd, WNDPARAMS& params);
void set_text_params(HWND hwnd, WNDPARAMS const& params);
// Both messages for a control whose only window parameters are its text; TRUE when answered.
MRESULT text_params(HWND hwnd, ULONG msg, MPARAM mp1);

// A colour index presentation parameter of the window itself, or fallback.
LONG colour_param(HWND hwnd, ULONG id, LONG fallback);
// Sets the window's font unless it has one of its own.
void default_font(HWND hwnd, char const* font);
// The font of a frame's title bar.
inline constexpr char title_bar_font[] = "9.WarpSans Bold";

LONG text_width(HPS hps, std::string_view text);
LONG text_height(HPS hps);

// Rectangles are PM's: xRight and yTop lie just outside.
inline LONG width(RECTL const& r) { return r.xRight - r.xLeft; }
inline LONG height(RECTL const& r) { return r.yTop - r.yBottom; }
inline RECTL inset(RECTL r, LONG by) { return { r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by }; }
// A pressed face: its drawing moves a pixel right and down.
inline RECTL pressed_in(RECTL r) { return { r.xLeft + 1, r.yBottom - 1, r.xRight + 1, r.yTop - 1 }; }
inline bool contains(RECTL const& r, LONG x, LONG y)
{
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}
// The pointer position of a mouse message, in window coordinates.
inline POINTL mouse_point(MPARAM mp1)
{
    return { static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)) };
}

void fill(HPS hps, RECTL const& r, LONG colour);
void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG colour);
// A one-pixel frame: top and left in one colour, bottom and right in another.
void frame_edges(HPS hps, RECTL const& r, LONG top_left, LONG bottom_right);
enum class Bevel { Raised, Sunken };
// The two-pixel edge of a button or a field.
void bevel(HPS hps, RECTL const& r, Bevel look);
// A groove: a dark line with a white line below and to the right.
void etched_frame(HPS hps, RECTL const& r);
void etched_hline(HPS hps, LONG x0, LONG x1, LONG y);
// The dotted rectangle that marks the control with the keyboard focus.
void focus_mark(HPS hps, RECTL const& r);

// Draws a picture with its lower-left corner at (x, y), each pixel in the nearest table colour;
// see-through letters leave the background.
void draw_picture(HPS hps, PICTURE const& picture, LONG x, LONG y);
// Draws a picture shrunk or stretched to fill the rectangle. Each pixel takes the letter that
// covers most of its share of the picture, and on a tie the letter at the share's centre,
// so that colours stay the picture's own and two-pixel strokes survive halving.
void draw_picture_scaled(HPS hps, PICTURE const& picture, RECTL const& into);
// One of the platform's own pictures (SYSICON_), or nullptr.
PICTURE const* system_icon(ULONG id);

// A built-in dialog's frame (message box, file dialog): its size for a client of the given
// size, the frame knowing its own borders, and where the client area of a frame that size begins.
SIZEL frame_size(HWND frame, SIZEL client);
POINTL client_offset(HWND frame, SIZEL size);

}
