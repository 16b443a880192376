// Dialogs from templates: a frame and its controls built from a DLGDEF resource in dialog
// units, the modal loop of WinProcessDlg, and the default dialog procedure.
//
// The template's first item is the dialog window: window styles and FS_ styles in flStyle,
// frame creation flags (FCF_) in flCreateFlags. Its size is the room for the controls, and
// the controls stand relative to that room's lower-left corner: the frame adds its border
// and title bar around it, so no control is hidden under them. Without FCF_SCREENALIGN a
// dialog with an owner is placed relative to the owner's lower-left corner. A dialog unit
// is a quarter of the font's average character width across and an eighth of its height up.
// Once WM_INITDLG has run, the controls are fitted to what they show (dialog_fit.cpp).
#include "base/resource.h"
#include "base/trace.h"
#include "base/window_thread.h"
#include "gpi/space.h"
#include "pm/gpi.h"
#include "pm/internal.h"
#include "pm/pm.h"
#include "pm/sysvalue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace pm {

namespace {

    constexpr char default_dialog_font[] = "9.WarpSans";

    struct Units {
        LONG char_width { 6 };
        LONG char_height { 16 };
        LONG x(LONG du) const { return du * char_width / 4; }
        LONG y(LONG du) const { return du * char_height / 8; }
    };

    Units units_for(std::string const& font)
    {
        Units units;
        gpi::Target target;
        target.font = font;
        HPS hps = gpi::create_space(target);
        FONTMETRICS metrics {};
        if (hps && GpiQueryFontMetrics(hps, sizeof metrics, &metrics) && metrics.lAveCharWidth > 0
            && metrics.lMaxBaselineExt > 0) {
            // Whole pixels of the 96-dpi font grown by the display's scale: a dialog keeps the
            // proportions of its 96-dpi layout, and those of what a program places in pixels.
            double const scale = display_scale();
            auto unscaled = [scale](LONG v) { return std::max<LONG>(1, std::lround(v / scale)); };
            units.char_width = scaled(unscaled(metrics.lAveCharWidth), scale);
            units.char_height = scaled(unscaled(metrics.lMaxBaselineExt), scale);
        }
        if (hps)
            gpi::destroy_space(hps);
        return units;
    }

    // A PRESPARAMS block holding one font, for WinCreateWindow.
    std::vector<BYTE> font_block(PCSZ font)
    {
        std::vector<BYTE> block;
        if (!font)
            return block;
        ULONG cb = static_cast<ULONG>(std::strlen(font) + 1);
        ULONG total = 8 + cb;
        ULONG id = PP_FONTNAMESIZE;
        block.resize(4 + total);
        std::memcpy(block.data(), &total, 4);
        std::memcpy(block.data() + 4, &id, 4);
        std::memcpy(block.data() + 8, &cb, 4);
        std::memcpy(block.data() + 12, font, cb);
        return block;
    }

    void create_items(HWND dialog, DLGDEF const& def, Units const& units, POINTL offset)
    {
        for (ULONG i = 1; i < def.cItems; ++i) {
            auto const& item = def.items[i];
            auto presparams = font_block(item.pszFont);
            HWND control
                = WinCreateWindow(dialog, item.pszClass, item.pszText, item.flStyle, offset.x + units.x(item.x),
                    offset.y + units.y(item.y), units.x(item.cx), units.y(item.cy), dialog, HWND_BOTTOM, item.id,
                    const_cast<void*>(item.pCtlData), presparams.empty() ? nullptr : presparams.data());
            if (!control)
                TRACE(
                    Warn, "dialog item %u of class %s not created", item.id, item.pszClass ? item.pszClass : "(null)");
        }
    }

    // A decimal number in the range of a signed or unsigned 16-bit value, blanks around it allowed.
    std::optional<LONG> parse_short(char const* text, BOOL is_signed)
    {
        while (*text == ' ')
            ++text;
        bool negative = *text == '-';
        if (negative && !is_signed)
            return std::nullopt;
        if (*text == '-' || *text == '+')
            ++text;
        if (*text < '0' || *text > '9')
            return std::nullopt;
        LONG value = 0;
        for (; *text >= '0' && *text <= '9'; ++text) {
            value = value * 10 + (*text - '0');
            if (value > 65535)
                return std::nullopt;
        }
        while (*text == ' ')
            ++text;
        if (*text)
            return std::nullopt;
        if (negative)
            value = -value;
        LONG low = is_signed ? -32768 : 0, high = is_signed ? 32767 : 65535;
        if (value < low || value > high)
            return std::nullopt;
        return value;
    }

    // Grows the frame by its border and title bar, keeping its lower-left corner; answers where
    // the room for the controls begins.
    POINTL wrap_frame_around(HWND dialog)
    {
        Window* w = window_from_handle(dialog);
        RECTL room { 0, 0, w->cx, w->cy };
        WinCalcFrameRect(dialog, &room, FALSE);
        if ((w = window_from_handle(dialog)))
            set_window_pos(*w, NULLHANDLE, w->x, w->y, room.xRight - room.xLeft, room.yTop - room.yBottom, SWP_SIZE);
        if ((w = window_from_handle(dialog)))
            layout_frame(*w);
        return { -room.xLeft, -room.yBottom };
    }

    POINTL dialog_origin(HWND parent, HWND owner, ULONG flags, POINTL at)
    {
        Window* o = window_from_handle(owner);
        if (parent != HWND_DESKTOP || (flags & FCF_SCREENALIGN) || !o || is_desktop(*o))
            return at;
        POINTL base = screen_origin(*o);
        return { base.x + at.x, base.y + at.y };
    }

    // WM_INITDLG's rule: when the procedure answers FALSE, the first tab stop is to take the
    // focus, which it does once the dialog shows.
    void initialize(HWND dialog, PVOID create_params)
    {
        Window* w = window_from_handle(dialog);
        HWND first = first_tab_stop(*w);
        bool procedure_set_focus = LONGFROMMR(send(dialog, WM_INITDLG, MPFROMHWND(first), create_params));
        if ((w = window_from_handle(dialog)) && !procedure_set_focus)
            w->dialog->first_focus = first;
    }

    void take_first_focus(HWND dialog)
    {
        Window* w = window_from_handle(dialog);
        if (!w || !w->dialog || !is_showing(*w))
            return;
        HWND first = std::exchange(w->dialog->first_focus, NULLHANDLE);
        if (Window* f = window_from_handle(first); f && is_descendant(*f, *w))
            give_dialog_focus(first);
    }

    // The owner's top-level window, when it is another than the dialog's own.
    Window* owner_top_level(Window& dialog)
    {
        Window* owner = window_from_handle(dialog.owner);
        Window* top = owner ? top_level_window(*owner) : nullptr;
        return top && top != top_level_window(dialog) ? top : nullptr;
    }

    // The dialogs whose modal loops run, innermost last.
    std::vector<HWND>& running_dialogs()
    {
        static std::vector<HWND> s_running;
        return s_running;
    }

    // The owner's top-level window, when the dialog is to disable it while it runs.
    HWND owner_to_disable(Window& dialog)
    {
        Window* top = owner_top_level(dialog);
        return top && top->enabled() ? top->handle : NULLHANDLE;
    }

    // The focus goes back where it was; when it was nowhere (the owner never had it), the
    // owner's top-level window takes it, so the keyboard does not stay with a closed dialog.
    void give_focus_back(HWND previous_focus, HWND owner_top)
    {
        if (previous_focus && WinIsWindow(NULLHANDLE, previous_focus)) {
            WinSetFocus(HWND_DESKTOP, previous_focus);
            return;
        }
        Window* top = window_from_handle(owner_top);
        if (top && top->visible())
            WinSetWindowPos(owner_top, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
    }

}

Window* modal_dialog_over(Window& top)
{
    auto const& running = running_dialogs();
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        Window* dialog = window_from_handle(*it);
        if (!dialog || !dialog->visible())
            continue;
        Window* owner = owner_top_level(*dialog);
        for (int depth = 0; owner && depth < 16; ++depth) {
            if (owner == &top)
                return dialog;
            owner = owner_top_level(*owner);
        }
    }
    return nullptr;
}

bool make_dialog(HWND frame, PFNWP procedure)
{
    Window* w = window_from_handle(frame);
    if (!w || !w->is_frame || !procedure)
        return false;
    w->dialog = DialogState {};
    w->dialog->focus_before = WinQueryFocus(HWND_DESKTOP);
    w->procedure = procedure;
    return true;
}

}

using namespace pm;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams)
{
    if (!base::window_thread_only("WinLoadDlg"))
        return NULLHANDLE;
    auto const* def = static_cast<DLGDEF const*>(base::find_resource(RT_DIALOG, idDlg));
    if (!def || def->cItems == 0 || !def->items) {
        TRACE(Warn, "WinLoadDlg: no dialog template %u", idDlg);
        return NULLHANDLE;
    }
    HWND focus_before = WinQueryFocus(HWND_DESKTOP);
    auto const& head = def->items[0];
    Units units = units_for(head.pszFont ? head.pszFont : default_dialog_font);
    ULONG flags = head.flCreateFlags | ((head.flStyle & FS_DLGBORDER) ? FCF_DLGBORDER : 0);
    FRAMECDATA data { sizeof(FRAMECDATA), flags, static_cast<USHORT>(hmod), static_cast<USHORT>(idDlg) };
    auto presparams = font_block(head.pszFont);
    HWND parent = hwndParent ? hwndParent : HWND_DESKTOP;
    POINTL at = dialog_origin(parent, hwndOwner, flags, { units.x(head.x), units.y(head.y) });
    HWND dialog = WinCreateWindow(parent, WC_FRAME, head.pszText, head.flStyle & 0xFFFF0000 & ~WS_VISIBLE, at.x, at.y,
        units.x(head.cx), units.y(head.cy), hwndOwner, HWND_TOP, head.id, &data,
        presparams.empty() ? nullptr : presparams.data());
    if (!dialog)
        return NULLHANDLE;
    Window* w = window_from_handle(dialog);
    w->dialog = DialogState {};
    w->dialog->focus_before = focus_before;
    if (pfnDlgProc)
        w->procedure = pfnDlgProc;
    WinCreateFrameControls(dialog, &data, head.pszText);
    POINTL offset = wrap_frame_around(dialog);
    create_items(dialog, *def, units, offset);
    initialize(dialog, pCreateParams);
    if ((w = window_from_handle(dialog)))
        fit_controls(*w, units.char_height);
    if (WinIsWindow(NULLHANDLE, dialog) && (head.flStyle & WS_VISIBLE)) {
        WinShowWindow(dialog, TRUE);
        take_first_focus(dialog);
    }
    return WinIsWindow(NULLHANDLE, dialog) ? dialog : NULLHANDLE;
}

// Runs the dialog's own loop until WinDismissDlg; the owner's top-level window is disabled
// meanwhile. The program's other windows go on receiving their messages, timers included.
// A dialog run from inside another's loop ends first: each loop waits for its own dialog.
ULONG WinProcessDlg(HWND hwndDlg)
{
    if (!base::window_thread_only("WinProcessDlg"))
        return 0;
    Window* w = window_from_handle(hwndDlg);
    if (!w || !w->dialog)
        return DID_ERROR;
    HWND previous_focus = w->dialog->focus_before;
    Window* owner = owner_top_level(*w);
    HWND owner_handle = owner ? owner->handle : NULLHANDLE;
    HWND owner_top = owner_to_disable(*w);
    if (owner_top)
        WinEnableWindow(owner_top, FALSE);
    w->dialog->dismissed = false;
    running_dialogs().push_back(hwndDlg);
    WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    take_first_focus(hwndDlg);
    // Showing the frame may give it the focus itself: that is no control's focus either.
    Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
    if ((w = window_from_handle(hwndDlg)) && !(focus && focus != w && is_descendant(*focus, *w))) {
        HWND first = first_tab_stop(*w);
        if (first)
            give_dialog_focus(first);
        else
            WinSetFocus(HWND_DESKTOP, hwndDlg);
    }
    QMSG qmsg {};
    while ((w = window_from_handle(hwndDlg)) && w->dialog && !w->dialog->dismissed) {
        if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
            post(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2); // the program's own loop must see it too
            break;
        }
        WinDispatchMsg(NULLHANDLE, &qmsg);
    }
    ULONG result = (w && w->dialog && w->dialog->dismissed) ? w->dialog->result : DID_ERROR;
    std::erase(running_dialogs(), hwndDlg);
    if (owner_top && WinIsWindow(NULLHANDLE, owner_top))
        WinEnableWindow(owner_top, TRUE);
    give_focus_back(previous_focus, owner_handle);
    return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams)
{
    HWND dialog = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dialog)
        return DID_ERROR;
    ULONG result = WinProcessDlg(dialog);
    WinDestroyWindow(dialog);
    return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult)
{
    if (!base::window_thread_only("WinDismissDlg"))
        return FALSE;
    Window* w = window_from_handle(hwndDlg);
    if (!w || !w->dialog)
        return FALSE;
    w->dialog->dismissed = true;
    w->dialog->result = usResult;
    WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

// Commands end a top-level dialog with their id (a nested one, a notebook's page, stays);
// closing it is DID_CANCEL; the keys are the dialog manager's; the rest is the frame's.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = window_from_handle(hwndDlg);
    if (!w)
        return nullptr;
    bool nested = w->parent && !is_desktop(*w->parent);
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (!nested)
            WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CHAR:
        if (dialog_key(hwndDlg, mp1, mp2))
            return MRFROMLONG(TRUE);
        return nested ? WinDefWindowProc(hwndDlg, msg, mp1, mp2) : MRFROMLONG(FALSE);
    case WM_QUERYDLGCODE:
        return nullptr;
    default:
        return frame_procedure(hwndDlg, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    if (!item) {
        if (pszText && lMaxText > 0)
            pszText[0] = '\0';
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(item, lMaxText, pszText));
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned)
{
    char text[32] = {};
    if (!pResult || !WinWindowFromID(hwndDlg, idItem))
        return FALSE;
    WinQueryDlgItemText(hwndDlg, idItem, sizeof text, text);
    auto value = parse_short(text, fSigned);
    if (!value)
        return FALSE;
    *pResult = static_cast<SHORT>(*value);
    return TRUE;
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned)
{
    char text[16];
    if (fSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<SHORT>(usValue)));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(usValue));
    return WinSetDlgItemText(hwndDlg, idItem, text);
}
