// WC_SLIDER: a horizontal slider with a scale of increments, tick marks and scale texts, an
// arm that is dragged or stepped, and two arrow buttons at its left end.
// Not implemented: SLS_VERTICAL, SLS_TOP/SLS_BOTTOM/SLS_LEFT/SLS_RIGHT placement, SLS_HOMERIGHT,
// SLS_BUTTONSRIGHT, SLS_PRIMARYSCALE2 (scale 2), SLS_OWNERDRAW, SLS_READONLY, SLS_RIBBONSTRIP,
// detents (SLM_ADDDETENT ...), SLM_SETSCALETEXT's query twin, the shaft and arm dimensions
// of SLM_SETSLIDERINFO, an auto-repeat while an arrow button is held, SLN_KILLFOCUS/SETFOCUS.
//
// Arm positions are pixels from home (the left end of the arm's travel). Only what the user
// does notifies the owner: SLN_SLIDERTRACK for each step of a drag, SLN_CHANGE once the arm
// has come to rest somewhere new; SLM_SETSLIDERINFO moves the arm silently. The slider shows
// only the band its parts take; above and below it what lies under the window shows.
#include "controls/common.h"
#include "controls/register.h"
#include "controls/slider_metrics.h"
#include "pm/content.h"
#include "pm/sysvalue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace controls {
namespace {

    enum class Grab { None, Arm, Decrement, Increment };

    struct SliderState {
        USHORT increments { 0 };
        USHORT spacing { 0 }; // 0: spread evenly
        std::vector<std::string> texts; // one per increment
        std::vector<LONG> ticks; // tick length per increment, 0 for none
        LONG position { 0 }; // the arm, in pixels from home
        LONG text_height { 12 };
        Grab grab { Grab::None };
        LONG grab_offset { 0 }; // pointer x minus the arm's left edge, while dragging
        LONG position_before { 0 }; // where a drag or a press started
        bool focused { false };
    };

    ULONG style_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

    // Tick lengths are given for the 96-dpi look and grow with the display's scale.
    LONG drawn_tick(LONG length) { return pm::scaled(length, pm::display_scale()); }

    LONG max_tick_of(SliderState const& state)
    {
        LONG longest = state.ticks.empty() ? 0 : *std::max_element(state.ticks.begin(), state.ticks.end());
        return drawn_tick(longest);
    }

    SliderLayout layout_for(HWND hwnd, SliderState const& state, LONG cx, LONG cy)
    {
        return slider_layout(
            cx, cy, state.text_height, max_tick_of(state), style_of(hwnd) & SLS_BUTTONSLEFT, control_metrics());
    }

    SliderLayout layout_of(HWND hwnd, SliderState const& state)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        return layout_for(hwnd, state, width(rect), height(rect));
    }

    // The slider shows the band of its buttons, shaft, arm (with its focus mark), ticks and texts,
    // across its width: above and below it the dialog shows.
    void update_content(HWND hwnd, SliderState const& state)
    {
        SliderLayout layout = layout_of(hwnd, state);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        LONG max_tick = max_tick_of(state);
        bool any_text = std::any_of(state.texts.begin(), state.texts.end(), [](auto const& t) { return !t.empty(); });
        LONG const room = control_metrics().slider_margin; // for the focus mark around the arm
        LONG top = layout.arm_bottom + layout.arm_height + room;
        if (any_text)
            top = layout.text_bottom + state.text_height;
        else if (max_tick > 0)
            top = std::max(top, layout.tick_bottom + max_tick);
        RECTL content { rect.xLeft, std::max(rect.yBottom, layout.arm_bottom - room), rect.xRight,
            std::min(rect.yTop, top) };
        LONG leading = 0;
        if (any_text) {
            HPS hps = WinGetPS(hwnd);
            FONTMETRICS fm {};
            GpiQueryFontMetrics(hps, sizeof fm, &fm);
            WinReleasePS(hps);
            leading = fm.lInternalLeading;
        }
        pm::set_content(hwnd, &content, leading);
    }

    // WM_CONTROL to the owner with (id, code) and the arm position in pixels.
    void notify(HWND hwnd, USHORT code, LONG position)
    {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        if (owner)
            WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code),
                MPFROMSHORT(static_cast<USHORT>(position)));
    }

    USHORT current_increment(HWND hwnd, SliderState const& state)
    {
        return slider_nearest_increment(layout_of(hwnd, state), state.increments, state.spacing, state.position);
    }

    // Moves the arm; true when it moved.
    bool place_arm(HWND hwnd, SliderState& state, LONG position)
    {
        position = std::clamp<LONG>(position, 0, layout_of(hwnd, state).range);
        if (position == state.position)
            return false;
        state.position = position;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }

    bool place_at_increment(HWND hwnd, SliderState& state, LONG increment)
    {
        if (state.increments == 0)
            return false;
        auto i = static_cast<USHORT>(std::clamp<LONG>(increment, 0, state.increments - 1));
        return place_arm(
            hwnd, state, slider_increment_position(layout_of(hwnd, state), state.increments, state.spacing, i));
    }

    // One increment toward home (-1) or away from it (+1), and SLN_CHANGE when the arm moved.
    void step(HWND hwnd, SliderState& state, LONG direction)
    {
        if (place_at_increment(hwnd, state, current_increment(hwnd, state) + direction))
            notify(hwnd, SLN_CHANGE, state.position);
    }

    void jump_to(HWND hwnd, SliderState& state, LONG increment)
    {
        if (place_at_increment(hwnd, state, increment))
            notify(hwnd, SLN_CHANGE, state.position);
    }

    // ---- Painting ---------------------------------------------------------------------------

    // A solid triangle pointing left or right, centred in box.
    void arrow(HPS hps, RECTL const& box, bool left, LONG colour)
    {
        LONG const half = control_metrics().arrow_half;
        LONG cx = box.xLeft + width(box) / 2, cy = box.yBottom + height(box) / 2;
        for (LONG column = 0; column <= half; ++column) {
            LONG x = left ? cx - half / 2 + column : cx + half / 2 - column;
            fill(hps, { x, cy - column, x + 1, cy + column + 1 }, colour);
        }
    }

    void paint_button(HPS hps, RECTL const& box, bool left, bool pressed)
    {
        if (width(box) <= 0)
            return;
        fill(hps, box, colour_face);
        bevel(hps, box, pressed ? Bevel::Sunken : Bevel::Raised);
        arrow(hps, pressed ? pressed_in(box) : box, left, colour_black);
    }

    void paint_scale(HWND hwnd, HPS hps, SliderState const& state, SliderLayout const& layout)
    {
        RECTL window {};
        WinQueryWindowRect(hwnd, &window);
        LONG const stroke = control_metrics().stroke;
        std::vector<LONG> lefts(state.increments), widths(state.increments);
        for (USHORT i = 0; i < state.increments; ++i) {
            LONG x = slider_centre_x(layout, slider_increment_position(layout, state.increments, state.spacing, i));
            if (LONG length = drawn_tick(state.ticks[i]); length > 0)
                fill(hps, { x - stroke / 2, layout.tick_bottom, x - stroke / 2 + stroke, layout.tick_bottom + length },
                    colour_black);
            // Centred over its tick, but kept inside the window.
            widths[i] = state.texts[i].empty() ? 0 : text_width(hps, state.texts[i]);
            lefts[i]
                = std::clamp<LONG>(x - widths[i] / 2, window.xLeft, std::max(window.xLeft, window.xRight - widths[i]));
        }
        auto shown = slider_texts_shown(lefts, widths, control_metrics().label_space);
        for (USHORT i = 0; i < state.increments; ++i) {
            if (!shown[i])
                continue;
            RECTL box { lefts[i], layout.text_bottom, lefts[i] + widths[i], layout.text_bottom + state.text_height };
            WinDrawText(hps, -1, state.texts[i].c_str(), &box, colour_black, colour_face, DT_LEFT | DT_BOTTOM);
        }
    }

    void paint_arm(HPS hps, SliderState const& state, SliderLayout const& layout)
    {
        RECTL arm = slider_arm_rect(layout, state.position);
        fill(hps, arm, colour_face);
        bevel(hps, arm, Bevel::Raised);
        // The grip: a groove down the middle, a shadow line and a light one, a fifth of the arm
        // short of either end.
        LONG const stroke = control_metrics().stroke;
        LONG const x = arm.xLeft + width(arm) / 2, inset_by = height(arm) / 5;
        fill(hps, { x - stroke, arm.yBottom + inset_by, x, arm.yTop - inset_by }, colour_shadow);
        fill(hps, { x, arm.yBottom + inset_by, x + stroke, arm.yTop - inset_by }, colour_white);
        if (!state.focused)
            return;
        // The focus mark: a dotted line just outside the arm.
        RECTL mark = inset(arm, -control_metrics().slider_margin);
        for (LONG px = mark.xLeft; px < mark.xRight; px += 2) {
            fill(hps, { px, mark.yBottom, px + 1, mark.yBottom + 1 }, colour_black);
            fill(hps, { px, mark.yTop - 1, px + 1, mark.yTop }, colour_black);
        }
        for (LONG py = mark.yBottom; py < mark.yTop; py += 2) {
            fill(hps, { mark.xLeft, py, mark.xLeft + 1, py + 1 }, colour_black);
            fill(hps, { mark.xRight - 1, py, mark.xRight, py + 1 }, colour_black);
        }
    }

    void paint(HWND hwnd, SliderState const& state)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        SliderLayout layout = layout_of(hwnd, state);
        fill(hps, rect, colour_face);
        paint_button(hps, layout.decrement, true, state.grab == Grab::Decrement);
        paint_button(hps, layout.increment, false, state.grab == Grab::Increment);
        RECTL groove = layout.shaft;
        fill(hps, inset(groove, 2), colour_shadow);
        bevel(hps, groove, Bevel::Sunken);
        paint_scale(hwnd, hps, state, layout);
        paint_arm(hps, state, layout);
        WinEndPaint(hps);
    }

    // ---- Mouse and keys ---------------------------------------------------------------------

    MRESULT button_down(HWND hwnd, SliderState& state, MPARAM mp1)
    {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        POINTL pt = mouse_point(mp1);
        SliderLayout layout = layout_of(hwnd, state);
        RECTL arm = slider_arm_rect(layout, state.position);
        state.position_before = state.position;
        if (contains(layout.decrement, pt.x, pt.y) || contains(layout.increment, pt.x, pt.y)) {
            bool toward_home = contains(layout.decrement, pt.x, pt.y);
            state.grab = toward_home ? Grab::Decrement : Grab::Increment;
            WinSetCapture(HWND_DESKTOP, hwnd);
            WinInvalidateRect(hwnd, nullptr, FALSE);
            step(hwnd, state, toward_home ? -1 : 1);
        } else if (contains(arm, pt.x, pt.y)) {
            state.grab = Grab::Arm;
            state.grab_offset = pt.x - arm.xLeft;
            WinSetCapture(HWND_DESKTOP, hwnd);
        } else if (pt.x >= layout.shaft.xLeft && pt.x < layout.shaft.xRight) {
            // A click on the shaft beside the arm moves it one increment toward the click.
            step(hwnd, state, pt.x < arm.xLeft ? -1 : 1);
        }
        return MRFROMLONG(TRUE);
    }

    void track(HWND hwnd, SliderState& state, MPARAM mp1)
    {
        if (state.grab != Grab::Arm)
            return;
        LONG x = mouse_point(mp1).x - state.grab_offset - layout_of(hwnd, state).shaft.xLeft;
        if (place_arm(hwnd, state, x))
            notify(hwnd, SLN_SLIDERTRACK, state.position);
    }

    // The end of a drag: the arm snaps to the nearest increment with SLS_SNAPTOINCREMENT, and
    // the owner learns of a new position once.
    MRESULT button_up(HWND hwnd, SliderState& state)
    {
        Grab grab = state.grab;
        if (grab == Grab::None)
            return MRFROMLONG(TRUE);
        state.grab = Grab::None;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        if (grab != Grab::Arm)
            return MRFROMLONG(TRUE);
        if (style_of(hwnd) & SLS_SNAPTOINCREMENT)
            place_at_increment(hwnd, state, current_increment(hwnd, state));
        if (state.position != state.position_before)
            notify(hwnd, SLN_CHANGE, state.position);
        return MRFROMLONG(TRUE);
    }

    // Left and Right step, Home and End go to the ends; other keys go to the owner.
    MRESULT key(HWND hwnd, SliderState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
        bool plain = !(flags & (KC_CTRL | KC_ALT));
        bool ours = plain && (vkey == VK_LEFT || vkey == VK_RIGHT || vkey == VK_HOME || vkey == VK_END);
        if (!ours)
            return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        if (flags & KC_KEYUP)
            return MRFROMLONG(TRUE);
        switch (vkey) {
        case VK_LEFT:
            step(hwnd, state, -1);
            break;
        case VK_RIGHT:
            step(hwnd, state, 1);
            break;
        case VK_HOME:
            jump_to(hwnd, state, 0);
            break;
        case VK_END:
            jump_to(hwnd, state, state.increments - 1);
            break;
        }
        return MRFROMLONG(TRUE);
    }

    // ---- Messages of the slider -------------------------------------------------------------

    // SLM_SETTICKSIZE: mp1 = MPFROM2SHORT(increment or SMA_SETALLTICKS, length).
    MRESULT set_tick_size(HWND hwnd, SliderState& state, MPARAM mp1)
    {
        USHORT which = SHORT1FROMMP(mp1);
        LONG length = SHORT2FROMMP(mp1);
        if (which == SMA_SETALLTICKS)
            std::fill(state.ticks.begin(), state.ticks.end(), length);
        else if (which < state.ticks.size())
            state.ticks[which] = length;
        else
            return MRFROMLONG(FALSE);
        update_content(hwnd, state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }

    MRESULT set_scale_text(HWND hwnd, SliderState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT which = SHORT1FROMMP(mp1);
        if (which >= state.texts.size())
            return MRFROMLONG(FALSE);
        auto const* text = static_cast<char const*>(PVOIDFROMMP(mp2));
        state.texts[which] = text ? text : "";
        update_content(hwnd, state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }

    // SLM_SETSLIDERINFO with SMA_SLIDERARMPOSITION: mp2 is an increment (SMA_INCREMENTVALUE) or
    // pixels from home (SMA_RANGEVALUE), as a signed 16-bit number; values beyond the scale stop
    // at its ends.
    MRESULT set_info(HWND hwnd, SliderState& state, MPARAM mp1, MPARAM mp2)
    {
        if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION)
            return MRFROMLONG(FALSE);
        auto value = static_cast<SHORT>(SHORT1FROMMP(mp2));
        if (SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE)
            place_at_increment(hwnd, state, value);
        else if (SHORT2FROMMP(mp1) == SMA_RANGEVALUE)
            place_arm(hwnd, state, value);
        else
            return MRFROMLONG(FALSE);
        return MRFROMLONG(TRUE);
    }

    // SLM_QUERYSLIDERINFO with SMA_SLIDERARMPOSITION: the increment the arm stands nearest, or
    // MPFROM2SHORT(pixels from home, the range in pixels).
    MRESULT query_info(HWND hwnd, SliderState const& state, MPARAM mp1)
    {
        if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION)
            return MRFROMLONG(0);
        if (SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE)
            return MRFROMSHORT(current_increment(hwnd, state));
        return MPFROM2SHORT(static_cast<USHORT>(state.position), static_cast<USHORT>(layout_of(hwnd, state).range));
    }

    // A new size keeps the arm on the increment it stood nearest (WM_SIZE: mp1 the old size).
    void resize(HWND hwnd, SliderState& state, MPARAM mp1)
    {
        SliderLayout old
            = layout_for(hwnd, state, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
        USHORT increment = slider_nearest_increment(old, state.increments, state.spacing, state.position);
        state.position = std::clamp<LONG>(state.position, 0, layout_of(hwnd, state).range);
        place_at_increment(hwnd, state, increment);
    }

    void measure_font(HWND hwnd, SliderState& state)
    {
        HPS hps = WinGetPS(hwnd);
        state.text_height = text_height(hps);
        WinReleasePS(hps);
    }

    // Control data is an SLDCDATA; without it the scale has no increments.
    void create(HWND hwnd, MPARAM mp1)
    {
        auto* state = new SliderState;
        if (auto const* data = static_cast<SLDCDATA const*>(PVOIDFROMMP(mp1)); data && data->cbSize >= 8) {
            state->increments = data->usScale1Increments;
            state->spacing = data->usScale1Spacing;
        }
        state->texts.resize(state->increments);
        state->ticks.resize(state->increments, 0);
        WinSetWindowPtr(hwnd, QWP_USER, state);
        measure_font(hwnd, *state);
        update_content(hwnd, *state);
    }

}

MRESULT SliderWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        create(hwnd, mp1);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<SliderState>(hwnd);
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        free_state<SliderState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *state);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return button_down(hwnd, *state, mp1);
    case WM_MOUSEMOVE:
        track(hwnd, *state, mp1);
        break;
    case WM_BUTTON1UP:
        return button_up(hwnd, *state);
    case WM_CHAR:
        return key(hwnd, *state, mp1, mp2);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_SCROLLBAR);
    case WM_SETFOCUS:
        state->focused = LONGFROMMP(mp2) != 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_PRESPARAMCHANGED:
        measure_font(hwnd, *state);
        update_content(hwnd, *state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_SIZE:
        resize(hwnd, *state, mp1);
        update_content(hwnd, *state);
        break;
    case SLM_SETSCALETEXT:
        return set_scale_text(hwnd, *state, mp1, mp2);
    case SLM_SETTICKSIZE:
        return set_tick_size(hwnd, *state, mp1);
    case SLM_SETSLIDERINFO:
        return set_info(hwnd, *state, mp1, mp2);
    case SLM_QUERYSLIDERINFO:
        return query_info(hwnd, *state, mp1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
