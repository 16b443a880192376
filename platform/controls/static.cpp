// WC_STATIC: text, group boxes, icons and bitmaps.
// Not implemented: SS_FGNDRECT/SS_HALFTONERECT/SS_BKGNDRECT and the frame styles, SS_SYSICON,
// SS_AUTOSIZE, DT_WORDBREAK (lines break only at '\n').
//
// Style encoding: the low byte is the kind (SS_TEXT, SS_GROUPBOX, SS_ICON, SS_BITMAP); for
// SS_TEXT the DT_ alignment flags sit in the bits they have for WinDrawText (DT_CENTER,
// DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_MNEMONIC), e.g. SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC.
#include <iterator>
#include <vector>

#include "base/resource.h"
#include "controls/common.h"
#include "controls/register.h"

namespace controls {
namespace {

inline constexpr ULONG static_kind_mask = 0x00FF;
inline constexpr ULONG static_text_flags = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_MNEMONIC;

struct StaticState {
    HBITMAP bitmap { NULLHANDLE };        // SS_BITMAP, or SS_ICON naming a bitmap; ours
    PICTURE const* picture { nullptr };   // SS_ICON naming a pointer or a platform icon
};

LONG background(HWND hwnd) { return colour_param(hwnd, PP_BACKGROUNDCOLORINDEX, colour_face); }
LONG foreground(HWND hwnd) { return colour_param(hwnd, PP_FOREGROUNDCOLORINDEX, colour_black); }

std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Several lines are laid out as one block, placed by the vertical flags.
void paint_text(HWND hwnd, HPS hps, StaticState const&, RECTL rect)
{
    ULONG flags = WinQueryWindowULong(hwnd, QWL_STYLE) & static_text_flags;
    fill(hps, rect, background(hwnd));
    auto lines = lines_of(window_text(hwnd));
    if (lines.size() == 1) {
        WinDrawText(hps, -1, lines[0].c_str(), &rect, foreground(hwnd), background(hwnd), flags);
        return;
    }
    LONG line_height = text_height(hps) + 2;
    LONG block = line_height * static_cast<LONG>(lines.size());
    LONG top = rect.yTop;
    if (flags & DT_VCENTER)
        top = rect.yTop - (height(rect) - block) / 2;
    else if (flags & DT_BOTTOM)
        top = rect.yBottom + block;
    ULONG horizontal = flags & (DT_CENTER | DT_RIGHT | DT_MNEMONIC);
    for (auto const& text : lines) {
        RECTL band { rect.xLeft, top - line_height, rect.xRight, top };
        WinDrawText(hps, -1, text.c_str(), &band, foreground(hwnd), background(hwnd), horizontal | DT_VCENTER);
        top -= line_height;
    }
}

// An etched frame whose top runs through the middle of the title. Only the frame and the
// title are painted: what lies inside belongs to the parent and the controls in the box.
void paint_group(HWND hwnd, HPS hps, StaticState const&, RECTL rect)
{
    auto title = window_text(hwnd);
    LONG th = text_height(hps);
    RECTL frame = rect;
    frame.yTop = rect.yTop - th / 2;
    etched_frame(hps, frame);
    if (title.empty())
        return;
    LONG tw = text_width(hps, strip_mnemonic(title));
    RECTL label { rect.xLeft + 6, rect.yTop - th - 1, rect.xLeft + 6 + tw + 6, rect.yTop };
    fill(hps, label, background(hwnd));
    RECTL text = label;
    text.xLeft += 3;
    WinDrawText(hps, -1, title.c_str(), &text, foreground(hwnd), background(hwnd), DT_LEFT | DT_VCENTER | DT_MNEMONIC);
}

void paint_picture(HWND hwnd, HPS hps, StaticState const& state, RECTL rect)
{
    fill(hps, rect, background(hwnd));
    if (state.picture) {
        draw_picture(hps, *state.picture, rect.xLeft + (width(rect) - state.picture->cx) / 2,
                     rect.yBottom + (height(rect) - state.picture->cy) / 2);
        return;
    }
    BITMAPINFOHEADER info {};
    info.cbFix = sizeof info;
    if (!state.bitmap || !GpiQueryBitmapParameters(state.bitmap, &info))
        return;
    POINTL at { rect.xLeft + (width(rect) - info.cx) / 2, rect.yBottom + (height(rect) - info.cy) / 2 };
    WinDrawBitmap(hps, state.bitmap, nullptr, &at, 0, 0, DBM_NORMAL);
}

using Painter = void (*)(HWND, HPS, StaticState const&, RECTL);
// Kind -> painter; index 0 and unknown kinds draw as text.
constexpr Painter painters[] = {
    /* 0           */ paint_text,
    /* SS_TEXT     */ paint_text,
    /* SS_GROUPBOX */ paint_group,
    /* SS_ICON     */ paint_picture,
    /* SS_BITMAP   */ paint_picture,
};

ULONG kind_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE) & static_kind_mask; }

void paint(HWND hwnd, StaticState const& state)
{
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rect {};
    WinQueryWindowRect(hwnd, &rect);
    ULONG kind = kind_of(hwnd);
    painters[kind < std::size(painters) ? kind : 0](hwnd, hps, state, rect);
    WinEndPaint(hps);
}

// "#N": for SS_ICON the program's pointer N, else its bitmap N, else a platform icon;
// for SS_BITMAP the program's bitmap N.
void load_picture(HWND hwnd, StaticState& state)
{
    auto id = resource_number(window_text(hwnd));
    ULONG kind = kind_of(hwnd);
    if (!id || (kind != SS_ICON && kind != SS_BITMAP))
        return;
    if (kind == SS_ICON) {
        // Pointer resources have no loading call in the public API; read the table directly.
        if (auto const* picture = static_cast<PICTURE const*>(base::find_resource(RT_POINTER, *id))) {
            state.picture = picture;
            return;
        }
        if (!base::find_resource(RT_BITMAP, *id)) {
            state.picture = system_icon(*id);
            return;
        }
    }
    HPS hps = WinGetPS(hwnd);
    state.bitmap = GpiLoadBitmap(hps, NULLHANDLE, *id, 0, 0);
    WinReleasePS(hps);
}

void release_picture(StaticState& state)
{
    if (state.bitmap)
        GpiDeleteBitmap(state.bitmap);
    state = {};
}

}

MRESULT StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        auto* state = new StaticState;
        WinSetWindowPtr(hwnd, QWP_USER, state);
        load_picture(hwnd, *state);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<StaticState>(hwnd);
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        release_picture(*state);
        free_state<StaticState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *state);
        return nullptr;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);
    case WM_QUERYWINDOWPARAMS:
        return text_params(hwnd, msg, mp1);
    case WM_SETWINDOWPARAMS: {
        MRESULT result = text_params(hwnd, msg, mp1);
        release_picture(*state);
        load_picture(hwnd, *state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
