// WC_MENU: popup menus, with WinLoadMenu and WinPopupMenu.
// Not implemented: action bars and submenus (MIS_SUBMENU), MIS_BITMAP, MIS_OWNERDRAW,
// MIA_CHECKED marks, PU_POSITIONONITEM, WM_MENUSELECT, dismissal when the focus moves away.
//
// MM_INSERTITEM takes a MENUITEMDEF in mp1 and the item's text in mp2 (nullptr: the
// record's own) and appends the item; MM_DELETEITEM, MM_SETITEMATTR and MM_QUERYITEMATTR
// take the item id in the low word of mp1.
//
// A shown menu holds the capture and the focus. The pointer:
//   move            highlight follows; a move away from where it opened arms the menu
//   press inside    arms the menu
//   press outside   dismisses (the press goes nowhere else)
//   release         on an enabled item of an armed menu chooses it; otherwise nothing
// so that letting go of the button that opened the menu, where it opened, chooses nothing.
#include "controls/menu.h"

#include "base/resource.h"
#include "base/window_thread.h"
#include "controls/common.h"
#include "controls/controls.h"
#include "controls/register.h"
#include "pm/sysvalue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace controls {
namespace {

    constexpr char menu_font[] = "9.WarpSans";
    constexpr LONG arm_distance = 3; // pixels the pointer must travel to arm the menu

    // The spacing of the 96-dpi look, at the display's scale, in step with the text.
    struct Spacing {
        LONG border;
        LONG margin_y; // above the first item and below the last
        LONG text_left; // from the inner edge to the text
        LONG text_right;
        LONG item_padding; // added to the font's height
        LONG separator_height;
        LONG highlight_inset; // the lit item's bar, from the inner edge
        LONG separator_inset; // the separator's line, from the inner edge
    };

    Spacing spacing()
    {
        double const scale = pm::display_scale();
        auto px = [scale](LONG pixels) { return pm::scaled(pixels, scale); };
        return { pm::stroke_width(scale), px(2), px(20), px(24), px(8), px(7), px(2), px(4) };
    }

    struct Item {
        USHORT style;
        USHORT attribute;
        USHORT id;
        std::string text;
    };

    struct MenuState {
        std::vector<Item> items;
        // Index into items, or -1 for none. Removing an item shifts the indexes, so delete_item
        // resets it.
        int highlight { -1 };
        bool shown { false };
        // A release chooses only while this is set; show_popup clears it at each showing.
        bool armed { false };
        HWND notify { NULLHANDLE }; // the owner given to WinPopupMenu
        // Where close returns the focus, provided that window still exists.
        HWND previous_focus { NULLHANDLE };
        // The PU_ flags of the latest showing, read later for keyboard use and for button 3.
        ULONG fs { 0 };
        POINTL opened_at {}; // the pointer, in screen coordinates, at opening
        HWND opener { NULLHANDLE }; // the button that opened the menu, if one did
        // measure replaces this at each showing; 20 only serves until then.
        LONG item_height { 20 };
    };

    // Menus alive, and which (owner, resource) each WinLoadMenu built.
    struct Loaded {
        HWND menu;
        HWND owner;
        ULONG id;
    };
    // show_popup looks a handle up here before it reads the window's state, so a handle that is no
    // menu is turned away.
    std::vector<HWND> s_menus;
    std::vector<Loaded> s_loaded;

    bool is_menu(HWND hwnd) { return hwnd && std::find(s_menus.begin(), s_menus.end(), hwnd) != s_menus.end(); }

    bool selectable(Item const& item) { return !(item.style & MIS_SEPARATOR) && !(item.attribute & MIA_DISABLED); }

    LONG height_of(MenuState const& state, Item const& item)
    {
        return (item.style & MIS_SEPARATOR) ? spacing().separator_height : state.item_height;
    }

    // Item rectangles in window coordinates, top item first, for a window of the given size.
    std::vector<RECTL> item_rects(MenuState const& state, SIZEL size)
    {
        std::vector<RECTL> rects;
        Spacing const s = spacing();
        LONG top = size.cy - s.border - s.margin_y;
        for (auto const& item : state.items) {
            LONG h = height_of(state, item);
            rects.push_back({ s.border, top - h, size.cx - s.border, top });
            top -= h;
        }
        return rects;
    }

    SIZEL window_size(HWND hwnd)
    {
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        return { width(rect), height(rect) };
    }

    int item_at(HWND hwnd, MenuState const& state, POINTL pt)
    {
        // Separators and disabled items are found too; set_highlight and choose filter them out.
        // The border and the margins give -1.
        auto rects = item_rects(state, window_size(hwnd));
        for (size_t i = 0; i < rects.size(); ++i) {
            if (contains(rects[i], pt.x, pt.y))
                return static_cast<int>(i);
        }
        return -1;
    }

    int index_of(MenuState const& state, USHORT id)
    {
        // With duplicate ids the first item wins.
        for (size_t i = 0; i < state.items.size(); ++i) {
            if (state.items[i].id == id)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Measures the items in the menu's font: the widest text plus padding.
    SIZEL measure(HWND hwnd, MenuState& state)
    {
        HPS hps = WinGetPS(hwnd);
        Spacing const s = spacing();
        state.item_height = text_height(hps) + s.item_padding;
        LONG widest = 0;
        for (auto const& item : state.items) {
            if (!(item.style & MIS_SEPARATOR))
                widest = std::max(widest, text_width(hps, strip_mnemonic(item.text)));
        }
        WinReleasePS(hps);
        LONG cy = 2 * (s.border + s.margin_y);
        for (auto const& item : state.items)
            cy += height_of(state, item);
        return { 2 * s.border + s.text_left + widest + s.text_right, cy };
    }

    void set_highlight(HWND hwnd, MenuState& state, int index)
    {
        // Pointing at a separator or a disabled item clears the highlight instead of leaving the
        // former one lit.
        if (index >= 0 && !selectable(state.items[static_cast<size_t>(index)]))
            index = -1;
        // Spares a repaint for each pointer move within the same item.
        if (state.highlight == index)
            return;
        state.highlight = index;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }

    void paint(HWND hwnd, MenuState const& state)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        fill(hps, rect, colour_face);
        frame_edges(hps, rect, colour_shadow, colour_black);
        auto rects = item_rects(state, { width(rect), height(rect) });
        Spacing const s = spacing();
        for (size_t i = 0; i < state.items.size(); ++i) {
            auto const& item = state.items[i];
            RECTL r = rects[i];
            if (item.style & MIS_SEPARATOR) {
                etched_hline(
                    hps, r.xLeft + s.separator_inset, r.xRight - s.separator_inset - 1, r.yBottom + height(r) / 2);
                continue;
            }
            bool lit = static_cast<int>(i) == state.highlight;
            LONG background = lit ? colour_active : colour_face;
            if (lit)
                fill(hps, { r.xLeft + s.highlight_inset, r.yBottom, r.xRight - s.highlight_inset, r.yTop },
                    colour_active);
            LONG foreground = (item.attribute & MIA_DISABLED) ? colour_shadow : lit ? colour_white : colour_black;
            RECTL text { r.xLeft + s.text_left, r.yBottom, r.xRight - s.text_right, r.yTop };
            WinDrawText(hps, -1, item.text.c_str(), &text, foreground, background, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
        }
        WinEndPaint(hps);
    }

    void close(HWND hwnd, MenuState& state)
    {
        // Makes repeated calls harmless and gives one WM_MENUEND for each showing.
        if (!state.shown)
            return;
        // Cleared before the calls below, which can run other window procedures: a nested close
        // then returns at the test above.
        state.shown = false;
        state.highlight = -1;
        WinShowWindow(hwnd, FALSE);
        // Released only if this menu still holds it, so a capture taken by another window since
        // then stays.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // Likewise, the focus goes back only when the menu still has it; a focus moved elsewhere
        // is left there.
        if (WinQueryFocus(HWND_DESKTOP) == hwnd && state.previous_focus
            && WinIsWindow(NULLHANDLE, state.previous_focus))
            WinSetFocus(HWND_DESKTOP, state.previous_focus);
        WinSendMsg(state.notify, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMHWND(hwnd));
    }

    void choose(HWND hwnd, MenuState& state, int index)
    {
        // Callers pass -1 for a miss, so a miss or an item that cannot be chosen leaves the menu
        // open.
        if (index < 0 || !selectable(state.items[static_cast<size_t>(index)]))
            return;
        // The id, the owner and the style are read before close, because WM_MENUEND lets the owner
        // run code that may change or destroy the menu. Do not use state after close.
        USHORT id = state.items[static_cast<size_t>(index)].id;
        HWND notify = state.notify;
        bool system = WinQueryWindowULong(hwnd, QWL_STYLE) & MS_SYSCOMMANDS;
        close(hwnd, state);
        // Sent last, so the menu is hidden and has let go of the capture before the command is
        // handled.
        notify_owner(hwnd, notify, system ? Notice::SysCommand : Notice::Command, id, CMDSRC_MENU);
    }

    POINTL to_screen(HWND hwnd, POINTL pt)
    {
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
        return pt;
    }

    bool accepts_button(MenuState const& state, int button)
    {
        // Button 2 opens context menus, so it may always choose; button 3 only when asked for.
        return button == 1 || button == 2 || (button == 3 && (state.fs & PU_MOUSEBUTTON3));
    }

    void mouse_move(HWND hwnd, MenuState& state, MPARAM mp1)
    {
        POINTL pt = mouse_point(mp1);
        // opened_at is in screen coordinates while the message's point is relative to the menu, so
        // it is mapped before comparing.
        POINTL screen = to_screen(hwnd, pt);
        // Either axis is enough: a travel of 3 pixels does not arm the menu, 4 does. Once armed it
        // stays so until the next showing.
        if (std::abs(screen.x - state.opened_at.x) > arm_distance
            || std::abs(screen.y - state.opened_at.y) > arm_distance)
            state.armed = true;
        set_highlight(hwnd, state, item_at(hwnd, state, pt));
    }

    // Whether the point (menu coordinates) lies on the button that opened the menu.
    bool on_opener(HWND hwnd, MenuState const& state, POINTL pt)
    {
        RECTL rect {};
        // A menu shown by WinPopupMenu has no opener; a button destroyed meanwhile fails the query
        // and counts as not hit.
        if (!state.opener || !WinQueryWindowRect(state.opener, &rect))
            return false;
        WinMapWindowPoints(hwnd, state.opener, &pt, 1);
        return contains(rect, pt.x, pt.y);
    }

    void mouse_down(HWND hwnd, MenuState& state, MPARAM mp1)
    {
        POINTL pt = mouse_point(mp1);
        RECTL rect {};
        // Since the menu holds the capture, presses outside the window arrive here too, with
        // points outside this rectangle.
        WinQueryWindowRect(hwnd, &rect);
        // A second click on the menu's own button shuts it, even where the menu lies over it.
        if (!contains(rect, pt.x, pt.y) || on_opener(hwnd, state, pt)) {
            close(hwnd, state);
            return;
        }
        // A press only arms and highlights; the choice waits for the release, so the user can
        // still slide to another item.
        state.armed = true;
        set_highlight(hwnd, state, item_at(hwnd, state, pt));
    }

    void mouse_up(HWND hwnd, MenuState& state, MPARAM mp1, int button)
    {
        // A release that does not count leaves the menu open.
        if (!state.armed || !accepts_button(state, button))
            return;
        choose(hwnd, state, item_at(hwnd, state, mouse_point(mp1)));
    }

    // The next selectable item from `from` in direction step, wrapping; -1 if there is none.
    int next_selectable(MenuState const& state, int from, int step)
    {
        int count = static_cast<int>(state.items.size());
        // Running n up to count tries the starting item last, so a lone selectable item finds
        // itself again. An empty menu skips the loop and with it the division by zero.
        for (int n = 1; n <= count; ++n) {
            // % keeps the sign in C++, so count is added: from 0 with step -1 and 4 items, -1 % 4
            // is -1, which becomes 3. A start of -1 going down gives 0, and a start of count going
            // up gives count - 1.
            int i = ((from + step * n) % count + count) % count;
            if (selectable(state.items[static_cast<size_t>(i)]))
                return i;
        }
        return -1;
    }

    int mnemonic_item(MenuState const& state, char ch)
    {
        // tolower is undefined for negative values other than EOF, so a char above 127 must pass
        // through unsigned char.
        char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (size_t i = 0; i < state.items.size(); ++i) {
            // The test of wanted keeps a zero character from matching any item.
            if (selectable(state.items[i]) && wanted && mnemonic_of(state.items[i].text) == wanted)
                return static_cast<int>(i);
        }
        return -1;
    }

    MRESULT key(HWND hwnd, MenuState& state, MPARAM mp1, MPARAM mp2)
    {
        USHORT flags = SHORT1FROMMP(mp1);
        if (flags & KC_KEYUP)
            return MRFROMLONG(TRUE);
        // mp2 holds a key code only under KC_VIRTUALKEY; otherwise 0 stands for no key and the
        // character test below decides.
        USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
        // Tested ahead of PU_KEYBOARD, so Esc closes a menu that takes no other keys.
        if (vkey == VK_ESC) {
            close(hwnd, state);
            return MRFROMLONG(TRUE);
        }
        // The other keys are still answered with TRUE, as handled, and go no further.
        if (!(state.fs & PU_KEYBOARD))
            return MRFROMLONG(TRUE);
        int count = static_cast<int>(state.items.size());
        switch (vkey) {
        case VK_DOWN:
            // Without a highlight the search starts at -1, just before the first item.
            set_highlight(hwnd, state, next_selectable(state, state.highlight < 0 ? -1 : state.highlight, 1));
            return MRFROMLONG(TRUE);
        case VK_UP:
            // Without a highlight it starts at count, just past the last item.
            set_highlight(hwnd, state, next_selectable(state, state.highlight < 0 ? count : state.highlight, -1));
            return MRFROMLONG(TRUE);
        case VK_HOME:
            set_highlight(hwnd, state, next_selectable(state, -1, 1));
            return MRFROMLONG(TRUE);
        case VK_END:
            set_highlight(hwnd, state, next_selectable(state, count, -1));
            return MRFROMLONG(TRUE);
        case VK_ENTER:
        case VK_NEWLINE:
            choose(hwnd, state, state.highlight);
            return MRFROMLONG(TRUE);
        }
        // Characters from 0x80 up are ignored, so the cast to char loses nothing. A letter without
        // an item gives -1, which choose ignores.
        if ((flags & KC_CHAR) && CHARFROMMP(mp1, mp2) < 0x80)
            choose(hwnd, state, mnemonic_item(state, static_cast<char>(CHARFROMMP(mp1, mp2))));
        return MRFROMLONG(TRUE);
    }

    MRESULT insert_item(HWND hwnd, MenuState& state, MPARAM mp1, MPARAM mp2)
    {
        auto const* def = static_cast<MENUITEMDEF const*>(PVOIDFROMMP(mp1));
        if (!def)
            return MRFROMLONG(MID_NONE);
        auto const* text = static_cast<char const*>(PVOIDFROMMP(mp2));
        if (!text)
            text = def->pszText;
        // The text is copied into the item, so the caller's buffer need not outlive the call; no
        // text at all becomes an empty string.
        state.items.push_back({ def->afStyle, def->afAttribute, def->id, text ? text : "" });
        WinInvalidateRect(hwnd, nullptr, FALSE);
        // The answer is the new item's index, which is the last one.
        return MRFROMLONG(static_cast<ULONG>(state.items.size() - 1));
    }

    MRESULT delete_item(HWND hwnd, MenuState& state, USHORT id)
    {
        int index = index_of(state, id);
        if (index >= 0) {
            state.items.erase(state.items.begin() + index);
            state.highlight = -1;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        // The answer is the number of items left, unchanged when the id was not found.
        return MRFROMLONG(static_cast<ULONG>(state.items.size()));
    }

    MRESULT set_item_attr(HWND hwnd, MenuState& state, USHORT id, USHORT mask, USHORT data)
    {
        int index = index_of(state, id);
        if (index < 0)
            return MRFROMLONG(FALSE);
        auto& item = state.items[static_cast<size_t>(index)];
        // Only the bits in mask change: attribute 0x4001 with mask 0x4000 and data 0 becomes
        // 0x0001.
        item.attribute = static_cast<USHORT>((item.attribute & ~mask) | (data & mask));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }

    void destroy(HWND hwnd, MenuState& state)
    {
        if (state.shown && WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // Both lists drop the handle before the state is freed, so no later walk over them meets a
        // menu without one. state is invalid after free_state.
        s_menus.erase(std::remove(s_menus.begin(), s_menus.end(), hwnd), s_menus.end());
        std::erase_if(s_loaded, [&](Loaded const& l) { return l.menu == hwnd; });
        free_state<MenuState>(hwnd);
    }

}

void reset_menus()
{
    // Only forgets the handles; no window is destroyed and no state freed here.
    s_menus.clear();
    s_loaded.clear();
}

POINTL popup_origin(RECTL anchor, SIZEL menu, SIZEL screen, ULONG fs)
{
    // A window's origin is its lower-left corner, so taking off the height puts the menu's top
    // edge at the anchor's bottom.
    POINTL origin { anchor.xLeft, anchor.yBottom - menu.cy };
    if (fs & PU_HCONSTRAIN) {
        origin.x = std::min(origin.x, screen.cx - menu.cx);
        // Applied after the right-hand limit, so a menu wider than the screen keeps its left edge
        // visible. On a screen 1024 wide, a menu of 200 at 900 moves to 824.
        origin.x = std::max<LONG>(origin.x, 0);
    }
    if (fs & PU_VCONSTRAIN) {
        // A button from y 20 to 46 with a menu 120 high gives -100; 46 + 120 fits a screen 768
        // high, so the menu opens upward from 46.
        if (origin.y < 0 && anchor.yTop + menu.cy <= screen.cy)
            origin.y = anchor.yTop;
        // With room on neither side the menu is pushed back onto the screen and can then cover the
        // anchor.
        origin.y = std::min(origin.y, screen.cy - menu.cy);
        origin.y = std::max<LONG>(origin.y, 0);
    }
    return origin;
}

HWND create_menu(HWND owner, MENUDEF const& def, ULONG style, ULONG id)
{
    // Made hidden and one pixel in size; show_popup measures and shows it. WS_VISIBLE is masked
    // out so that the caller's style cannot show it early.
    HWND menu = WinCreateWindow(
        HWND_DESKTOP, WC_MENU, "", style & ~WS_VISIBLE, 0, 0, 1, 1, owner, HWND_TOP, id, nullptr, nullptr);
    if (!menu)
        return NULLHANDLE;
    // A null mp2 makes insert_item take the text from the record itself.
    for (ULONG i = 0; i < def.cItems; ++i)
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&def.items[i]), nullptr);
    return menu;
}

MRESULT MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        // The state must be attached first: the other messages need it, and a handle in s_menus is
        // expected to have one.
        WinSetWindowPtr(hwnd, QWP_USER, new MenuState);
        s_menus.push_back(hwnd);
        default_font(hwnd, menu_font);
        return MRFROMLONG(FALSE);
    }
    auto* state = state_of<MenuState>(hwnd);
    // Covers messages that arrive while no state is attached, such as those sent before WM_CREATE.
    if (!state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        destroy(hwnd, *state);
        return nullptr;
    case WM_PAINT:
        paint(hwnd, *state);
        return nullptr;
    case WM_MOUSEMOVE:
        mouse_move(hwnd, *state, mp1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    // The second press of a quick pair comes as a double click and must count as a press as well.
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK:
        mouse_down(hwnd, *state, mp1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        mouse_up(hwnd, *state, mp1, 1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON2UP:
        mouse_up(hwnd, *state, mp1, 2);
        return MRFROMLONG(TRUE);
    case WM_BUTTON3UP:
        mouse_up(hwnd, *state, mp1, 3);
        return MRFROMLONG(TRUE);
    // Answered here, so a right click inside a shown menu does not reach the default procedure.
    case WM_CONTEXTMENU:
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        return key(hwnd, *state, mp1, mp2);
    case MM_INSERTITEM:
        return insert_item(hwnd, *state, mp1, mp2);
    case MM_DELETEITEM:
        return delete_item(hwnd, *state, SHORT1FROMMP(mp1));
    case MM_QUERYITEMCOUNT:
        return MRFROMLONG(static_cast<ULONG>(state->items.size()));
    case MM_SETITEMATTR:
        // The low word of mp2 is the mask and the high word the new bits.
        return set_item_attr(hwnd, *state, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case MM_QUERYITEMATTR: {
        int index = index_of(*state, SHORT1FROMMP(mp1));
        // An unknown id answers 0, the same as an item with none of the asked bits set.
        return MRFROMSHORT(index < 0 ? 0 : state->items[static_cast<size_t>(index)].attribute & SHORT1FROMMP(mp2));
    }
    case MM_DISMISS:
        close(hwnd, *state);
        return MRFROMLONG(TRUE);
    // A new font or colour repaints at once, but the size only follows when show_popup measures
    // again.
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}

// Builds the menu afresh each time. An earlier menu built from the same resource for the same
// owner that is no longer shown is destroyed, so a program that loads its context menu at
// every request keeps one.
HWND WinLoadMenu(HWND hwndFrame, HMODULE, ULONG idMenu)
{
    // s_menus and s_loaded have no lock, so they may only be used from the window thread.
    if (!base::window_thread_only("WinLoadMenu"))
        return NULLHANDLE;
    using namespace controls;
    auto const* def = static_cast<MENUDEF const*>(base::find_resource(RT_MENU, idMenu));
    if (!def)
        return NULLHANDLE;
    // Walks a copy, because WinDestroyWindow leads to destroy, which erases entries from s_loaded.
    for (auto const& loaded : std::vector<Loaded>(s_loaded)) {
        if (loaded.owner == hwndFrame && loaded.id == idMenu && !WinIsWindowVisible(loaded.menu))
            WinDestroyWindow(loaded.menu);
    }
    HWND menu = create_menu(hwndFrame, *def, 0, idMenu);
    // Only menus loaded here are recorded; one made directly by create_menu is never replaced by a
    // later load.
    if (menu)
        s_loaded.push_back({ menu, hwndFrame, idMenu });
    return menu;
}

namespace controls {

namespace {

    // A disabled window, or one inside a disabled window (the owner of a running dialog),
    // opens no menu: its commands must wait for the dialog.
    bool inside_disabled(HWND hwnd)
    {
        for (int depth = 0; hwnd && depth < 64; ++depth, hwnd = WinQueryWindow(hwnd, QW_PARENT))
            if (WinIsWindow(NULLHANDLE, hwnd) && !WinIsWindowEnabled(hwnd))
                return true;
        return false;
    }

}

BOOL show_popup(HWND hwndMenu, HWND hwndOwner, RECTL anchor, HWND opener, LONG idItem, ULONG fs)
{
    if (!is_menu(hwndMenu) || inside_disabled(hwndOwner))
        return FALSE;
    // One menu tracks at a time: two quick clicks can ask for a second before the first
    // holds the capture, and it takes the first one's place.
    for (HWND other : std::vector<HWND>(s_menus))
        if (other != hwndMenu)
            if (auto* shown = state_of<MenuState>(other); shown && shown->shown)
                close(other, *shown);
    auto& state = *state_of<MenuState>(hwndMenu);
    SIZEL size = measure(hwndMenu, state);
    SIZEL screen { WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) };
    POINTL origin = popup_origin(anchor, size, screen, fs);

    state.notify = hwndOwner;
    state.opener = opener;
    state.fs = fs;
    state.armed = false;
    state.highlight = -1;
    if (fs & PU_SELECTITEM)
        state.highlight = index_of(state, static_cast<USHORT>(idItem));
    WinQueryPointerPos(HWND_DESKTOP, &state.opened_at);
    if (!state.shown)
        state.previous_focus = WinQueryFocus(HWND_DESKTOP);
    state.shown = true;
    WinSetWindowPos(
        hwndMenu, HWND_TOP, origin.x, origin.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    WinInvalidateRect(hwndMenu, nullptr, FALSE);
    WinSetCapture(HWND_DESKTOP, hwndMenu);
    WinSetFocus(HWND_DESKTOP, hwndMenu);
    return TRUE;
}

BOOL popup_from_button(HWND button, HWND owner, HWND menu, ULONG fs)
{
    RECTL anchor {};
    if (!WinQueryWindowRect(button, &anchor))
        return FALSE;
    // A RECTL is laid out as two points, lower-left then upper-right, so one call maps both
    // corners.
    WinMapWindowPoints(button, HWND_DESKTOP, reinterpret_cast<POINTL*>(&anchor), 2);
    return show_popup(menu, owner, anchor, button, 0, fs);
}

}

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs)
{
    if (!base::window_thread_only("WinPopupMenu"))
        return FALSE;
    POINTL at { x, y };
    // x and y are relative to hwndParent, while show_popup expects screen coordinates.
    if (!WinMapWindowPoints(hwndParent, HWND_DESKTOP, &at, 1))
        return FALSE;
    // The point becomes an empty rectangle, so the menu hangs below it or, when constrained,
    // stands above it.
    return controls::show_popup(hwndMenu, hwndOwner, { at.x, at.y, at.x, at.y }, NULLHANDLE, idItem, fs);
}
