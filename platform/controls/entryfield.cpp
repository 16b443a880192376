// WC_ENTRYFIELD: one line of editable UTF-8 text.
// Not implemented: ES_READONLY, ES_COMMAND, ES_AUTOTAB, ES_AUTOSIZE, ES_ANY/SBCS/DBCS/MIXED,
// overtype mode (it always inserts), EM_SETFIRSTCHAR, EM_QUERYFIRSTCHAR, EM_SETREADONLY,
// ENTRYFDATA control data, moves by words, EN_SCROLL, EN_MEMERROR, text dragged out or in.
//
//   key                          what it does
//   Left, Right, Home, End       move the caret; with Shift they extend the selection
//   Backspace, Delete            remove the selection, else the character before (after) the caret
//   Ctrl+A                       selects everything
//   Ctrl+X, Shift+Delete         cut; Ctrl+C, Ctrl+Insert copy; Ctrl+V, Shift+Insert paste
//   a character                  replaces the selection, as far as the text limit allows
//   anything else (Tab, Esc,     goes on to WinDefWindowProc, which hands it to the owner
//     Enter, Up, Down, Ctrl+PgUp/PgDn, key releases)
//
// ES_UNREADABLE shows one asterisk a character and never puts its text on the clipboard.
// ES_MARGIN draws a sunken border around the text rectangle it was given: the window grows
// by the border when it is made. Every change of the text sends EN_CHANGE to the owner.
#include "base/utf8.h"
#include "controls/common.h"
#include "controls/register.h"
#include "kernel/dos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace controls {
namespace {

    constexpr LONG margin = 3; // ES_MARGIN: a two-pixel sunken edge and one pixel of field
    constexpr LONG padding = 1; // between the field's edge and its text

    struct EntryState {
        std::u32string text;
        std::size_t caret { 0 };
        std::size_t anchor { 0 }; // the selection runs between the anchor and the caret
        std::size_t first { 0 }; // the first character in view
        std::size_t limit { ENTRYFIELD_DEFAULT_LIMIT };
        bool focused { false };
        bool dragging { false };
        bool changed { false }; // for EM_QUERYCHANGED
        bool storing { false }; // our own WinSetWindowText is under way
        LONG caret_height { 0 }; // of the caret made at the last paint; 0 when none
        // The x of each character boundary of the shown text, measured at the last paint.
        std::u32string measured;
        std::string measured_font;
        std::vector<LONG> edges;
    };

    ULONG style_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
    // The window thread's anchor block; the clipboard calls take it without looking at it.
    HAB anchor_block() { return NULLHANDLE; }

    std::string window_font(HWND hwnd)
    {
        ULONG found = 0;
        char buffer[80] = {};
        WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof buffer - 1, buffer, 0);
        return buffer;
    }

    // ---- Geometry: pure functions of the window, the edges and the state --------------------

    RECTL text_area(RECTL const& window, ULONG style)
    {
        return inset(window, (style & ES_MARGIN ? margin : 0) + padding);
    }

    // The first character in view such that the caret shows: ES_AUTOSCROLL follows the caret one
    // character at a time; without it the view jumps by a third of its width.
    std::size_t first_in_view(
        std::vector<LONG> const& edges, std::size_t first, std::size_t caret, LONG room, bool autoscroll)
    {
        std::size_t const n = edges.size() - 1;
        first = std::min(first, n);
        LONG const jump = autoscroll ? 0 : room / 3;
        if (caret < first) {
            while (first > 0 && (first > caret || edges[caret] - edges[first] < jump))
                --first;
        }
        while (first < caret && edges[caret] - edges[first] > room) {
            LONG const target = edges[caret] - room + jump;
            while (first < caret && edges[first] < target)
                ++first;
        }
        // Room left at the end is filled with the characters before the view.
        while (first > 0 && edges[n] - edges[first - 1] <= room)
            --first;
        return first;
    }

    // Where the shown text starts, left of the area's edge by what has scrolled out of view.
    LONG text_origin(std::vector<LONG> const& edges, std::size_t first, RECTL const& area, ULONG style)
    {
        LONG const room = width(area), used = edges.back() - edges[first];
        if (first == 0 && used < room) {
            if (style & ES_RIGHT)
                return area.xLeft + room - used;
            if (style & ES_CENTER)
                return area.xLeft + (room - used) / 2;
        }
        return area.xLeft - edges[first];
    }

    // The character boundary nearest to x (window coordinates).
    std::size_t boundary_at(std::vector<LONG> const& edges, LONG origin, LONG x)
    {
        std::size_t best = 0;
        for (std::size_t i = 1; i < edges.size(); ++i) {
            if (std::abs(origin + edges[i] - x) < std::abs(origin + edges[best] - x))
                best = i;
        }
        return best;
    }

    std::u32string shown_text(HWND hwnd, EntryState const& s)
    {
        return style_of(hwnd) & ES_UNREADABLE ? std::u32string(s.text.size(), U'*') : s.text;
    }

    std::size_t selection_start(EntryState const& s) { return std::min(s.anchor, s.caret); }
    std::size_t selection_end(EntryState const& s) { return std::max(s.anchor, s.caret); }

    // ---- Painting ----------------------------------------------------------------------------

    void measure(HPS hps, HWND hwnd, EntryState& s)
    {
        std::u32string shown = shown_text(hwnd, s);
        std::string font = window_font(hwnd);
        if (shown == s.measured && font == s.measured_font && s.edges.size() == shown.size() + 1)
            return;
        s.edges.assign(1, 0);
        std::string prefix;
        for (char32_t c : shown) {
            base::utf8::append(prefix, c);
            s.edges.push_back(text_width(hps, prefix));
        }
        s.measured = std::move(shown);
        s.measured_font = std::move(font);
    }

    void draw_run(HPS hps, std::u32string_view run, RECTL const& area, LONG x, LONG fore, LONG back)
    {
        if (run.empty())
            return;
        std::string utf8 = base::utf8::encode(run);
        // Runs start in view; the area's right edge cuts the last one.
        RECTL r { x, area.yBottom, area.xRight, area.yTop };
        WinDrawText(hps, static_cast<LONG>(utf8.size()), utf8.c_str(), &r, fore, back, DT_LEFT | DT_VCENTER);
    }

    void place_caret(HWND hwnd, EntryState& s, HPS hps, RECTL const& area, LONG x)
    {
        LONG const h = std::min(text_height(hps), height(area));
        LONG const y = area.yBottom + (height(area) - h) / 2;
        x = std::clamp(x, area.xLeft, area.xRight - 1);
        if (h != s.caret_height) {
            RECTL clip = area;
            WinCreateCursor(hwnd, x, y, 0, h, CURSOR_FLASH, &clip);
            WinShowCursor(hwnd, TRUE);
            s.caret_height = h;
        } else {
            WinCreateCursor(hwnd, x, y, 0, 0, CURSOR_SETPOS, nullptr);
        }
    }

    void paint(HWND hwnd, EntryState& s)
    {
        RECTL update {};
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        ULONG const style = style_of(hwnd);
        bool const enabled = WinIsWindowEnabled(hwnd);
        LONG const field = enabled ? colour_white : colour_face;
        LONG const fore = enabled ? colour_param(hwnd, PP_FOREGROUNDCOLORINDEX, colour_black) : colour_shadow;
        fill(hps, rect, field);
        RECTL const area = text_area(rect, style);
        measure(hps, hwnd, s);
        s.first = first_in_view(s.edges, s.first, s.caret, width(area), style & ES_AUTOSCROLL);
        LONG const origin = text_origin(s.edges, s.first, area, style);
        std::u32string_view shown(s.measured);
        std::size_t lo = selection_start(s), hi = selection_end(s);
        if (!s.focused)
            lo = hi = 0;
        draw_run(
            hps, shown.substr(s.first, lo > s.first ? lo - s.first : 0), area, origin + s.edges[s.first], fore, field);
        if (hi > lo) {
            std::size_t const from = std::max(lo, s.first);
            RECTL band { std::max(origin + s.edges[from], area.xLeft), area.yBottom,
                std::min(origin + s.edges[hi], area.xRight), area.yTop };
            if (hi > from) {
                fill(hps, band, colour_active);
                draw_run(hps, shown.substr(from, hi - from), area, origin + s.edges[from], colour_white, colour_active);
            }
        }
        std::size_t const rest = std::max(hi, s.first);
        draw_run(hps, shown.substr(rest), area, origin + s.edges[rest], fore, field);
        if (style & ES_MARGIN)
            bevel(hps, rect, Bevel::Sunken);
        if (s.focused)
            place_caret(hwnd, s, hps, area, origin + s.edges[s.caret]);
        WinEndPaint(hps);
    }

    // ---- Editing -----------------------------------------------------------------------------

    void notify(HWND hwnd, USHORT code)
    {
        notify_owner(hwnd, WinQueryWindow(hwnd, QW_OWNER), Notice::Control, code, 0);
    }

    void redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

    // The text as the window's text, EN_CHANGE to the owner.
    void store(HWND hwnd, EntryState& s)
    {
        s.storing = true;
        WinSetWindowText(hwnd, base::utf8::encode(s.text).c_str());
        if (state_of<EntryState>(hwnd) != &s)
            return;
        s.storing = false;
        s.changed = true;
        redraw(hwnd);
        notify(hwnd, EN_CHANGE);
    }

    // Text set from outside: cut to the limit, the caret at its start.
    void take_text(HWND hwnd, EntryState& s, std::string const& utf8)
    {
        s.text = base::utf8::decode(utf8);
        bool const cut = s.text.size() > s.limit;
        s.text.resize(std::min(s.text.size(), s.limit));
        s.caret = s.anchor = s.first = 0;
        if (cut) {
            store(hwnd, s);
            return;
        }
        s.changed = true;
        redraw(hwnd);
        notify(hwnd, EN_CHANGE);
    }

    void move_caret(HWND hwnd, EntryState& s, std::size_t to, bool extend)
    {
        s.caret = std::min(to, s.text.size());
        if (!extend)
            s.anchor = s.caret;
        redraw(hwnd);
    }

    bool erase_selection(EntryState& s)
    {
        std::size_t const lo = selection_start(s), hi = selection_end(s);
        if (lo == hi)
            return false;
        s.text.erase(lo, hi - lo);
        s.caret = s.anchor = lo;
        return true;
    }

    // Replaces the selection with what fits of the characters; line ends and control
    // characters are left out. EN_OVERFLOW tells the owner that some did not fit.
    bool insert(HWND hwnd, EntryState& s, std::u32string_view characters)
    {
        std::u32string clean;
        for (char32_t c : characters) {
            if (c == U'\r' || c == U'\n')
                break;
            if (c >= 0x20 && c != 0x7F)
                clean += c;
        }
        std::size_t const kept = s.text.size() - (selection_end(s) - selection_start(s));
        std::size_t const room = s.limit > kept ? s.limit - kept : 0;
        if (clean.size() > room)
            notify(hwnd, EN_OVERFLOW);
        clean.resize(std::min(clean.size(), room));
        if (clean.empty() && selection_start(s) == selection_end(s))
            return false;
        erase_selection(s);
        s.text.insert(s.caret, clean);
        s.caret = s.anchor = s.caret + clean.size();
        store(hwnd, s);
        return true;
    }

    void remove(HWND hwnd, EntryState& s, bool forward)
    {
        if (!erase_selection(s)) {
            if (forward && s.caret < s.text.size())
                s.text.erase(s.caret, 1);
            else if (!forward && s.caret > 0)
                s.text.erase(--s.caret, 1);
            else
                return;
            s.anchor = s.caret;
        }
        store(hwnd, s);
    }

    bool copy(HWND hwnd, EntryState const& s)
    {
        std::size_t const lo = selection_start(s), hi = selection_end(s);
        if (lo == hi || (style_of(hwnd) & ES_UNREADABLE))
            return false;
        std::string const utf8 = base::utf8::encode(std::u32string_view(s.text).substr(lo, hi - lo));
        HAB hab = anchor_block();
        if (!WinOpenClipbrd(hab))
            return false;
        void* block = nullptr;
        bool done = false;
        if (DosAllocSharedMem(
                &block, nullptr, static_cast<ULONG>(utf8.size() + 1), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE)
            == 0) {
            std::memcpy(block, utf8.c_str(), utf8.size() + 1);
            WinEmptyClipbrd(hab);
            done = WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(block), CF_TEXT, CFI_POINTER);
            if (!done)
                DosFreeMem(block);
        }
        WinCloseClipbrd(hab);
        return done;
    }

    bool paste(HWND hwnd, EntryState& s)
    {
        HAB hab = anchor_block();
        if (!WinOpenClipbrd(hab))
            return false;
        std::string text;
        if (auto const* data = reinterpret_cast<char const*>(WinQueryClipbrdData(hab, CF_TEXT)))
            text = data;
        WinCloseClipbrd(hab);
        return !text.empty() && insert(hwnd, s, base::utf8::decode(text));
    }

    bool cut(HWND hwnd, EntryState& s)
    {
        if (!copy(hwnd, s))
            return false;
        erase_selection(s);
        store(hwnd, s);
        return true;
    }

    void select_all(HWND hwnd, EntryState& s)
    {
        s.anchor = 0;
        s.caret = s.text.size();
        redraw(hwnd);
    }

    // ---- Input -------------------------------------------------------------------------------

    // TRUE when the key was the field's; FALSE sends it on.
    bool virtual_key(HWND hwnd, EntryState& s, USHORT vkey, bool shift, bool ctrl)
    {
        bool const selected = selection_start(s) != selection_end(s);
        switch (vkey) {
        case VK_LEFT:
            move_caret(hwnd, s, selected && !shift ? selection_start(s) : (s.caret ? s.caret - 1 : 0), shift);
            return true;
        case VK_RIGHT:
            move_caret(hwnd, s, selected && !shift ? selection_end(s) : s.caret + 1, shift);
            return true;
        case VK_HOME:
            move_caret(hwnd, s, 0, shift);
            return true;
        case VK_END:
            move_caret(hwnd, s, s.text.size(), shift);
            return true;
        case VK_BACKSPACE:
            remove(hwnd, s, false);
            return true;
        case VK_DELETE:
            if (shift)
                cut(hwnd, s);
            else
                remove(hwnd, s, true);
            return true;
        case VK_INSERT:
            if (shift)
                paste(hwnd, s);
            else if (ctrl)
                copy(hwnd, s);
            return shift || ctrl;
        default:
            return false;
        }
    }

    bool control_key(HWND hwnd, EntryState& s, char32_t ch)
    {
        switch (ch | 0x20) { // either case
        case U'a':
            select_all(hwnd, s);
            return true;
        case U'c':
            copy(hwnd, s);
            return true;
        case U'x':
            cut(hwnd, s);
            return true;
        case U'v':
            paste(hwnd, s);
            return true;
        default:
            return false;
        }
    }

    MRESULT key(HWND hwnd, EntryState& s, MPARAM mp1, MPARAM mp2)
    {
        USHORT const flags = SHORT1FROMMP(mp1);
        bool const shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
        bool used = false;
        if (!(flags & KC_KEYUP) && !alt) {
            USHORT const vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
            char32_t const ch = (flags & KC_CHAR) ? static_cast<char32_t>(CHARFROMMP(mp1, mp2)) : 0;
            if (vkey && vkey != VK_SPACE)
                used = virtual_key(hwnd, s, vkey, shift, ctrl);
            else if (ch && ctrl)
                used = control_key(hwnd, s, ch);
            else if (ch >= 0x20 && ch != 0x7F) {
                insert(hwnd, s, std::u32string(1, ch));
                used = true;
            }
        }
        return used ? MRFROMLONG(TRUE) : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }

    LONG view_origin(HWND hwnd, EntryState const& s)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        RECTL const area = text_area(rect, style_of(hwnd));
        return s.edges.empty() ? area.xLeft
                               : text_origin(s.edges, std::min(s.first, s.edges.size() - 1), area, style_of(hwnd));
    }

    // The boundary under the pointer, from the widths measured at the last paint, or now
    // when the text changed since (a click may come before the paint).
    std::size_t boundary_under(HWND hwnd, EntryState& s, MPARAM mp1)
    {
        if (s.edges.size() != s.text.size() + 1 || s.measured != shown_text(hwnd, s)) {
            HPS hps = WinGetPS(hwnd);
            measure(hps, hwnd, s);
            WinReleasePS(hps);
        }
        if (s.edges.size() != s.text.size() + 1)
            return s.text.size();
        return boundary_at(s.edges, view_origin(hwnd, s), mouse_point(mp1).x);
    }

    MRESULT button_down(HWND hwnd, EntryState& s, MPARAM mp1, MPARAM mp2)
    {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        if (WinQueryFocus(HWND_DESKTOP) != hwnd)
            WinSetFocus(HWND_DESKTOP, hwnd);
        bool const extend = SHORT2FROMMP(mp2) & KC_SHIFT;
        move_caret(hwnd, s, boundary_under(hwnd, s, mp1), extend);
        s.dragging = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    }

    MRESULT button_up(HWND hwnd, EntryState& s)
    {
        if (s.dragging && WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        s.dragging = false;
        return MRFROMLONG(TRUE);
    }

    void focus(HWND hwnd, EntryState& s, bool gained)
    {
        s.focused = gained;
        if (!gained) {
            WinDestroyCursor(hwnd);
            s.caret_height = 0;
        }
        redraw(hwnd);
        notify(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    }

    // ---- Messages of the class ----------------------------------------------------------------

    MRESULT set_limit(HWND hwnd, EntryState& s, MPARAM mp1)
    {
        s.limit = SHORT1FROMMP(mp1);
        if (s.text.size() > s.limit) {
            s.text.resize(s.limit);
            s.caret = std::min(s.caret, s.limit);
            s.anchor = std::min(s.anchor, s.limit);
            store(hwnd, s);
        }
        return MRFROMLONG(TRUE);
    }

    MRESULT set_selection(HWND hwnd, EntryState& s, MPARAM mp1)
    {
        s.anchor = std::min<std::size_t>(SHORT1FROMMP(mp1), s.text.size());
        s.caret = std::min<std::size_t>(SHORT2FROMMP(mp1), s.text.size());
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }

    // WinSetWindowText has stored the text already; a WM_SETWINDOWPARAMS of someone else's
    // goes through it, so both ways end here once.
    MRESULT set_params(HWND hwnd, EntryState& s, MPARAM mp1)
    {
        auto* params = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
        if (!params)
            return MRFROMLONG(FALSE);
        if (s.storing || !(params->fsStatus & WPM_TEXT) || !params->pszText)
            return MRFROMLONG(TRUE);
        std::string text = (params->fsStatus & WPM_CCHTEXT) ? std::string(params->pszText, params->cchText)
                                                            : std::string(params->pszText);
        if (text != window_text(hwnd))
            WinSetWindowText(hwnd, text.c_str());
        else
            take_text(hwnd, s, text);
        return MRFROMLONG(TRUE);
    }

    MRESULT create(HWND hwnd)
    {
        auto* s = new EntryState;
        WinSetWindowPtr(hwnd, QWP_USER, s);
        if (style_of(hwnd) & ES_MARGIN) {
            SWP swp {};
            WinQueryWindowPos(hwnd, &swp);
            WinSetWindowPos(hwnd, NULLHANDLE, swp.x - margin, swp.y - margin, swp.cx + 2 * margin, swp.cy + 2 * margin,
                SWP_MOVE | SWP_SIZE);
        }
        std::string const text = window_text(hwnd);
        s->text = base::utf8::decode(text);
        if (s->text.size() > s->limit) {
            s->text.resize(s->limit);
            s->storing = true;
            WinSetWindowText(hwnd, base::utf8::encode(s->text).c_str());
            s->storing = false;
        }
        return MRFROMLONG(FALSE);
    }

}

MRESULT EntryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE)
        return create(hwnd);
    auto* s = state_of<EntryState>(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        WinDestroyCursor(hwnd);
        free_state<EntryState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *s);
        return nullptr;
    case WM_BUTTON1DOWN:
        return button_down(hwnd, *s, mp1, mp2);
    case WM_BUTTON1DBLCLK:
        select_all(hwnd, *s);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (s->dragging)
            move_caret(hwnd, *s, boundary_under(hwnd, *s, mp1), true);
        break;
    case WM_BUTTON1UP:
        return button_up(hwnd, *s);
    case WM_CHAR:
        return key(hwnd, *s, mp1, mp2);
    case WM_SETFOCUS:
        focus(hwnd, *s, SHORT1FROMMP(mp2) != 0);
        return nullptr;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    case EM_SETTEXTLIMIT:
        return set_limit(hwnd, *s, mp1);
    case EM_QUERYTEXTLIMIT:
        return MRFROMLONG(static_cast<LONG>(s->limit));
    case EM_QUERYSEL:
        return MRFROM2SHORT(static_cast<USHORT>(selection_start(*s)), static_cast<USHORT>(selection_end(*s)));
    case EM_SETSEL:
        return set_selection(hwnd, *s, mp1);
    case EM_QUERYCHANGED: {
        bool const changed = s->changed;
        s->changed = false;
        return MRFROMLONG(changed ? TRUE : FALSE);
    }
    case EM_COPY:
        return MRFROMLONG(copy(hwnd, *s) ? TRUE : FALSE);
    case EM_CUT:
        return MRFROMLONG(cut(hwnd, *s) ? TRUE : FALSE);
    case EM_PASTE:
        return MRFROMLONG(paste(hwnd, *s) ? TRUE : FALSE);
    case EM_CLEAR:
        if (erase_selection(*s))
            store(hwnd, *s);
        return MRFROMLONG(TRUE);
    case WM_QUERYWINDOWPARAMS:
        return text_params(hwnd, msg, mp1);
    case WM_SETWINDOWPARAMS:
        return set_params(hwnd, *s, mp1);
    case WM_PRESPARAMCHANGED:
        s->measured.clear();
        s->caret_height = 0;
        redraw(hwnd);
        break;
    case WM_ENABLE:
        redraw(hwnd);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
