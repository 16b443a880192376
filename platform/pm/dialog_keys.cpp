// The dialog manager's keyboard: the tab order across nested dialogs, arrows within a
// group, mnemonics, Enter for the default push button and Esc for DID_CANCEL.
//
//   key                         what the dialog does
//   Tab, Shift+Tab              focus to the next (previous) WS_TABSTOP control, walking into
//                               the visible dialogs nested in controls (a notebook's page);
//                               a group of radio buttons is one stop, at its checked button
//   arrows                      focus to the next (previous) control of the WS_GROUP; a radio
//                               button reached this way is clicked
//   Alt+letter, or the letter   the control whose text marks it with '~': a button is focused
//     where the focus takes       and clicked, a static passes the focus to the control after it
//     no characters
//   Enter                       clicks the focused push button, else the default push button
//   Esc                         WM_COMMAND DID_CANCEL (top-level dialogs)
//
// An entry field that the dialog manager gives the focus to (by these keys, or as the
// dialog's first tab stop) has its whole text selected, so what is typed replaces it; a
// click on it only places the cursor.
//
// A nested dialog passes what it leaves (Esc, Enter with no push button, Ctrl+PgDn ...) to
// its owner, so the keys reach the notebook and the dialog around it.
#include "pm/ctls.h"
#include "pm/internal.h"
#include "pm/mnemonic.h"
#include "pm/pm.h"

#include <algorithm>
#include <cctype>

namespace pm {

namespace {

    // The frame's own controls take no part in the dialog's keyboard.
    bool is_frame_control(Window const& w) { return w.id >= FID_SYSMENU && w.id <= FID_CLIENT; }

    void collect(Window& dialog, std::vector<Window*>& out);

    // The dialogs nested anywhere inside a control (a notebook's pages), in z-order.
    void collect_nested(Window& control, std::vector<Window*>& out)
    {
        for (Window* c : control.children) {
            if (c->destroying || !c->visible())
                continue;
            if (c->dialog)
                collect(*c, out);
            else
                collect_nested(*c, out);
        }
    }

    void collect(Window& dialog, std::vector<Window*>& out)
    {
        for (Window* c : dialog.children) {
            if (c->destroying || !c->visible() || is_frame_control(*c))
                continue;
            if (c->dialog) {
                collect(*c, out);
                continue;
            }
            out.push_back(c);
            collect_nested(*c, out);
        }
    }

    bool takes_focus(Window& w) { return w.visible() && w.enabled() && !(dialog_code(w) & DLGC_STATIC); }

    // The control in the list that is, or holds, the focus window.
    std::ptrdiff_t index_of_focus(std::vector<Window*> const& list)
    {
        Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
        if (!focus)
            return -1;
        // The deepest match wins: a page's control, not the notebook around it.
        std::ptrdiff_t found = -1;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (is_descendant(*focus, *list[i]))
                found = static_cast<std::ptrdiff_t>(i);
        return found;
    }

    std::vector<Window*> group_of(Window& control);

    bool is_radio(Window& w) { return dialog_code(w) & DLGC_RADIOBUTTON; }

    bool is_checked(Window& w) { return SHORT1FROMMR(send(w.handle, BM_QUERYCHECK)) != 0; }

    // A group of radio buttons is one tab stop, with or without WS_TABSTOP, at its checked
    // button (its first button while none is checked), so a page whose buttons carry no tab
    // stop is still worked with the keyboard alone.
    bool is_radio_stop(Window& radio)
    {
        Window* first = nullptr;
        for (Window* c : group_of(radio)) {
            if (!is_radio(*c) || !takes_focus(*c))
                continue;
            if (is_checked(*c))
                return c == &radio;
            if (!first)
                first = c;
        }
        return first == &radio;
    }

    bool is_tab_stop(Window& c)
    {
        if (!takes_focus(c))
            return false;
        return is_radio(c) ? is_radio_stop(c) : (c.style & WS_TABSTOP) != 0;
    }

    // From the focus (a tab stop or not) to the next tab stop in the list, round the end.
    bool move_tab(Window& dialog, bool backwards)
    {
        auto list = dialog_controls(outermost_dialog(dialog));
        auto n = static_cast<std::ptrdiff_t>(list.size());
        auto at = index_of_focus(list);
        if (at < 0)
            at = backwards ? 0 : n - 1;
        for (std::ptrdiff_t step = 1; step <= n; ++step) {
            Window* c = list[static_cast<std::size_t>((at + (backwards ? n - step : step)) % n)];
            if (is_tab_stop(*c)) {
                give_dialog_focus(c->handle);
                return true;
            }
        }
        return true;
    }

    // The group of a control: from the sibling with WS_GROUP at or before it to the next one.
    std::vector<Window*> group_of(Window& control)
    {
        std::vector<Window*> group;
        if (!control.parent)
            return group;
        bool mine = false;
        for (Window* c : control.parent->children) {
            if (c->destroying || is_frame_control(*c))
                continue;
            if ((c->style & WS_GROUP) && !group.empty()) {
                if (mine)
                    break;
                group.clear();
            }
            group.push_back(c);
            if (c == &control)
                mine = true;
        }
        return mine ? group : std::vector<Window*> {};
    }

    bool move_in_group(bool backwards)
    {
        Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
        if (!focus || (dialog_code(*focus) & DLGC_SCROLLBAR))
            return false;
        auto group = group_of(*focus);
        auto at = std::find(group.begin(), group.end(), focus) - group.begin();
        auto n = static_cast<std::ptrdiff_t>(group.size());
        for (std::ptrdiff_t step = 1; step < n; ++step) {
            Window* c = group[static_cast<std::size_t>((at + (backwards ? n - step : step)) % n)];
            if (!takes_focus(*c))
                continue;
            HWND target = c->handle;
            give_dialog_focus(target);
            if (Window* t = window_from_handle(target); t && (dialog_code(*t) & DLGC_RADIOBUTTON))
                send(target, BM_CLICK);
            return true;
        }
        return true;
    }

    void activate_control(std::vector<Window*> const& list, std::size_t i)
    {
        Window& c = *list[i];
        ULONG code = dialog_code(c);
        if (code & DLGC_STATIC) {
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (takes_focus(*list[j])) {
                    give_dialog_focus(list[j]->handle);
                    return;
                }
            return;
        }
        HWND target = c.handle;
        give_dialog_focus(target);
        if ((code & DLGC_BUTTON) && window_from_handle(target))
            send(target, BM_CLICK);
    }

    bool press_mnemonic(Window& dialog, char letter)
    {
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        auto list = dialog_controls(outermost_dialog(dialog));
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->enabled() && mnemonic_of(list[i]->text) == letter) {
                activate_control(list, i);
                return true;
            }
        }
        return false;
    }

    bool press_enter(Window& dialog)
    {
        Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
        if (focus && (dialog_code(*focus) & DLGC_PUSHBUTTON)) {
            send(focus->handle, BM_CLICK);
            return true;
        }
        for (Window* c : dialog_controls(dialog))
            if (c->enabled() && (dialog_code(*c) & DLGC_DEFAULT)) {
                send(c->handle, BM_CLICK);
                return true;
            }
        return false;
    }

    bool nested(Window const& dialog) { return dialog.parent && !is_desktop(*dialog.parent); }

}

ULONG dialog_code(Window& w) { return static_cast<ULONG>(LONGFROMMR(send(w.handle, WM_QUERYDLGCODE))); }

void give_dialog_focus(HWND control)
{
    WinSetFocus(HWND_DESKTOP, control);
    // A spin button passes the focus on to its field.
    Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
    if (focus && (dialog_code(*focus) & DLGC_ENTRYFIELD))
        send(focus->handle, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF));
}

Window& outermost_dialog(Window& dialog)
{
    Window* outermost = &dialog;
    for (Window* a = dialog.parent; a && !is_desktop(*a); a = a->parent)
        if (a->dialog)
            outermost = a;
    return *outermost;
}

std::vector<Window*> dialog_controls(Window& dialog)
{
    std::vector<Window*> out;
    collect(dialog, out);
    return out;
}

HWND first_tab_stop(Window& dialog)
{
    for (Window* c : dialog_controls(dialog))
        if (is_tab_stop(*c))
            return c->handle;
    return NULLHANDLE;
}

// Ctrl+PgUp and Ctrl+PgDn turn the pages of the dialog's notebook wherever the focus is in
// the dialog; from a control inside the notebook the key has reached it already.
bool turn_notebook_page(Window& dialog, MPARAM mp1, MPARAM mp2)
{
    static bool s_turning = false;
    if (s_turning || nested(dialog))
        return false;
    for (Window* c : dialog.children) {
        if (!c->window_class || c->window_class->name != WC_NOTEBOOK || !c->visible())
            continue;
        s_turning = true;
        bool const turned = LONGFROMMR(send(c->handle, WM_CHAR, mp1, mp2)) != 0;
        s_turning = false;
        return turned;
    }
    return false;
}

bool dialog_key(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    Window* dialog = window_from_handle(hwnd);
    USHORT flags = SHORT1FROMMP(mp1);
    if (!dialog || (flags & KC_KEYUP))
        return false;
    USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
    if (vkey == VK_TAB || vkey == VK_BACKTAB)
        return !ctrl && !alt && move_tab(*dialog, vkey == VK_BACKTAB || shift);
    if (!ctrl && !alt && (vkey == VK_LEFT || vkey == VK_UP || vkey == VK_RIGHT || vkey == VK_DOWN))
        return move_in_group(vkey == VK_LEFT || vkey == VK_UP);
    if (vkey == VK_NEWLINE || vkey == VK_ENTER)
        return press_enter(*dialog);
    if (ctrl && !alt && (vkey == VK_PAGEUP || vkey == VK_PAGEDOWN))
        return turn_notebook_page(*dialog, mp1, mp2);
    if (vkey == VK_ESC && !nested(*dialog)) {
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
    }
    ULONG ch = (flags & KC_CHAR) ? CHARFROMMP(mp1, mp2) : 0;
    if (ch > ' ' && ch < 0x7F && !ctrl) {
        Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
        bool takes_characters = focus && (dialog_code(*focus) & (DLGC_ENTRYFIELD | DLGC_SPINBUTTON));
        if (alt || !takes_characters)
            return press_mnemonic(*dialog, static_cast<char>(ch));
    }
    return false;
}

}
