// WC_BUTTON: push buttons, bitmap buttons, check boxes and radio buttons.
// Not implemented: BS_3STATE, BS_AUTO3STATE, BS_USERBUTTON, BS_ICON, BS_MINIICON, BS_HELP,
// BS_SYSCOMMAND, BN_DBLCLICKED, BN_PAINT, WPM_PRESPARAMS.
//
// BS_AUTOSIZE: a button created with no width or no height takes the size of its text.
// The button with the keyboard focus shows a dotted mark around its text. A check box or
// radio button shows only its mark and label (what lies around them shows through), and
// says so, so that a dialog can widen one whose label its window cuts.
#include "controls/common.h"
#include "controls/metrics.h"
#include "controls/register.h"
#include "pm/content.h"
#include "pm/sysvalue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace controls {
namespace {

    struct ButtonState {
        bool tracking { false }; // button 1 went down on us and we hold the capture
        bool pressed { false }; // drawn pushed in
        bool key_down { false }; // the space bar went down on us
        USHORT check { 0 };
        HBITMAP image { NULLHANDLE }; // the bitmap shown
        HBITMAP loaded { NULLHANDLE }; // the bitmap the "#N" text loaded; ours to delete
    };

    enum class Kind { Push, Check, Radio };

    ULONG style_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

    // Primary style -> behaviour. Auto kinds change their own check state on a click.
    struct Behaviour {
        Kind kind;
        bool automatic;
    };
    constexpr Behaviour behaviours[] = {
        /* BS_PUSHBUTTON      */ { Kind::Push, false },
        /* BS_CHECKBOX        */ { Kind::Check, false },
        /* BS_AUTOCHECKBOX    */ { Kind::Check, true },
        /* BS_RADIOBUTTON     */ { Kind::Radio, false },
        /* BS_AUTORADIOBUTTON */ { Kind::Radio, true },
    };

    Behaviour behaviour_of(ULONG style)
    {
        ULONG primary = style & BS_PRIMARYSTYLES;
        return primary < std::size(behaviours) ? behaviours[primary] : behaviours[0];
    }

    bool has_focus(HWND hwnd) { return WinQueryFocus(HWND_DESKTOP) == hwnd; }

    // The room a label takes: its width and the height of a line.
    SIZEL label_size(HPS hps, HWND hwnd)
    {
        return { text_width(hps, strip_mnemonic(window_text(hwnd))), text_height(hps) };
    }

    LONG text_colour(HWND hwnd)
    {
        return WinIsWindowEnabled(hwnd) ? colour_param(hwnd, PP_FOREGROUNDCOLORINDEX, colour_black) : colour_shadow;
    }

    void paint_push(HWND hwnd, HPS hps, ButtonState const& state, RECTL rect)
    {
        fill(hps, rect, colour_face);
        if (style_of(hwnd) & BS_DEFAULT) {
            frame_edges(hps, rect, colour_black, colour_black);
            rect = inset(rect, 1);
        }
        bevel(hps, rect, state.pressed ? Bevel::Sunken : Bevel::Raised);
        RECTL text = state.pressed ? pressed_in(inset(rect, 2)) : inset(rect, 2);
        auto label = window_text(hwnd);
        WinDrawText(
            hps, -1, label.c_str(), &text, text_colour(hwnd), colour_face, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
        if (has_focus(hwnd))
            focus_mark(hps, inset(rect, 3));
    }

    // The picture stands in the middle; what it leaves uncovered takes the button's colour.
    void paint_bitmap(HWND hwnd, HPS hps, ButtonState const& state, RECTL rect)
    {
        ULONG style = style_of(hwnd);
        fill(hps, rect, colour_param(hwnd, PP_FOREGROUNDCOLORINDEX, colour_face));
        LONG shift = 0;
        if (!(style & BS_NOBORDER)) {
            bevel(hps, rect, state.pressed ? Bevel::Sunken : Bevel::Raised);
            shift = state.pressed ? 1 : 0;
        }
        if (!state.image)
            return;
        BITMAPINFOHEADER info {};
        info.cbFix = sizeof info;
        if (!GpiQueryBitmapParameters(state.image, &info))
            return;
        POINTL at { rect.xLeft + (width(rect) - info.cx) / 2 + shift,
            rect.yBottom + (height(rect) - info.cy) / 2 - shift };
        WinDrawBitmap(hps, state.image, nullptr, &at, 0, 0, DBM_NORMAL);
    }

    // The mark box of check boxes and radio buttons: a square (13 pixels at 96 dpi), centred on
    // the left.
    RECTL mark_box(RECTL const& rect)
    {
        LONG const side = control_metrics().mark;
        LONG y = rect.yBottom + (height(rect) - side) / 2;
        return { rect.xLeft, y, rect.xLeft + side, y + side };
    }

    // The dotted mark around the label of a focused check box or radio button; it may reach past
    // the window where the label is longer than the window.
    RECTL label_mark(HPS hps, HWND hwnd, RECTL const& rect, RECTL const& box)
    {
        SIZEL size = label_size(hps, hwnd);
        LONG left = box.xRight + control_metrics().label_gap;
        LONG middle = rect.yBottom + height(rect) / 2;
        return { left - 2, middle - size.cy / 2 - 1, left + size.cx + 2, middle + (size.cy + 1) / 2 + 1 };
    }

    void paint_label_right_of(HWND hwnd, HPS hps, RECTL const& rect, RECTL const& box)
    {
        RECTL text { box.xRight + control_metrics().label_gap, rect.yBottom, rect.xRight, rect.yTop };
        auto label = window_text(hwnd);
        WinDrawText(hps, -1, label.c_str(), &text, text_colour(hwnd), colour_face, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
        if (!has_focus(hwnd))
            return;
        RECTL mark = label_mark(hps, hwnd, rect, box);
        focus_mark(hps,
            { mark.xLeft, std::max(mark.yBottom, rect.yBottom), std::min(mark.xRight, rect.xRight),
                std::min(mark.yTop, rect.yTop) });
    }

    void paint_check(HWND hwnd, HPS hps, ButtonState const& state, RECTL rect)
    {
        fill(hps, rect, colour_face);
        RECTL box = mark_box(rect);
        fill(hps, inset(box, 2), state.pressed ? colour_face : colour_white);
        bevel(hps, box, Bevel::Sunken);
        if (state.check) {
            // A tick, two pixels thick in the 13-pixel box: down to the right for three steps,
            // then up for five; at a larger scale each step grows with the box.
            double const scale = pm::display_scale();
            for (LONG step = 0; step < 8; ++step) {
                LONG dy = step < 3 ? -step : step - 5;
                RECTL r = scaled_rect({ 3 + step, 6 + dy - 1, 4 + step, 6 + dy + 1 }, scale);
                fill(hps, { box.xLeft + r.xLeft, box.yBottom + r.yBottom, box.xLeft + r.xRight, box.yBottom + r.yTop },
                    colour_black);
            }
        }
        paint_label_right_of(hwnd, hps, rect, box);
    }

    // A disc of the given diameter in box, drawn as one fill per row.
    void fill_disc(HPS hps, RECTL const& box, LONG diameter, LONG colour)
    {
        double const r = diameter / 2.0;
        double const cx = box.xLeft + width(box) / 2.0, cy = box.yBottom + height(box) / 2.0;
        for (LONG y = static_cast<LONG>(cy - r); y < static_cast<LONG>(cy + r + 1); ++y) {
            double dy = y + 0.5 - cy;
            if (dy * dy > r * r)
                continue;
            double half = std::sqrt(r * r - dy * dy);
            fill(hps,
                { static_cast<LONG>(std::lround(cx - half)), y, static_cast<LONG>(std::lround(cx + half)), y + 1 },
                colour);
        }
    }

    void paint_radio(HWND hwnd, HPS hps, ButtonState const& state, RECTL rect)
    {
        fill(hps, rect, colour_face);
        RECTL box = mark_box(rect);
        ControlMetrics const m = control_metrics();
        fill_disc(hps, box, m.mark, colour_shadow);
        fill_disc(hps, box, m.radio_inner, state.pressed ? colour_face : colour_white);
        if (state.check)
            fill_disc(hps, box, m.radio_dot, colour_black);
        paint_label_right_of(hwnd, hps, rect, box);
    }

    using Painter = void (*)(HWND, HPS, ButtonState const&, RECTL);
    // Primary style -> painter; BS_BITMAP overrides it for push buttons.
    constexpr Painter painters[] = {
        /* BS_PUSHBUTTON      */ paint_push,
        /* BS_CHECKBOX        */ paint_check,
        /* BS_AUTOCHECKBOX    */ paint_check,
        /* BS_RADIOBUTTON     */ paint_radio,
        /* BS_AUTORADIOBUTTON */ paint_radio,
    };
    static_assert(std::size(painters) == std::size(behaviours));

    Painter painter_of(ULONG style)
    {
        if (style & BS_BITMAP)
            return paint_bitmap;
        ULONG primary = style & BS_PRIMARYSTYLES;
        return primary < std::size(painters) ? painters[primary] : paint_push;
    }

    void paint(HWND hwnd, ButtonState const& state)
    {
        RECTL update {};
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        painter_of(style_of(hwnd))(hwnd, hps, state, rect);
        WinEndPaint(hps);
    }

    void set_pressed(HWND hwnd, ButtonState& state, bool pressed)
    {
        if (state.pressed == pressed)
            return;
        state.pressed = pressed;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }

    void set_check(HWND hwnd, ButtonState& state, USHORT check)
    {
        if (state.check == check)
            return;
        state.check = check;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }

    bool is_radio(HWND hwnd)
    {
        return WinQueryWindowPtr(hwnd, QWP_USER) && behaviour_of(style_of(hwnd)).kind == Kind::Radio;
    }

    // A group runs from a sibling with WS_GROUP to the next one, in the parent's child order.
    void uncheck_group_siblings(HWND hwnd)
    {
        HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        int group = 0, my_group = -1;
        std::vector<std::pair<HWND, int>> siblings;
        for (HWND child = WinQueryWindow(parent, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
            if (WinQueryWindowULong(child, QWL_STYLE) & WS_GROUP)
                ++group;
            if (child == hwnd)
                my_group = group;
            siblings.emplace_back(child, group);
        }
        for (auto [sibling, sibling_group] : siblings) {
            if (sibling != hwnd && sibling_group == my_group && is_radio(sibling))
                WinSendMsg(sibling, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        }
    }

    void click(HWND hwnd, ButtonState& state)
    {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        auto behaviour = behaviour_of(style_of(hwnd));
        switch (behaviour.kind) {
        case Kind::Push:
            notify_owner(hwnd, owner, Notice::Command, WinQueryWindowUShort(hwnd, QWS_ID), CMDSRC_PUSHBUTTON);
            return;
        case Kind::Check:
            if (behaviour.automatic)
                set_check(hwnd, state, state.check ? 0 : 1);
            break;
        case Kind::Radio:
            if (behaviour.automatic) {
                set_check(hwnd, state, 1);
                uncheck_group_siblings(hwnd);
            }
            break;
        }
        notify_owner(hwnd, owner, Notice::Control, BN_CLICKED, 0);
    }

    MRESULT button_down(HWND hwnd, ButtonState& state)
    {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        if (!(style_of(hwnd) & BS_NOPOINTERFOCUS))
            WinSetFocus(HWND_DESKTOP, hwnd);
        WinSetCapture(HWND_DESKTOP, hwnd);
        state.tracking = true;
        set_pressed(hwnd, state, true);
        return MRFROMLONG(TRUE);
    }

    bool pointer_inside(HWND hwnd, MPARAM mp1)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        POINTL pt = mouse_point(mp1);
        return contains(rect, pt.x, pt.y);
    }

    MRESULT button_up(HWND hwnd, ButtonState& state, MPARAM mp1)
    {
        if (!state.tracking)
            return MRFROMLONG(TRUE);
        state.tracking = false;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        bool inside = pointer_inside(hwnd, mp1);
        set_pressed(hwnd, state, false);
        if (inside)
            click(hwnd, state);
        return MRFROMLONG(TRUE);
    }

    // Space pushes the button in and clicks it when it comes up; other keys go to the owner.
    MRESULT key(HWND hwnd, ButtonState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT flags = SHORT1FROMMP(mp1);
        bool space = ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE)
            || ((flags & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
        if (!space)
            return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        if (!(flags & KC_KEYUP)) {
            state.key_down = true;
            set_pressed(hwnd, state, true);
        } else if (state.key_down) {
            state.key_down = false;
            set_pressed(hwnd, state, false);
            click(hwnd, state);
        }
        return MRFROMLONG(TRUE);
    }

    // Kind -> what the dialog manager may do with the button.
    constexpr ULONG dialog_codes[] = {
        /* Kind::Push  */ DLGC_BUTTON | DLGC_PUSHBUTTON,
        /* Kind::Check */ DLGC_BUTTON | DLGC_CHECKBOX,
        /* Kind::Radio */ DLGC_BUTTON | DLGC_RADIOBUTTON,
    };

    ULONG dialog_code(HWND hwnd)
    {
        ULONG style = style_of(hwnd);
        auto kind = behaviour_of(style).kind;
        ULONG code = dialog_codes[static_cast<int>(kind)];
        if (kind == Kind::Push && (style & BS_DEFAULT))
            code |= DLGC_DEFAULT;
        return code;
    }

    // Control data is a BTNCDATA; a short buffer gets (or gives) only its first bytes.
    BTNCDATA control_data(ButtonState const& state)
    {
        BTNCDATA data {};
        data.cb = sizeof(BTNCDATA);
        data.fsCheckState = state.check;
        data.fsHiliteState = state.pressed ? 1 : 0;
        data.hImage = state.image;
        return data;
    }

    MRESULT query_params(HWND hwnd, ButtonState& state, MPARAM mp1)
    {
        auto* params = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
        if (!params)
            return MRFROMLONG(FALSE);
        query_text_params(hwnd, *params);
        if (params->fsStatus & WPM_CBCTLDATA)
            params->cbCtlData = sizeof(BTNCDATA);
        if ((params->fsStatus & WPM_CTLDATA) && params->pCtlData) {
            BTNCDATA data = control_data(state);
            std::memcpy(params->pCtlData, &data, std::min<ULONG>(params->cbCtlData, sizeof data));
        }
        return MRFROMLONG(TRUE);
    }

    MRESULT set_params(HWND hwnd, ButtonState& state, MPARAM mp1)
    {
        auto* params = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
        if (!params)
            return MRFROMLONG(FALSE);
        set_text_params(hwnd, *params);
        if ((params->fsStatus & WPM_CTLDATA) && params->pCtlData) {
            BTNCDATA data = control_data(state);
            std::memcpy(&data, params->pCtlData, std::min<ULONG>(params->cbCtlData, sizeof data));
            state.check = data.fsCheckState;
            state.pressed = data.fsHiliteState != 0;
            state.image = data.hImage;
        }
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }

    // The room around the text of a button sized to it: across, up. A push button's text has
    // its bevel (2), the focus mark (1) and a pixel of space above and below it; a check box's
    // or radio button's has the mark and its gap to the left, and the focus mark's room.
    SIZEL autosize_margin(Kind kind)
    {
        if (kind == Kind::Push)
            return { 20, 8 };
        ControlMetrics const m = control_metrics();
        return { m.mark + m.label_gap + 4, 4 };
    }

    void autosize(HWND hwnd)
    {
        SWP swp {};
        WinQueryWindowPos(hwnd, &swp);
        if (swp.cx > 0 && swp.cy > 0)
            return;
        HPS hps = WinGetPS(hwnd);
        SIZEL text = label_size(hps, hwnd);
        WinReleasePS(hps);
        SIZEL margin = autosize_margin(behaviour_of(style_of(hwnd)).kind);
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, text.cx + margin.cx, text.cy + margin.cy, SWP_SIZE);
    }

    // A check box or radio button shows its mark and its label, with the focus mark's room: the
    // rest of its rectangle is the dialog's, and a label longer than the window asks for room.
    void update_content(HWND hwnd)
    {
        if (behaviour_of(style_of(hwnd)).kind == Kind::Push || (style_of(hwnd) & BS_BITMAP))
            return;
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        HPS hps = WinGetPS(hwnd);
        RECTL box = mark_box(rect);
        RECTL mark = label_mark(hps, hwnd, rect, box);
        FONTMETRICS fm {};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        RECTL content { box.xLeft, std::min(box.yBottom, mark.yBottom), std::max(box.xRight, mark.xRight + 1),
            std::max(box.yTop, mark.yTop) };
        pm::set_content(hwnd, &content, fm.lInternalLeading);
    }

    // The program's bitmap id at the display's scale, grown from the resource's pixels.
    HBITMAP load_at_scale(HPS hps, ULONG id)
    {
        HBITMAP natural = GpiLoadBitmap(hps, NULLHANDLE, id, 0, 0);
        double const scale = pm::display_scale();
        BITMAPINFOHEADER info {};
        info.cbFix = sizeof info;
        if (!natural || scale == 1 || !GpiQueryBitmapParameters(natural, &info))
            return natural;
        HBITMAP grown = GpiLoadBitmap(hps, NULLHANDLE, id, pm::scaled(info.cx, scale), pm::scaled(info.cy, scale));
        if (!grown)
            return natural;
        GpiDeleteBitmap(natural);
        return grown;
    }

    void create(HWND hwnd)
    {
        auto* state = new ButtonState;
        WinSetWindowPtr(hwnd, QWP_USER, state);
        if (style_of(hwnd) & BS_AUTOSIZE)
            autosize(hwnd);
        update_content(hwnd);
        if (!(style_of(hwnd) & BS_BITMAP))
            return;
        auto id = resource_number(window_text(hwnd));
        if (!id)
            return;
        HPS hps = WinGetPS(hwnd);
        state->loaded = load_at_scale(hps, *id);
        state->image = state->loaded;
        WinReleasePS(hps);
    }

    void destroy(HWND hwnd)
    {
        if (auto* state = state_of<ButtonState>(hwnd); state && state->loaded)
            GpiDeleteBitmap(state->loaded);
        free_state<ButtonState>(hwnd);
    }

}

MRESULT ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        create(hwnd);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<ButtonState>(hwnd);
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        destroy(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *state);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return button_down(hwnd, *state);
    case WM_MOUSEMOVE:
        if (state->tracking)
            set_pressed(hwnd, *state, pointer_inside(hwnd, mp1));
        break;
    case WM_BUTTON1UP:
        return button_up(hwnd, *state, mp1);
    case WM_CHAR:
        return key(hwnd, *state, mp1, mp2);
    case BM_CLICK:
        click(hwnd, *state);
        return nullptr;
    case BM_QUERYCHECK:
        return MRFROMSHORT(state->check);
    case BM_SETCHECK: {
        USHORT previous = state->check;
        set_check(hwnd, *state, SHORT1FROMMP(mp1));
        return MRFROMSHORT(previous);
    }
    case BM_QUERYHILITE:
        return MRFROMLONG(state->pressed ? TRUE : FALSE);
    case BM_SETHILITE: {
        BOOL previous = state->pressed ? TRUE : FALSE;
        set_pressed(hwnd, *state, SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(previous);
    }
    case BM_SETDEFAULT: {
        ULONG style = style_of(hwnd);
        WinSetWindowULong(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(dialog_code(hwnd));
    case WM_QUERYWINDOWPARAMS:
        return query_params(hwnd, *state, mp1);
    case WM_SETWINDOWPARAMS: {
        MRESULT result = set_params(hwnd, *state, mp1);
        update_content(hwnd);
        return result;
    }
    case WM_SIZE:
        update_content(hwnd);
        break;
    case WM_PRESPARAMCHANGED:
        update_content(hwnd);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_ENABLE:
    case WM_SETFOCUS:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
