// The Display page: which items the bar shows. Every check box acts at once.
#include "bar/bar.h"
#include "notebook/notebook.h"
#include "pm/ctls.h"
#include "pm/win.h"
#include "shell/settings.h"

#include <iterator>

namespace {

// The check boxes in the order the page sets them, with the flag each one mirrors.
struct Item {
    ULONG id;
    LONG SETTINGS::*pfShow;
};
// clang-format off
constexpr Item Items[] = {
    { 106, &SETTINGS::fShowDate },   { 107, &SETTINGS::fShowTime },   { 108, &SETTINGS::fShowVMem },
    { 114, &SETTINGS::fShowPMem },   { 109, &SETTINGS::fShowSwap },   { 110, &SETTINGS::fShowDisk },
    { 116, &SETTINGS::fShowUptime }, { 118, &SETTINGS::fShowSeconds },
};
// clang-format on

void OnClicked(HWND hwnd, ULONG id)
{
    for (Item const& item : Items) {
        if (item.id != id)
            continue;
        LONG& fShow = myset.*item.pfShow;
        fShow = Toggled(fShow);
        SetCheck(hwnd, id, fShow);
        RefreshBar();
        return;
    }
}

}

MRESULT pfnOptions2(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        for (Item const& item : Items)
            SetCheck(hwnd, item.id, myset.*item.pfShow);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            OnClicked(hwnd, SHORT1FROMMP(mp1));
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
