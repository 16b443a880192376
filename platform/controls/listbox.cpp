// WC_LISTBOX: a minimal single-selection list of text items in a sunken field, with a scroll
// strip (two arrows; a click beside them pages) at its right.
// Not implemented: LS_MULTIPLESEL, LS_EXTENDEDSEL, LS_OWNERDRAW, LS_HORZSCROLL, LIT_SORTASCENDING
// and LIT_SORTDESCENDING, item handles, LM_DELETEITEM, LM_SETITEMTEXT, LM_SEARCHSTRING, a
// draggable thumb, the wheel, LN_SCROLL and the focus notices.
//
// The user's selection is told to the owner with WM_CONTROL LN_SELECT; a double click on an
// item or Enter with LN_ENTER. A letter selects the next item that starts with it. Keys the
// list does not use go on to the owner.
#include "controls/common.h"
#include "controls/listbox_metrics.h"
#include "controls/metrics.h"
#include "controls/register.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace controls {
namespace {

    // One per window: WM_CREATE stores it in QWP_USER and WM_DESTROY frees it. Painting, input and
    // the LM_ messages all work from it. Geometry is not kept here; layout_of derives it from the
    // window's size and text_height whenever it is needed, so only the scroll position and
    // selection must be kept in step with the items.
    struct ListState {
        std::vector<std::string> items;
        // Either -1 for no selection or a valid index into items; insert_item and LM_DELETEALL
        // adjust it to keep that true.
        LONG selected { -1 };
        LONG top { 0 }; // the item in the first row
        LONG text_height { 12 };
        bool focused { false };
    };

    LONG count_of(ListState const& state) { return static_cast<LONG>(state.items.size()); }

    ListLayout layout_of(HWND hwnd, ListState const& state)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        return listbox_layout(width(rect), height(rect), state.text_height + 2, control_metrics().scroll_strip);
    }

    // WinSendMsg runs the owner's handler before it returns, and that handler may send messages
    // back that change the list. Callers therefore touch no state after this call.
    void notify(HWND hwnd, USHORT code)
    {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        if (owner)
            WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), MPFROMHWND(hwnd));
    }

    void scroll_to(HWND hwnd, ListState& state, LONG top)
    {
        // The last top that still fills the window, or 0 when everything fits. With 10 items and 4
        // visible rows it is 6, so a request for 8 stops at 6 and one for -1 stops at 0.
        LONG most = std::max<LONG>(count_of(state) - layout_of(hwnd, state).visible, 0);
        top = std::clamp<LONG>(top, 0, most);
        if (top == state.top)
            return;
        state.top = top;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }

    // Selects an item (or none, -1) and brings it into view; true when the selection changed.
    bool select(HWND hwnd, ListState& state, LONG index)
    {
        if (index < -1 || index >= count_of(state))
            return false;
        // Done before the test for an unchanged selection, so selecting the current item again
        // still brings it back into view after it was scrolled away.
        if (index >= 0)
            scroll_to(hwnd, state, listbox_top_to_show(layout_of(hwnd, state), state.top, count_of(state), index));
        if (index == state.selected)
            return false;
        state.selected = index;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }

    // The path for mouse and keys. Unlike LM_SELECTITEM, which calls select directly, it tells the
    // owner, and only when the selection really changed.
    void select_by_user(HWND hwnd, ListState& state, LONG index)
    {
        // With no items the clamp below would have an upper bound of -1 under its lower bound of
        // 0, which std::clamp does not allow.
        if (count_of(state) == 0)
            return;
        if (select(hwnd, state, std::clamp<LONG>(index, 0, count_of(state) - 1)))
            notify(hwnd, LN_SELECT);
    }

    // ---- Painting ---------------------------------------------------------------------------

    // A triangle of four rows in the 15-pixel arrow, more as the strip grows.
    void arrow(HPS hps, RECTL const& box, bool up)
    {
        // A 15-pixel box gives (15 + 1) / 4 = 4 rows; a 30-pixel box gives 7.
        LONG const rows = std::max<LONG>(4, (width(box) + 1) / 4);
        LONG cx = box.xLeft + width(box) / 2, cy = box.yBottom + height(box) / 2;
        // Row 0 is the one-pixel tip and each later row is two pixels wider: 1, 3, 5, 7. As y
        // grows upwards, the up arrow starts at the highest y and works down.
        for (LONG row = 0; row < rows; ++row) {
            LONG y = up ? cy + rows / 2 - row : cy - rows / 2 + row;
            fill(hps, { cx - row, y, cx + row + 1, y + 1 }, colour_black);
        }
    }

    void paint(HWND hwnd, ListState const& state)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        ListLayout layout = layout_of(hwnd, state);
        fill(hps, inset(rect, listbox_edge), colour_white);
        bevel(hps, rect, Bevel::Sunken);
        // Goes one row past the whole rows that fit, so that a partly visible item shows at the
        // bottom.
        for (LONG i = state.top; i < count_of(state) && i < state.top + layout.visible + 1; ++i) {
            RECTL row = listbox_row(layout, state.top, i);
            // Cuts that partial row off at the lower edge; otherwise its background would paint
            // over the sunken border.
            row.yBottom = std::max(row.yBottom, layout.rows.yBottom);
            bool chosen = i == state.selected;
            LONG back = chosen ? colour_active : colour_white;
            fill(hps, row, back);
            RECTL text { row.xLeft + 4, row.yBottom, row.xRight - 2, row.yTop };
            WinDrawText(hps, -1, state.items[static_cast<std::size_t>(i)].c_str(), &text,
                chosen ? colour_white : colour_black, back, DT_LEFT | DT_VCENTER);
            // The focus mark: every second pixel along the top and bottom of the selected row.
            if (chosen && state.focused)
                for (LONG x = row.xLeft; x < row.xRight; x += 2) {
                    fill(hps, { x, row.yBottom, x + 1, row.yBottom + 1 }, colour_white);
                    fill(hps, { x, row.yTop - 1, x + 1, row.yTop }, colour_white);
                }
        }
        fill(hps, layout.strip, colour_face);
        bevel(hps, layout.up, Bevel::Raised);
        arrow(hps, layout.up, true);
        bevel(hps, layout.down, Bevel::Raised);
        arrow(hps, layout.down, false);
        WinEndPaint(hps);
    }

    // ---- Mouse and keys ---------------------------------------------------------------------

    MRESULT button_down(HWND hwnd, ListState& state, MPARAM mp1, bool double_click)
    {
        WinSetFocus(HWND_DESKTOP, hwnd);
        POINTL pt = mouse_point(mp1);
        ListLayout layout = layout_of(hwnd, state);
        // The arrows lie inside the strip, so they must be tested first or a click on them would
        // page. In the rest of the strip, a click above the middle (larger y) goes back by the
        // visible rows and one below goes forward. Scrolling leaves the selection alone.
        if (contains(layout.up, pt.x, pt.y))
            scroll_to(hwnd, state, state.top - 1);
        else if (contains(layout.down, pt.x, pt.y))
            scroll_to(hwnd, state, state.top + 1);
        else if (contains(layout.strip, pt.x, pt.y))
            scroll_to(hwnd, state,
                state.top + (pt.y > (layout.strip.yBottom + layout.strip.yTop) / 2 ? -1 : 1) * layout.visible);
        else if (LONG index = listbox_item_at(layout, state.top, count_of(state), pt.x, pt.y); index >= 0) {
            select_by_user(hwnd, state, index);
            // LN_SELECT, if the selection changed, has already gone out, so the owner learns of
            // the item before it is told to act on it. Double clicks on the strip never get here
            // and scroll like single ones.
            if (double_click)
                notify(hwnd, LN_ENTER);
        }
        return MRFROMLONG(TRUE);
    }

    // The next item after the selection whose text starts with the letter, without regard to case.
    LONG next_starting_with(ListState const& state, char letter)
    {
        LONG n = count_of(state);
        for (LONG step = 1; step <= n; ++step) {
            // Adding n keeps the sum from going negative and makes no selection (-1) start at item
            // 0. With item 2 of 5 selected the order is 3, 4, 0, 1, 2, so the selection itself is
            // tried last. An empty list never enters the loop, so there is no division by zero.
            LONG i = (state.selected + step + n) % n;
            auto const& text = state.items[static_cast<std::size_t>(i)];
            // The casts matter because std::tolower is undefined for negative char values.
            if (!text.empty()
                && std::tolower(static_cast<unsigned char>(text[0]))
                    == std::tolower(static_cast<unsigned char>(letter)))
                return i;
        }
        return -1;
    }

    // Works out a target index first and acts on it at the end. Targets may lie out of range,
    // since select_by_user clamps them: Up with nothing selected gives -2 and lands on item 0. An
    // unset target means the key is not the list's.
    MRESULT key(HWND hwnd, ListState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
        ULONG ch = (flags & KC_CHAR) ? CHARFROMMP(mp1, mp2) : 0;
        bool plain = !(flags & (KC_CTRL | KC_ALT));
        LONG page = layout_of(hwnd, state).visible;
        std::optional<LONG> target;
        // With Ctrl or Alt held no case matches, so those combinations fall through to the default
        // procedure.
        switch (plain ? vkey : 0) {
        case VK_UP:
            target = state.selected - 1;
            break;
        case VK_DOWN:
            target = state.selected + 1;
            break;
        case VK_PAGEUP:
            target = state.selected - page;
            break;
        case VK_PAGEDOWN:
            target = state.selected + page;
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = count_of(state) - 1;
            break;
        case VK_ENTER:
        case VK_NEWLINE:
            // Without a selection there is nothing to open, so Enter leaves target unset and is
            // passed on.
            if (state.selected < 0)
                break;
            if (!(flags & KC_KEYUP))
                notify(hwnd, LN_ENTER);
            return MRFROMLONG(TRUE);
        }
        // Only printable ASCII above the space searches, and only when the key has no virtual key
        // code. A letter that matches nothing leaves target unset and is passed on too.
        if (!target && plain && !vkey && ch > ' ' && ch < 0x7F)
            if (LONG found = next_starting_with(state, static_cast<char>(ch)); found >= 0)
                target = found;
        if (!target)
            return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        // The release of a key the list uses is swallowed without acting, so one press moves the
        // selection once and the owner does not see a stray release.
        if (!(flags & KC_KEYUP))
            select_by_user(hwnd, state, *target);
        return MRFROMLONG(TRUE);
    }

    // ---- Messages of the list ---------------------------------------------------------------

    MRESULT insert_item(HWND hwnd, ListState& state, MPARAM mp1, MPARAM mp2)
    {
        auto at = static_cast<SHORT>(SHORT1FROMMP(mp1));
        auto const* text = static_cast<char const*>(PVOIDFROMMP(mp2));
        // LIT_END and positions past the end append; other negative positions become 0. With 3
        // items, 7 gives index 3.
        LONG index = (at == LIT_END || at > count_of(state)) ? count_of(state) : std::max<LONG>(at, 0);
        state.items.insert(state.items.begin() + index, text ? text : "");
        // Keeps the same item selected when one is inserted at or before it: selection 2 becomes 3
        // after an insert at 0. No selection (-1) stays as it is, since index is never negative.
        if (state.selected >= index)
            ++state.selected;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(static_cast<ULONG>(index));
    }

    MRESULT query_item_text(ListState const& state, MPARAM mp1, MPARAM mp2)
    {
        auto index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        USHORT size = SHORT2FROMMP(mp1);
        auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
        if (index < 0 || index >= count_of(state) || !buffer || size == 0)
            return MRFROMLONG(0);
        auto const& text = state.items[static_cast<std::size_t>(index)];
        // size includes the terminator, so a 5-byte buffer receives "Mond" from "Monday" and the
        // result is 4. The test above has ruled out size 0, which would wrap here.
        std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return MRFROMLONG(static_cast<ULONG>(n));
    }

    // Must run again whenever the font may have changed, because layout_of builds the row height
    // from this value.
    void measure_font(HWND hwnd, ListState& state)
    {
        HPS hps = WinGetPS(hwnd);
        state.text_height = text_height(hps);
        WinReleasePS(hps);
    }

}

MRESULT ListBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        auto* state = new ListState;
        WinSetWindowPtr(hwnd, QWP_USER, state);
        measure_font(hwnd, *state);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<ListState>(hwnd);
    // Before WM_CREATE has stored the state there is nothing to work on, so such messages get
    // default handling.
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        free_state<ListState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *state);
        return nullptr;
    case WM_BUTTON1DOWN:
        return button_down(hwnd, *state, mp1, false);
    case WM_BUTTON1DBLCLK:
        return button_down(hwnd, *state, mp1, true);
    case WM_CHAR:
        return key(hwnd, *state, mp1, mp2);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_SCROLLBAR);
    case WM_SETFOCUS:
        state->focused = LONGFROMMP(mp2) != 0;
        // The focus mark is drawn only while focused is set, so it has to be repainted.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_PRESPARAMCHANGED:
        measure_font(hwnd, *state);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case LM_QUERYITEMCOUNT:
        return MRFROMLONG(static_cast<ULONG>(count_of(*state)));
    case LM_INSERTITEM:
        return insert_item(hwnd, *state, mp1, mp2);
    case LM_DELETEALL:
        state->items.clear();
        // Both indices must go back with the items; otherwise they would refer to items that no
        // longer exist.
        state->selected = -1;
        state->top = 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        auto index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        bool on = LONGFROMMP(mp2) != 0;
        // select returns false for an item that is already selected, so the second test reports
        // that case as success. When switching off, the index is ignored and the result is TRUE
        // only if something was selected.
        return MRFROMLONG(select(hwnd, *state, on ? index : -1) || (on && index == state->selected));
    }
    case LM_QUERYSELECTION:
        return MRFROMSHORT(static_cast<USHORT>(state->selected < 0 ? LIT_NONE : state->selected));
    case LM_QUERYITEMTEXT:
        return query_item_text(*state, mp1, mp2);
    case LM_QUERYTOPINDEX:
        return MRFROMSHORT(static_cast<USHORT>(state->top));
    case LM_SETTOPINDEX:
        // The SHORT cast keeps negative values negative, so scroll_to clamps them to 0.
        scroll_to(hwnd, *state, static_cast<SHORT>(SHORT1FROMMP(mp1)));
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
