// WC_STATIC: text, group boxes, icons and bitmaps. A text paints only its box and a picture
// only itself: around them the dialog, and any control below, shows.
// Not implemented: SS_FGNDRECT/SS_HALFTONERECT/SS_BKGNDRECT and the frame styles, SS_SYSICON,
// SS_AUTOSIZE, DT_WORDBREAK (lines break only at '\n').
//
// Style encoding: the low byte is the kind (SS_TEXT, SS_GROUPBOX, SS_ICON, SS_BITMAP); for
// SS_TEXT the DT_ alignment flags sit in the bits they have for WinDrawText (DT_CENTER,
// DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_MNEMONIC), e.g. SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC.
#include "base/resource.h"
#include "controls/common.h"
#include "controls/register.h"
#include "pm/content.h"
#include "pm/sysvalue.h"

#include <iterator>
#include <vector>

namespace controls {
namespace {

    inline constexpr ULONG static_kind_mask = 0x00FF;
    inline constexpr ULONG static_text_flags = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_MNEMONIC;

    struct StaticState {
        HBITMAP bitmap { NULLHANDLE }; // SS_BITMAP, or SS_ICON naming a bitmap; ours
        PICTURE const* picture { nullptr }; // SS_ICON naming a pointer or a platform icon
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

    struct TextLine {
        std::string text;
        RECTL band; // where it is drawn, with the flags below
        ULONG flags;
    };

    // Several lines are laid out as one block, placed by the vertical flags.
    std::vector<TextLine> layout_text(HWND hwnd, HPS hps, RECTL rect)
    {
        ULONG flags = WinQueryWindowULong(hwnd, QWL_STYLE) & static_text_flags;
        auto lines = lines_of(window_text(hwnd));
        if (lines.size() == 1)
            return { { lines[0], rect, flags } };
        LONG line_height = text_height(hps) + 2;
        LONG block = line_height * static_cast<LONG>(lines.size());
        LONG top = rect.yTop;
        if (flags & DT_VCENTER)
            top = rect.yTop - (height(rect) - block) / 2;
        else if (flags & DT_BOTTOM)
            top = rect.yBottom + block;
        ULONG horizontal = flags & (DT_CENTER | DT_RIGHT | DT_MNEMONIC);
        std::vector<TextLine> laid;
        for (auto& text : lines) {
            laid.push_back(
                { std::move(text), { rect.xLeft, top - line_height, rect.xRight, top }, horizontal | DT_VCENTER });
            top -= line_height;
        }
        return laid;
    }

    // Only the text's box is painted, in the background colour: around it the dialog shows.
    void paint_text(HWND hwnd, HPS hps, StaticState const&, RECTL rect)
    {
        fill(hps, rect, background(hwnd));
        for (auto& line : layout_text(hwnd, hps, rect))
            WinDrawText(hps, -1, line.text.c_str(), &line.band, foreground(hwnd), background(hwnd), line.flags);
    }

    // The box of every line, as drawn; it reaches past the window where the text is longer.
    RECTL text_content(HWND hwnd, HPS hps, RECTL rect)
    {
        RECTL all {};
        bool any = false;
        for (auto& line : layout_text(hwnd, hps, rect)) {
            if (strip_mnemonic(line.text).empty())
                continue;
            RECTL box = line.band;
            WinDrawText(hps, -1, line.text.c_str(), &box, 0, 0, line.flags | DT_QUERYEXTENT);
            all = any ? RECTL { std::min(all.xLeft, box.xLeft), std::min(all.yBottom, box.yBottom),
                std::max(all.xRight, box.xRight), std::max(all.yTop, box.yTop) }
                      : box;
            any = true;
        }
        return all;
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
        WinDrawText(
            hps, -1, title.c_str(), &text, foreground(hwnd), background(hwnd), DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    }

    SIZEL picture_size(StaticState const& state)
    {
        if (state.picture)
            return { state.picture->cx, state.picture->cy };
        BITMAPINFOHEADER info {};
        info.cbFix = sizeof info;
        if (!state.bitmap || !GpiQueryBitmapParameters(state.bitmap, &info))
            return { 0, 0 };
        return { static_cast<LONG>(info.cx), static_cast<LONG>(info.cy) };
    }

    // A picture stands at its own size, grown by the display's scale, in the middle of the
    // window; one larger than the window is shrunk to fit, keeping its proportions.
    RECTL picture_rect(StaticState const& state, RECTL const& rect)
    {
        SIZEL size = picture_size(state);
        double const scale = pm::display_scale();
        size = { pm::scaled(size.cx, scale), pm::scaled(size.cy, scale) };
        if (size.cx <= 0 || size.cy <= 0)
            return { 0, 0, 0, 0 };
        if (size.cx > width(rect) || size.cy > height(rect)) {
            bool by_width
                = static_cast<long long>(size.cx) * height(rect) >= static_cast<long long>(size.cy) * width(rect);
            size = by_width ? SIZEL { width(rect), std::max<LONG>(1, size.cy * width(rect) / size.cx) }
                            : SIZEL { std::max<LONG>(1, size.cx * height(rect) / size.cy), height(rect) };
        }
        LONG x = rect.xLeft + (width(rect) - size.cx) / 2, y = rect.yBottom + (height(rect) - size.cy) / 2;
        return { x, y, x + size.cx, y + size.cy };
    }

    void paint_picture(HWND hwnd, HPS hps, StaticState const& state, RECTL rect)
    {
        fill(hps, rect, background(hwnd));
        RECTL at = picture_rect(state, rect);
        SIZEL size = picture_size(state);
        bool natural = width(at) == size.cx && height(at) == size.cy;
        if (state.picture && natural)
            draw_picture(hps, *state.picture, at.xLeft, at.yBottom);
        else if (state.picture)
            draw_picture_scaled(hps, *state.picture, at);
        else if (state.bitmap && natural)
            WinDrawBitmap(hps, state.bitmap, nullptr, reinterpret_cast<POINTL const*>(&at), 0, 0, DBM_NORMAL);
        else if (state.bitmap)
            WinDrawBitmap(hps, state.bitmap, nullptr, reinterpret_cast<POINTL const*>(&at), 0, 0, DBM_STRETCH);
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

    // A text shows its box, a picture itself; a group box its frame, which hides nothing anyway.
    void update_content(HWND hwnd, StaticState const& state)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        ULONG kind = kind_of(hwnd);
        if (kind == SS_ICON || kind == SS_BITMAP) {
            RECTL content = picture_rect(state, rect);
            pm::set_content(hwnd, &content);
            return;
        }
        if (kind != 0 && kind != SS_TEXT)
            return;
        HPS hps = WinGetPS(hwnd);
        RECTL content = text_content(hwnd, hps, rect);
        FONTMETRICS fm {};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        pm::set_content(hwnd, &content, fm.lInternalLeading);
    }

}

MRESULT StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        auto* state = new StaticState;
        WinSetWindowPtr(hwnd, QWP_USER, state);
        load_picture(hwnd, *state);
        update_content(hwnd, *state);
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
        update_content(hwnd, *state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_SIZE:
        update_content(hwnd, *state);
        break;
    case WM_PRESPARAMCHANGED:
        update_content(hwnd, *state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
