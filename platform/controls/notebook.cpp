// WC_NOTEBOOK in the BKS_TABBEDDIALOG look: a row of tabs across the top, one for each major
// page; the current page's window in the page area; a status line at the bottom with the
// page arrows at its right end. Minor pages have no tab: they follow the major page before
// them and are reached with the page arrows, Ctrl+PgDn and Ctrl+PgUp.
// Not implemented: the spiral-bound look and every BKS_ style but BKS_TABBEDDIALOG (the tabs
// are always on top), BKA_AUTOPAGESIZE (page windows keep their own size), BKM_DELETEPAGE,
// BKM_SETDIMENSIONS, BKM_SETTABBITMAP, BKM_QUERYPAGECOUNT, BKM_QUERYPAGESTYLE, BKA_PREV/BKA_TOP
// as insertion orders, colours other than the page background, and scrolling a tab row wider
// than the notebook (tabs beyond the right edge are cut off).
//
// Pages are kept in notebook order; ids are handed out from 1 and never reused. The first page
// inserted becomes the current one. Turning pages shows the new page's window and hides the
// old one; the owner gets WM_CONTROL BKN_PAGESELECTED afterwards.
#include "controls/common.h"
#include "controls/metrics.h"
#include "controls/notebook_metrics.h"
#include "controls/register.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace controls {
namespace {

    struct Page {
        ULONG id;
        USHORT style; // BKA_MAJOR, BKA_MINOR, BKA_STATUSTEXTON
        std::string tab; // shown on its tab, for a major page
        std::string status; // shown on the status line while it is current (BKA_STATUSTEXTON)
        HWND window { NULLHANDLE };
    };

    struct NotebookState {
        std::vector<Page> pages;
        ULONG next_id { 1 };
        ULONG current { 0 }; // page id; 0 while there are no pages
        LONG page_colour { colour_face };
        LONG text_height { 12 };
        bool focused { false };
    };

    // How a turn came about: the user's turns move the focus to the new page.
    enum class By { Program, User };

    Page* page_of(NotebookState& state, ULONG id)
    {
        auto it = std::find_if(state.pages.begin(), state.pages.end(), [id](Page const& p) { return p.id == id; });
        return it == state.pages.end() ? nullptr : &*it;
    }

    int index_of(NotebookState const& state, ULONG id)
    {
        for (std::size_t i = 0; i < state.pages.size(); ++i)
            if (state.pages[i].id == id)
                return static_cast<int>(i);
        return -1;
    }

    bool is_major(Page const& page) { return page.style & BKA_MAJOR; }

    // The index of the major page a page belongs to: itself, or the last major page before it.
    int section_of(NotebookState const& state, int index)
    {
        for (int i = index; i >= 0; --i)
            if (is_major(state.pages[static_cast<std::size_t>(i)]))
                return i;
        return -1;
    }

    std::vector<int> major_pages(NotebookState const& state)
    {
        std::vector<int> majors;
        for (std::size_t i = 0; i < state.pages.size(); ++i)
            if (is_major(state.pages[i]))
                majors.push_back(static_cast<int>(i));
        return majors;
    }

    NotebookLayout layout_of(HWND hwnd, NotebookState const& state)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        return notebook_layout(width(rect), height(rect), state.text_height);
    }

    // The tabs' rectangles, with the index of the page each stands for.
    std::vector<std::pair<RECTL, int>> tabs_of(HWND hwnd, NotebookState& state)
    {
        auto majors = major_pages(state);
        std::vector<LONG> widths;
        HPS hps = WinGetPS(hwnd);
        for (int i : majors)
            widths.push_back(text_width(hps, state.pages[static_cast<std::size_t>(i)].tab));
        WinReleasePS(hps);
        int section = section_of(state, index_of(state, state.current));
        int current_tab = static_cast<int>(std::find(majors.begin(), majors.end(), section) - majors.begin());
        auto rects = notebook_tab_rects(layout_of(hwnd, state), widths, current_tab);
        std::vector<std::pair<RECTL, int>> tabs;
        for (std::size_t t = 0; t < rects.size(); ++t)
            tabs.emplace_back(rects[t], majors[t]);
        return tabs;
    }

    void notify_selected(HWND hwnd, ULONG from, ULONG to)
    {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        if (!owner)
            return;
        PAGESELECTNOTIFY notice { hwnd, from, to };
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), BKN_PAGESELECTED), &notice);
    }

    // The first enabled, visible WS_TABSTOP window inside a page, depth first in child order.
    HWND first_tab_stop(HWND parent)
    {
        for (HWND child = WinQueryWindow(parent, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
            ULONG style = WinQueryWindowULong(child, QWL_STYLE);
            if (!(style & WS_VISIBLE) || !WinIsWindowEnabled(child))
                continue;
            if (style & WS_TABSTOP)
                return child;
            if (HWND inner = first_tab_stop(child))
                return inner;
        }
        return NULLHANDLE;
    }

    bool focus_within(HWND window)
    {
        for (HWND w = WinQueryFocus(HWND_DESKTOP); w; w = WinQueryWindow(w, QW_PARENT))
            if (w == window)
                return true;
        return false;
    }

    void place_page_window(HWND hwnd, NotebookState const& state, Page const& page)
    {
        SWP swp {};
        WinQueryWindowPos(page.window, &swp);
        POINTL at = notebook_page_origin(layout_of(hwnd, state), swp.cx, swp.cy);
        WinSetWindowPos(page.window, NULLHANDLE, at.x, at.y, 0, 0, SWP_MOVE);
    }

    bool turn_to(HWND hwnd, NotebookState& state, ULONG id, By by)
    {
        Page* next = page_of(state, id);
        if (!next)
            return false;
        ULONG from = state.current;
        if (from == id)
            return true;
        Page* old = page_of(state, from);
        HWND old_window = old ? old->window : NULLHANDLE;
        bool focus_was_inside = old_window && focus_within(old_window);
        state.current = id;
        if (next->window)
            WinShowWindow(next->window, TRUE);
        if (old_window)
            WinShowWindow(old_window, FALSE);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        if (by == By::User || focus_was_inside) {
            HWND focus = next->window ? first_tab_stop(next->window) : NULLHANDLE;
            WinSetFocus(HWND_DESKTOP, focus ? focus : hwnd);
        }
        notify_selected(hwnd, from, id);
        return true;
    }

    // The page before (-1) or after (+1) the current one, if there is one.
    void turn_by(HWND hwnd, NotebookState& state, int direction)
    {
        int i = index_of(state, state.current) + direction;
        if (i >= 0 && i < static_cast<int>(state.pages.size()))
            turn_to(hwnd, state, state.pages[static_cast<std::size_t>(i)].id, By::User);
    }

    // The major page before or after the current section's.
    void turn_section(HWND hwnd, NotebookState& state, int direction)
    {
        auto majors = major_pages(state);
        int section = section_of(state, index_of(state, state.current));
        auto at = std::find(majors.begin(), majors.end(), section) - majors.begin() + direction;
        if (at >= 0 && at < static_cast<long>(majors.size()))
            turn_to(
                hwnd, state, state.pages[static_cast<std::size_t>(majors[static_cast<std::size_t>(at)])].id, By::User);
    }

    // ---- Painting ---------------------------------------------------------------------------

    // A triangle of four columns at 96 dpi, more at a larger display scale.
    void arrow(HPS hps, RECTL const& box, bool left, LONG colour)
    {
        LONG const half = control_metrics().arrow_half - 1;
        LONG cx = box.xLeft + width(box) / 2, cy = box.yBottom + height(box) / 2;
        for (LONG column = 0; column <= half; ++column) {
            LONG x = left ? cx - (half + 1) / 2 + column : cx + half / 2 - column;
            fill(hps, { x, cy - column, x + 1, cy + column + 1 }, colour);
        }
    }

    void paint_tab(HPS hps, RECTL const& tab, std::string const& text, bool current, bool focused, LONG page_colour)
    {
        fill(hps, tab, current ? page_colour : colour_face);
        LONG right = tab.xRight - 1, top = tab.yTop - 1;
        line(hps, tab.xLeft, tab.yBottom, tab.xLeft, top, colour_white);
        line(hps, tab.xLeft, top, right, top, colour_white);
        line(hps, right, tab.yBottom, right, top, colour_black);
        line(hps, right - 1, tab.yBottom, right - 1, top - 1, colour_shadow);
        RECTL box { tab.xLeft, tab.yBottom + (current ? notebook_border : 0), tab.xRight, tab.yTop };
        WinDrawText(hps, -1, text.c_str(), &box, colour_black, colour_face, DT_CENTER | DT_VCENTER);
        if (!focused)
            return;
        RECTL mark = inset(box, 3);
        for (LONG x = mark.xLeft; x < mark.xRight; x += 2) {
            fill(hps, { x, mark.yBottom, x + 1, mark.yBottom + 1 }, colour_black);
            fill(hps, { x, mark.yTop - 1, x + 1, mark.yTop }, colour_black);
        }
    }

    void paint_page_arrow(HPS hps, RECTL const& box, bool left, bool enabled)
    {
        fill(hps, box, colour_face);
        bevel(hps, box, Bevel::Raised);
        arrow(hps, box, left, enabled ? colour_black : colour_shadow);
    }

    void paint(HWND hwnd, NotebookState& state)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        NotebookLayout layout = layout_of(hwnd, state);
        fill(hps, rect, colour_face);
        fill(hps, inset(layout.frame, notebook_border), state.page_colour);
        bevel(hps, layout.frame, Bevel::Raised);
        fill(hps, layout.status, colour_face);
        etched_hline(hps, layout.status.xLeft, layout.status.xRight - 1, layout.status.yTop + 1);

        int current = index_of(state, state.current);
        int section = section_of(state, current);
        for (auto const& [tab, index] : tabs_of(hwnd, state))
            paint_tab(hps, tab, state.pages[static_cast<std::size_t>(index)].tab, index == section,
                state.focused && index == section, state.page_colour);

        if (current >= 0) {
            Page const& page = state.pages[static_cast<std::size_t>(current)];
            RECTL text { layout.status.xLeft + 6, layout.status.yBottom, layout.previous.xLeft - 4,
                layout.status.yTop };
            if (page.style & BKA_STATUSTEXTON)
                WinDrawText(hps, -1, page.status.c_str(), &text, colour_black, colour_face, DT_LEFT | DT_VCENTER);
        }
        paint_page_arrow(hps, layout.previous, true, current > 0);
        paint_page_arrow(hps, layout.next, false, current >= 0 && current + 1 < static_cast<int>(state.pages.size()));
        WinEndPaint(hps);
    }

    // ---- Mouse and keys ---------------------------------------------------------------------

    // A tab turns to its major page; the page arrows turn one page. A click on the current tab
    // gives the notebook the focus, to work the tabs with the keyboard.
    MRESULT button_down(HWND hwnd, NotebookState& state, MPARAM mp1)
    {
        POINTL pt = mouse_point(mp1);
        NotebookLayout layout = layout_of(hwnd, state);
        if (contains(layout.previous, pt.x, pt.y)) {
            turn_by(hwnd, state, -1);
            return MRFROMLONG(TRUE);
        }
        if (contains(layout.next, pt.x, pt.y)) {
            turn_by(hwnd, state, 1);
            return MRFROMLONG(TRUE);
        }
        for (auto const& [tab, index] : tabs_of(hwnd, state)) {
            if (!contains(tab, pt.x, pt.y))
                continue;
            ULONG id = state.pages[static_cast<std::size_t>(index)].id;
            if (section_of(state, index_of(state, state.current)) == index)
                WinSetFocus(HWND_DESKTOP, hwnd);
            else
                turn_to(hwnd, state, id, By::User);
            break;
        }
        return MRFROMLONG(TRUE);
    }

    // Ctrl+PgDn and Ctrl+PgUp turn pages wherever the focus is inside the dialog (the pages pass
    // the keys they leave to the notebook, their owner); with the focus on the notebook itself,
    // Left and Right go from tab to tab. Other keys go on to the owner.
    MRESULT key(HWND hwnd, NotebookState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
        bool ctrl = (flags & KC_CTRL) && !(flags & KC_ALT);
        bool plain = !(flags & (KC_CTRL | KC_ALT | KC_SHIFT));
        bool own_focus = WinQueryFocus(HWND_DESKTOP) == hwnd;
        int direction = 0;
        bool section = false;
        if (ctrl && (vkey == VK_PAGEDOWN || vkey == VK_PAGEUP))
            direction = vkey == VK_PAGEDOWN ? 1 : -1;
        else if (plain && own_focus && (vkey == VK_LEFT || vkey == VK_RIGHT)) {
            direction = vkey == VK_RIGHT ? 1 : -1;
            section = true;
        }
        if (!direction)
            return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        if (flags & KC_KEYUP)
            return MRFROMLONG(TRUE);
        if (section) {
            turn_section(hwnd, state, direction);
            // Keep working the tabs: the turn put the focus on the page.
            WinSetFocus(HWND_DESKTOP, hwnd);
        } else {
            turn_by(hwnd, state, direction);
        }
        return MRFROMLONG(TRUE);
    }

    // ---- Messages of the notebook -----------------------------------------------------------

    // BKM_INSERTPAGE: mp1 = the reference page, mp2 = MPFROM2SHORT(style, order). BKA_FIRST and
    // BKA_LAST need no reference; BKA_NEXT inserts after it (at the end of an empty notebook).
    MRESULT insert_page(HWND hwnd, NotebookState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT style = SHORT1FROMMP(mp2), order = SHORT2FROMMP(mp2);
        int reference = index_of(state, LONGFROMMP(mp1));
        std::size_t at = state.pages.size();
        if (order == BKA_FIRST)
            at = 0;
        else if (order == BKA_NEXT && reference >= 0)
            at = static_cast<std::size_t>(reference) + 1;
        else if (order == BKA_NEXT && !state.pages.empty())
            return MRFROMLONG(0);
        else if (order != BKA_LAST && order != BKA_NEXT)
            return MRFROMLONG(0);
        Page page { state.next_id++, style, {}, {}, NULLHANDLE };
        state.pages.insert(state.pages.begin() + static_cast<long>(at), page);
        if (!state.current)
            state.current = page.id;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(page.id);
    }

    // BKM_QUERYPAGEID: mp1 = the reference page, mp2 = MPFROM2SHORT(order, 0); BKA_TOP is the
    // current page. 0 when there is no such page.
    MRESULT query_page_id(NotebookState& state, MPARAM mp1, MPARAM mp2)
    {
        if (state.pages.empty())
            return MRFROMLONG(0);
        int reference = index_of(state, LONGFROMMP(mp1));
        int at = -1;
        switch (SHORT1FROMMP(mp2)) {
        case BKA_FIRST:
            at = 0;
            break;
        case BKA_LAST:
            at = static_cast<int>(state.pages.size()) - 1;
            break;
        case BKA_NEXT:
            at = reference >= 0 ? reference + 1 : -1;
            break;
        case BKA_PREV:
            at = reference >= 0 ? reference - 1 : -1;
            break;
        case BKA_TOP:
            at = index_of(state, state.current);
            break;
        }
        if (at < 0 || at >= static_cast<int>(state.pages.size()))
            return MRFROMLONG(0);
        return MRFROMLONG(state.pages[static_cast<std::size_t>(at)].id);
    }

    MRESULT set_text(HWND hwnd, NotebookState& state, std::string Page::*field, MPARAM mp1, MPARAM mp2)
    {
        Page* page = page_of(state, LONGFROMMP(mp1));
        if (!page)
            return MRFROMLONG(FALSE);
        auto const* text = static_cast<char const*>(PVOIDFROMMP(mp2));
        page->*field = text ? text : "";
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }

    // Copies as much of the text as the BOOKTEXT's buffer holds; returns the text's length.
    MRESULT query_text(NotebookState& state, std::string Page::*field, MPARAM mp1, MPARAM mp2)
    {
        Page* page = page_of(state, LONGFROMMP(mp1));
        auto* book = static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2));
        if (!page)
            return MRFROMLONG(0);
        std::string const& text = page->*field;
        if (book && book->pString && book->textLen > 0) {
            std::size_t n = std::min<std::size_t>(text.size(), book->textLen - 1);
            std::memcpy(book->pString, text.data(), n);
            book->pString[n] = '\0';
        }
        return MRFROMLONG(static_cast<ULONG>(text.size()));
    }

    // BKM_SETPAGEWINDOWHWND: the window goes to the page area at its own size, shown only while
    // its page is current.
    MRESULT set_page_window(HWND hwnd, NotebookState& state, MPARAM mp1, MPARAM mp2)
    {
        Page* page = page_of(state, LONGFROMMP(mp1));
        HWND window = HWNDFROMMP(mp2);
        if (!page || (window && !WinIsWindow(NULLHANDLE, window)))
            return MRFROMLONG(FALSE);
        if (page->window && page->window != window)
            WinShowWindow(page->window, FALSE);
        page->window = window;
        if (!window)
            return MRFROMLONG(TRUE);
        place_page_window(hwnd, state, *page);
        WinShowWindow(window, page->id == state.current);
        return MRFROMLONG(TRUE);
    }

    // BKM_SETNOTEBOOKCOLORS: only the page background (BKA_BACKGROUNDPAGECOLORINDEX), as a
    // colour index or SYSCLR_DIALOGBACKGROUND.
    MRESULT set_colours(HWND hwnd, NotebookState& state, MPARAM mp1, MPARAM mp2)
    {
        auto colour = static_cast<LONG>(LONGFROMMP(mp1));
        if (LONGFROMMP(mp2) != BKA_BACKGROUNDPAGECOLORINDEX)
            return MRFROMLONG(FALSE);
        if (colour == SYSCLR_DIALOGBACKGROUND)
            colour = colour_face;
        else if (colour < 0 || colour > 15)
            return MRFROMLONG(FALSE);
        state.page_colour = colour;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }

    void measure_font(HWND hwnd, NotebookState& state)
    {
        HPS hps = WinGetPS(hwnd);
        state.text_height = text_height(hps);
        WinReleasePS(hps);
    }

    void relayout(HWND hwnd, NotebookState& state)
    {
        for (Page const& page : state.pages)
            if (page.window && WinIsWindow(NULLHANDLE, page.window))
                place_page_window(hwnd, state, page);
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }

    void create(HWND hwnd)
    {
        auto* state = new NotebookState;
        WinSetWindowPtr(hwnd, QWP_USER, state);
        measure_font(hwnd, *state);
    }

}

MRESULT NotebookWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        create(hwnd);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<NotebookState>(hwnd);
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        free_state<NotebookState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *state);
        return nullptr;
    case WM_SIZE:
        relayout(hwnd, *state);
        break;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return button_down(hwnd, *state, mp1);
    case WM_CHAR:
        return key(hwnd, *state, mp1, mp2);
    case WM_SETFOCUS:
        state->focused = LONGFROMMP(mp2) != 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_PRESPARAMCHANGED:
        measure_font(hwnd, *state);
        relayout(hwnd, *state);
        break;
    case BKM_INSERTPAGE:
        return insert_page(hwnd, *state, mp1, mp2);
    case BKM_QUERYPAGEID:
        return query_page_id(*state, mp1, mp2);
    case BKM_TURNTOPAGE:
        return MRFROMLONG(turn_to(hwnd, *state, LONGFROMMP(mp1), By::Program));
    case BKM_SETPAGEWINDOWHWND:
        return set_page_window(hwnd, *state, mp1, mp2);
    case BKM_QUERYPAGEWINDOWHWND: {
        Page* page = page_of(*state, LONGFROMMP(mp1));
        return MRFROMLONG(page ? page->window : NULLHANDLE);
    }
    case BKM_SETTABTEXT:
        return set_text(hwnd, *state, &Page::tab, mp1, mp2);
    case BKM_SETSTATUSLINETEXT:
        return set_text(hwnd, *state, &Page::status, mp1, mp2);
    case BKM_QUERYTABTEXT:
        return query_text(*state, &Page::tab, mp1, mp2);
    case BKM_QUERYSTATUSLINETEXT:
        return query_text(*state, &Page::status, mp1, mp2);
    case BKM_SETNOTEBOOKCOLORS:
        return set_colours(hwnd, *state, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
