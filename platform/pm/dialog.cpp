// Dialogs from templates: a frame and its controls built from a DLGDEF resource in dialog
// units, the modal loop of WinProcessDlg, and the default dialog procedure.
//
// The template's first item is the dialog window. Its flStyle carries window styles in the
// high word and frame creation flags (FCF_TITLEBAR, FCF_SYSMENU, FCF_DLGBORDER ...) in the
// low word. A dialog unit is a quarter of the font's average character width across and an
// eighth of its height up.
#include <cstring>

#include "base/resource.h"
#include "base/trace.h"
#include "gpi/space.h"
#include "pm/gpi.h"
#include "pm/internal.h"
#include "pm/pm.h"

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
    if (hps && GpiQueryFontMetrics(hps, sizeof metrics, &metrics) && metrics.lAveCharWidth > 0 &&
        metrics.lMaxBaselineExt > 0) {
        units.char_width = metrics.lAveCharWidth;
        units.char_height = metrics.lMaxBaselineExt;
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

HWND first_tab_stop(HWND dialog)
{
    Window* w = window_from_handle(dialog);
    if (!w)
        return NULLHANDLE;
    for (Window* c : w->children)
        if ((c->style & WS_TABSTOP) && c->visible() && c->enabled())
            return c->handle;
    return NULLHANDLE;
}

void create_items(HWND dialog, DLGDEF const& def, Units const& units)
{
    for (ULONG i = 1; i < def.cItems; ++i) {
        auto const& item = def.items[i];
        auto presparams = font_block(item.pszFont);
        HWND control = WinCreateWindow(dialog, item.pszClass, item.pszText, item.flStyle, units.x(item.x),
                                       units.y(item.y), units.x(item.cx), units.y(item.cy), dialog, HWND_BOTTOM,
                                       item.id, nullptr, presparams.empty() ? nullptr : presparams.data());
        if (!control)
            TRACE(Warn, "dialog item %u of class %s not created", item.id, item.pszClass ? item.pszClass : "(null)");
    }
}

}

}

using namespace pm;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams)
{
    auto const* def = static_cast<DLGDEF const*>(base::find_resource(RT_DIALOG, idDlg));
    if (!def || def->cItems == 0 || !def->items) {
        TRACE(Warn, "WinLoadDlg: no dialog template %u", idDlg);
        return NULLHANDLE;
    }
    auto const& head = def->items[0];
    Units units = units_for(head.pszFont ? head.pszFont : default_dialog_font);
    ULONG flags = head.flStyle & 0xFFFF;
    FRAMECDATA data { sizeof(FRAMECDATA), flags, static_cast<USHORT>(hmod), static_cast<USHORT>(idDlg) };
    auto presparams = font_block(head.pszFont);
    HWND dialog = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, head.pszText,
                                  head.flStyle & 0xFFFF0000 & ~WS_VISIBLE, units.x(head.x), units.y(head.y),
                                  units.x(head.cx), units.y(head.cy), hwndOwner, HWND_TOP, head.id, &data,
                                  presparams.empty() ? nullptr : presparams.data());
    if (!dialog)
        return NULLHANDLE;
    Window* w = window_from_handle(dialog);
    w->dialog = DialogState {};
    if (pfnDlgProc)
        w->procedure = pfnDlgProc;
    WinCreateFrameControls(dialog, &data, head.pszText);
    if ((w = window_from_handle(dialog)))
        layout_frame(*w);
    create_items(dialog, *def, units);
    HWND focus = first_tab_stop(dialog);
    if (!send(dialog, WM_INITDLG, MPFROMHWND(focus), pCreateParams) && focus)
        WinSetFocus(HWND_DESKTOP, focus);
    if (WinIsWindow(NULLHANDLE, dialog) && (head.flStyle & WS_VISIBLE))
        WinShowWindow(dialog, TRUE);
    return WinIsWindow(NULLHANDLE, dialog) ? dialog : NULLHANDLE;
}

// Runs the dialog's own loop until WinDismissDlg; the owner's window is disabled meanwhile.
// The program's other windows go on receiving their messages, timers included.
ULONG WinProcessDlg(HWND hwndDlg)
{
    Window* w = window_from_handle(hwndDlg);
    if (!w || !w->dialog)
        return DID_ERROR;
    HWND previous_focus = WinQueryFocus(HWND_DESKTOP);
    HWND owner_top = NULLHANDLE;
    if (Window* owner = window_from_handle(w->owner))
        if (Window* top = top_level_window(*owner); top && top->enabled() && top->handle != hwndDlg)
            owner_top = top->handle;
    if (owner_top)
        WinEnableWindow(owner_top, FALSE);
    WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
    if ((w = window_from_handle(hwndDlg)) && !(focus && is_descendant(*focus, *w))) {
        HWND first = first_tab_stop(hwndDlg);
        WinSetFocus(HWND_DESKTOP, first ? first : hwndDlg);
    }
    QMSG qmsg {};
    while ((w = window_from_handle(hwndDlg)) && w->dialog && !w->dialog->dismissed) {
        if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
            post(NULLHANDLE, WM_QUIT); // the program's own loop must see it too
            break;
        }
        WinDispatchMsg(NULLHANDLE, &qmsg);
    }
    ULONG result = (w && w->dialog && w->dialog->dismissed) ? w->dialog->result : DID_ERROR;
    if (owner_top)
        WinEnableWindow(owner_top, TRUE);
    if (previous_focus && WinIsWindow(NULLHANDLE, previous_focus))
        WinSetFocus(HWND_DESKTOP, previous_focus);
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
    Window* w = window_from_handle(hwndDlg);
    if (!w || !w->dialog)
        return FALSE;
    w->dialog->dismissed = true;
    w->dialog->result = usResult;
    WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

// Commands end the dialog with their id; closing it or Esc is DID_CANCEL; the rest is the frame's.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CHAR:
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC) {
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return MRFROMLONG(TRUE);
        }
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
