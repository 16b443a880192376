// WC_SPINBUTTON: a whole number between two limits, typed into its field or stepped with its
// arrows and the Up and Down keys.
// Not implemented: servant spin buttons (SPBS_SERVANT, SPBM_SETMASTER), lists of texts
// (SPBM_SETARRAY, SPBS_ALLCHARACTERS spins numbers too), SPBS_READONLY, SPBS_PADWITHZEROS,
// SPBS_NOBORDER, SPBN_ENDSPIN; every spin button is a master with its own arrows.
//
// The field is an entry field of our own, a child whose keys come here first: with
// SPBS_NUMERICONLY it takes digits only (and a minus sign when the lower limit is negative).
// The value stops at the limits. An arrow held down steps again after 400 ms and then every
// 100 ms; with SPBS_FASTSPIN each ten steps the step doubles, up to 16. A spin button too
// low for a line of its font grows to it when it is made.
//
//   SPBM_QUERYVALUE how   a valid text (a number within the limits)   any other text
//   SPBQ_UPDATEIFVALID    becomes the value                            stays; the value stays
//   SPBQ_ALWAYSUPDATE     becomes the value                            is replaced by the value
//   SPBQ_DONOTUPDATE      leaves the value                             stays; the value stays
// In each case the answer is the value it leaves, and TRUE when the text was valid.
#include "controls/common.h"
#include "controls/metrics.h"
#include "controls/register.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace controls {
namespace {

    constexpr USHORT field_id = 1;
    constexpr ULONG repeat_timer = 1;
    constexpr ULONG first_repeat_ms = 400;
    constexpr ULONG repeat_ms = 100;
    constexpr LONG edge = 2; // the sunken border

    // The column of arrows grows with the display's scale, as the field's text does.
    LONG arrow_width() { return control_metrics().spin_arrow; }

    struct SpinState {
        LONG lower { 0 };
        LONG upper { 0 };
        LONG value { 0 };
        HWND field { NULLHANDLE };
        int held { 0 }; // +1 the up arrow is held, -1 the down arrow, 0 none
        int steps { 0 }; // steps made since the arrow went down
    };

    ULONG style_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

    // ---- Geometry -----------------------------------------------------------------------------

    RECTL field_rect(RECTL const& window)
    {
        RECTL r = inset(window, edge);
        r.xRight = std::max(r.xLeft, r.xRight - arrow_width());
        return r;
    }

    RECTL arrow_rect(RECTL const& window, int direction)
    {
        RECTL r = inset(window, edge);
        r.xLeft = std::max(r.xLeft, r.xRight - arrow_width());
        LONG const middle = r.yBottom + height(r) / 2;
        if (direction > 0)
            r.yBottom = middle;
        else
            r.yTop = middle;
        return r;
    }

    // +1 over the up arrow, -1 over the down arrow, 0 elsewhere.
    int arrow_at(RECTL const& window, POINTL p)
    {
        if (contains(arrow_rect(window, 1), p.x, p.y))
            return 1;
        if (contains(arrow_rect(window, -1), p.x, p.y))
            return -1;
        return 0;
    }

    // How far one step of a held arrow goes.
    LONG step_size(int steps, bool fast)
    {
        if (!fast)
            return 1;
        return 1L << std::min(steps / 10, 4);
    }

    // ---- The number and its text ----------------------------------------------------------------

    std::optional<LONG> number_of(std::string const& text, LONG lower, LONG upper)
    {
        if (text.empty())
            return std::nullopt;
        char* end = nullptr;
        errno = 0;
        long long const n = std::strtoll(text.c_str(), &end, 10);
        if (errno || *end || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
            return std::nullopt;
        if (n < lower || n > upper)
            return std::nullopt;
        return static_cast<LONG>(n);
    }

    bool allowed(HWND spin, char32_t ch, SpinState const& s)
    {
        if (!(style_of(spin) & SPBS_NUMERICONLY))
            return true;
        return (ch >= U'0' && ch <= U'9') || (ch == U'-' && s.lower < 0);
    }

    void notify(HWND hwnd, USHORT code)
    {
        notify_owner(hwnd, WinQueryWindow(hwnd, QW_OWNER), Notice::Control, code, 0);
    }

    // The caret goes after the number, where typing goes on.
    void show_value(SpinState const& s)
    {
        std::string const text = std::to_string(s.value);
        WinSetWindowText(s.field, text.c_str());
        auto const end = static_cast<USHORT>(text.size());
        WinSendMsg(s.field, EM_SETSEL, MPFROM2SHORT(end, end), nullptr);
    }

    void set_value(HWND hwnd, SpinState& s, LONG value)
    {
        value = std::clamp(value, s.lower, s.upper);
        bool const changed = value != s.value || std::to_string(value) != window_text(s.field);
        s.value = value;
        if (!changed)
            return;
        show_value(s);
        notify(hwnd, SPBN_CHANGE);
    }

    // A typed text that is a valid number counts before a step.
    void step(HWND hwnd, SpinState& s, int direction, LONG by)
    {
        if (auto typed = number_of(window_text(s.field), s.lower, s.upper))
            s.value = *typed;
        notify(hwnd, direction > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
        set_value(hwnd, s, s.value + direction * by);
    }

    MRESULT query_value(HWND hwnd, SpinState& s, MPARAM mp1, MPARAM mp2)
    {
        USHORT const size = SHORT1FROMMP(mp2), how = SHORT2FROMMP(mp2);
        std::string const text = window_text(s.field);
        auto const typed = number_of(text, s.lower, s.upper);
        if (typed && how != SPBQ_DONOTUPDATE)
            s.value = *typed;
        else if (!typed && how == SPBQ_ALWAYSUPDATE)
            show_value(s);
        if (void* out = PVOIDFROMMP(mp1)) {
            if (size == 0) {
                LONG const value = s.value;
                std::memcpy(out, &value, sizeof value);
            } else {
                std::string const shown = window_text(s.field);
                std::size_t const n = std::min<std::size_t>(shown.size(), size - 1u);
                std::memcpy(out, shown.data(), n);
                static_cast<char*>(out)[n] = '\0';
            }
        }
        (void)hwnd;
        return MRFROMLONG(typed ? TRUE : FALSE);
    }

    MRESULT set_limits(HWND hwnd, SpinState& s, MPARAM mp1, MPARAM mp2)
    {
        LONG upper = LONGFROMMP(mp1), lower = LONGFROMMP(mp2);
        if (lower > upper)
            std::swap(lower, upper);
        s.lower = lower;
        s.upper = upper;
        set_value(hwnd, s, s.value);
        return MRFROMLONG(TRUE);
    }

    // ---- The field's keys ----------------------------------------------------------------------

    // Characters the spin button does not take never reach the field; the rest is the field's.
    MRESULT FieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        HWND spin = WinQueryWindow(hwnd, QW_PARENT);
        auto* s = state_of<SpinState>(spin);
        if (msg == WM_CHAR && s) {
            USHORT const flags = SHORT1FROMMP(mp1);
            char32_t const ch = (flags & KC_CHAR) ? static_cast<char32_t>(CHARFROMMP(mp1, mp2)) : 0;
            bool const typed = ch >= 0x20 && !(flags & (KC_CTRL | KC_ALT | KC_KEYUP));
            if (typed && !allowed(spin, ch, *s))
                return MRFROMLONG(TRUE);
        }
        if (msg == WM_QUERYDLGCODE)
            return MRFROMLONG(DLGC_ENTRYFIELD | DLGC_SPINBUTTON);
        return EntryFieldWndProc(hwnd, msg, mp1, mp2);
    }

    // A paste may bring in what typing could not: it is taken out again.
    void field_changed(HWND hwnd, SpinState const& s)
    {
        std::string const text = window_text(s.field);
        std::string kept;
        for (char c : text) {
            if (allowed(hwnd, static_cast<unsigned char>(c), s))
                kept += c;
        }
        if (kept != text)
            WinSetWindowText(s.field, kept.c_str());
        else
            notify(hwnd, SPBN_CHANGE);
    }

    MRESULT key(HWND hwnd, SpinState& s, MPARAM mp1, MPARAM mp2)
    {
        USHORT const flags = SHORT1FROMMP(mp1);
        USHORT const vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
        if (vkey != VK_UP && vkey != VK_DOWN)
            return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        if (!(flags & (KC_KEYUP | KC_CTRL | KC_ALT)))
            step(hwnd, s, vkey == VK_UP ? 1 : -1, 1);
        return MRFROMLONG(TRUE);
    }

    // ---- The arrows ------------------------------------------------------------------------------

    void redraw_arrows(HWND hwnd)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        RECTL both = arrow_rect(rect, 1);
        both.yBottom = arrow_rect(rect, -1).yBottom;
        WinInvalidateRect(hwnd, &both, FALSE);
    }

    MRESULT button_down(HWND hwnd, SpinState& s, MPARAM mp1)
    {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, s.field);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        int const direction = arrow_at(rect, mouse_point(mp1));
        if (!direction)
            return MRFROMLONG(TRUE);
        s.held = direction;
        s.steps = 0;
        WinSetCapture(HWND_DESKTOP, hwnd);
        redraw_arrows(hwnd);
        step(hwnd, s, direction, 1);
        WinStartTimer(NULLHANDLE, hwnd, repeat_timer, first_repeat_ms);
        return MRFROMLONG(TRUE);
    }

    void release(HWND hwnd, SpinState& s)
    {
        if (!s.held)
            return;
        s.held = 0;
        WinStopTimer(NULLHANDLE, hwnd, repeat_timer);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        redraw_arrows(hwnd);
    }

    void repeat(HWND hwnd, SpinState& s)
    {
        if (!s.held) {
            WinStopTimer(NULLHANDLE, hwnd, repeat_timer);
            return;
        }
        if (s.steps == 0)
            WinStartTimer(NULLHANDLE, hwnd, repeat_timer, repeat_ms);
        ++s.steps;
        step(hwnd, s, s.held, step_size(s.steps, style_of(hwnd) & SPBS_FASTSPIN));
    }

    // ---- Painting ----------------------------------------------------------------------------------

    // A triangle pointing up or down, centred in r, one fill per row.
    void triangle(HPS hps, RECTL const& r, int direction, LONG colour)
    {
        LONG const rows = std::max<LONG>(1, std::min(height(r) / 2, (width(r) - 4) / 2));
        LONG const cx = r.xLeft + width(r) / 2;
        LONG const bottom = r.yBottom + (height(r) - rows) / 2;
        for (LONG i = 0; i < rows; ++i) {
            LONG const half = direction > 0 ? rows - 1 - i : i; // row 0 is the lowest
            fill(hps, { cx - half - 1, bottom + i, cx + half, bottom + i + 1 }, colour);
        }
    }

    void paint(HWND hwnd, SpinState const& s)
    {
        RECTL update {};
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        fill(hps, rect, colour_face);
        bevel(hps, rect, Bevel::Sunken);
        LONG const mark = WinIsWindowEnabled(hwnd) ? colour_black : colour_shadow;
        for (int direction : { 1, -1 }) {
            RECTL const r = arrow_rect(rect, direction);
            bool const pressed = s.held == direction;
            frame_edges(hps, r, pressed ? colour_shadow : colour_white, pressed ? colour_white : colour_shadow);
            RECTL const inside = inset(r, 1);
            triangle(hps, pressed ? pressed_in(inside) : inside, direction, mark);
        }
        WinEndPaint(hps);
    }

    // ---- Life -------------------------------------------------------------------------------------

    void place_field(HWND hwnd, SpinState const& s)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        RECTL const r = field_rect(rect);
        WinSetWindowPos(s.field, NULLHANDLE, r.xLeft, r.yBottom, width(r), height(r), SWP_MOVE | SWP_SIZE);
    }

    // A spin button lower than a line of its font, the field's padding and the border grows to
    // that height about its middle when it is made, so that each arrow has room for its triangle.
    void grow_to_font(HWND hwnd)
    {
        HPS hps = WinGetPS(hwnd);
        LONG const wanted = text_height(hps) + 2 * (edge + 1);
        WinReleasePS(hps);
        SWP swp {};
        WinQueryWindowPos(hwnd, &swp);
        if (swp.cy >= wanted)
            return;
        WinSetWindowPos(hwnd, NULLHANDLE, swp.x, swp.y - (wanted - swp.cy) / 2, swp.cx, wanted, SWP_MOVE | SWP_SIZE);
    }

    MRESULT create(HWND hwnd)
    {
        auto* s = new SpinState;
        WinSetWindowPtr(hwnd, QWP_USER, s);
        grow_to_font(hwnd);
        ULONG const field_style = WS_VISIBLE | ES_AUTOSCROLL | (style_of(hwnd) & SPBS_JUSTRIGHT ? ES_RIGHT : ES_LEFT)
            | (style_of(hwnd) & WS_DISABLED);
        s->field = WinCreateWindow(
            hwnd, WC_ENTRYFIELD, "0", field_style, 0, 0, 0, 0, hwnd, HWND_TOP, field_id, nullptr, nullptr);
        if (!s->field)
            return MRFROMLONG(TRUE);
        WinSubclassWindow(s->field, FieldWndProc);
        place_field(hwnd, *s);
        return MRFROMLONG(FALSE);
    }

}

MRESULT SpinButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE)
        return create(hwnd);
    auto* s = state_of<SpinState>(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        WinStopTimer(NULLHANDLE, hwnd, repeat_timer);
        free_state<SpinState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *s);
        return nullptr;
    case WM_SIZE:
        place_field(hwnd, *s);
        break;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2))
            WinSetFocus(HWND_DESKTOP, s->field);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return button_down(hwnd, *s, mp1);
    case WM_BUTTON1UP:
        release(hwnd, *s);
        return MRFROMLONG(TRUE);
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) != repeat_timer)
            break;
        repeat(hwnd, *s);
        return nullptr;
    case WM_CHAR:
        return key(hwnd, *s, mp1, mp2);
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == field_id && SHORT2FROMMP(mp1) == EN_CHANGE)
            field_changed(hwnd, *s);
        return nullptr;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_SPINBUTTON);
    case WM_ENABLE:
        WinEnableWindow(s->field, SHORT1FROMMP(mp1));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case SPBM_SETLIMITS:
        return set_limits(hwnd, *s, mp1, mp2);
    case SPBM_QUERYLIMITS:
        if (auto* upper = static_cast<LONG*>(PVOIDFROMMP(mp1)))
            *upper = s->upper;
        if (auto* lower = static_cast<LONG*>(PVOIDFROMMP(mp2)))
            *lower = s->lower;
        return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE:
        set_value(hwnd, *s, LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    case SPBM_QUERYVALUE:
        return query_value(hwnd, *s, mp1, mp2);
    case SPBM_SPINUP:
        step(hwnd, *s, 1, std::max<LONG>(1, LONGFROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN:
        step(hwnd, *s, -1, std::max<LONG>(1, LONGFROMMP(mp1)));
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
