// The About page: credits, the icon, and the version line placed from the font's size.
#include "notebook/notebook.h"
#include "pm/ctls.h"
#include "pm/gpi.h"
#include "pm/win.h"
#include "shell/version.h"

#include <cstdio>
#include <cstring>

namespace {

// n em-widths wide, centred on the page, two em-heights high, seven below the top.
void CreateVersionLabel(HWND hwnd)
{
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm {};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    CHAR szVersion[40];
    std::snprintf(szVersion, sizeof szVersion, "Orvel Version %s.%s", szVersionMajor, szVersionMinor);
    auto const n = static_cast<LONG>(std::strlen(szVersion));
    WinCreateWindow(hwnd, WC_STATIC, szVersion, WS_VISIBLE | SS_TEXT | DT_CENTER, rect.xRight / 2 - (n / 2) * fm.lEmInc,
        rect.yTop - 7 * fm.lEmHeight, n * fm.lEmInc, 2 * fm.lEmHeight, hwnd, HWND_TOP, 0, nullptr, nullptr);
    WinReleasePS(hps);
}

}

MRESULT NotebookPage2DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG)
        CreateVersionLabel(hwnd);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
