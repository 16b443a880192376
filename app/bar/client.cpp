// The bar's client window: timers, the mail button, mouse and menu commands, dropped
// fonts and colours, and the settings save when it goes away.
#include "bar/bar.h"
#include "kernel/dos.h"
#include "mail/mail.h"
#include "notebook/notebook.h"
#include "pm/ctls.h"
#include "pm/gpi.h"
#include "pm/win.h"
#include "resources/ids.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/bartext.h"
#include "status/probes.h"

#include <cstring>

HWND hwndMain;
HWND hwndButton;
HWND hwndMenu;
HBITMAP hbm;
HBITMAP hbm2;
HBITMAP hcbm;
HBITMAP hbmbg;
SWP winpos;
LONG xWidth;
ULONG ulTextLen;
ULONG ulNewTextLen;
ULONG idTimer1, idTimer2, idTimer3;

static HWND hwndFrame;

static constexpr ULONG RefreshTimer = 1;
static constexpr ULONG MailTimer = 2;
static constexpr ULONG FloatTimer = 3;
static constexpr ULONG MailCheckStack = 32768;
static constexpr PCSZ MenuFont = "9.WarpSans Bold";

// The block of one presentation parameter that the button is created with.
struct ButtonPresParams {
    ULONG cb;
    ULONG id;
    ULONG cbValue;
    ULONG value;
};

LONG ScreenPixels(LONG lPixels) { return lPixels * WinQuerySysValue(HWND_DESKTOP, SV_CXICON) / 32; }

// Each check runs on a thread of its own; nothing waits for it.
static void StartMailCheck()
{
    TID tid;
    DosCreateThread(&tid, ChkPop, 0, CREATE_READY, MailCheckStack);
}

static void LoadBitmaps(HWND hwnd, LONG& lButtonColorIndex)
{
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    hbmbg = GpiLoadBitmap(hps, NULLHANDLE, IDB_PATTERN, ScreenPixels(20), ScreenPixels(20));
    hbm = GpiLoadBitmap(hps, NULLHANDLE, IDB_NOMAIL, ScreenPixels(14), ScreenPixels(10));
    hcbm = hbm;
    hbm2 = GpiLoadBitmap(hps, NULLHANDLE, IDB_NEWMAIL, ScreenPixels(14), ScreenPixels(10));
    lButtonColorIndex = GpiQueryColorIndex(hps, 0, static_cast<LONG>(myset.ulBgColor));
    WinEndPaint(hps);
}

static void CreateMailButton(HWND hwnd, LONG lColorIndex)
{
    ButtonPresParams pp { 12, PP_FOREGROUNDCOLORINDEX, 4, static_cast<ULONG>(lColorIndex) };
    hwndButton = WinCreateWindow(hwnd, WC_BUTTON, "#20", BS_PUSHBUTTON | BS_BITMAP | BS_NOPOINTERFOCUS | BS_NOBORDER, 0,
        0, ScreenPixels(14), ScreenPixels(10), hwnd, HWND_TOP, ID_MAILBUTTON, nullptr, &pp);
}

static void OnCreate(HWND hwnd)
{
    hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    hwndMain = hwnd;
    LONG lColorIndex = 0;
    LoadBitmaps(hwnd, lColorIndex);
    CreateMailButton(hwnd, lColorIndex);
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof myset.szFont, myset.szFont);
    winpos.x = myset.swp.x;
    winpos.y = myset.swp.y;
    CopyText(szOldBar, szBar);
    BarText();
    ulTextLen = static_cast<ULONG>(std::strlen(szBar));
    RECTL rcl;
    WinQueryWindowRect(hwndButton, &rcl);
    xWidth += 3 + (rcl.xRight - rcl.xLeft);
    SizeWindow(hwnd);
    idTimer1 = WinStartTimer(hab, hwnd, RefreshTimer, myset.ulRefreshSecs * 1000);
    if (myset.fCheckMail)
        idTimer2 = WinStartTimer(hab, hwnd, MailTimer, MailPollPeriod());
    idTimer3 = WinStartTimer(hab, hwnd, FloatTimer, 1000);
    WinSetKeepAbove(hwndFrame, myset.fFloatOnTop != 0);
}

// Recomposes the text and invalidates the text area, leaving the button's strip alone.
static void RefreshText(HWND hwnd)
{
    ulTextLen = static_cast<ULONG>(std::strlen(szBar));
    BarText();
    ulNewTextLen = static_cast<ULONG>(std::strlen(szBar));
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    rcl.xRight -= xWidth;
    WinInvalidateRect(hwnd, &rcl, FALSE);
}

// The window manager is asked to keep the bar above as well; the raise stays for those
// that ignore the request.
static void FloatOnTop()
{
    WinSetKeepAbove(hwndFrame, myset.fFloatOnTop != 0);
    if (myset.fFloatOnTop && !WinIsWindowVisible(hwndMenu))
        WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

static void OnTimer(HWND hwnd, USHORT id)
{
    switch (id) {
    case RefreshTimer:
        RefreshText(hwnd);
        break;
    case MailTimer:
        if (myset.fCheckMail)
            StartMailCheck();
        break;
    case FloatTimer:
        FloatOnTop();
        break;
    }
}

static void OnPaint(HWND hwnd)
{
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (ulTextLen != ulNewTextLen)
        SizeWindow(hwnd);
    if (std::strcmp(szOldBar, szBar) != 0)
        UpdateWindow(hwnd, hps);
    WinEndPaint(hps);
}

static void PlaceMailButton(MPARAM mp2)
{
    LONG cx = SHORT1FROMMP(mp2);
    LONG cy = SHORT2FROMMP(mp2);
    RECTL rcl;
    WinQueryWindowRect(hwndButton, &rcl);
    LONG w = rcl.xRight - rcl.xLeft;
    LONG h = rcl.yTop - rcl.yBottom;
    auto y = static_cast<SHORT>(cy / 2 - h / 2);
    WinSetWindowPos(hwndButton, HWND_TOP, cx - w - 3, y, 0, 0, SWP_MOVE | SWP_SHOW);
    // Once WM_CREATE has set the reserve, it follows the button, which a change of the
    // screen's resolution resizes with the bar.
    if (xWidth != 0)
        xWidth = 3 + w;
}

// Steps myset.chDrive to the next usable drive, C up to the last drive of the run and
// round again. A letter below the run (NUL from an empty settings file) counts up to it
// first. When no letter passes, the search stops at the first one tried twice and the
// drive stays as it was.
static void NextDrive(HWND hwnd)
{
    signed char const chStart = myset.chDrive;
    auto const last = static_cast<unsigned>('A' + i - 1);
    bool fTried[256] = {};
    for (;;) {
        auto c = static_cast<unsigned>(static_cast<unsigned char>(myset.chDrive));
        unsigned next = c >= last ? 'C' : c + 1;
        if (fTried[next])
            break;
        fTried[next] = true;
        myset.chDrive = static_cast<signed char>(next);
        if (check_drive(myset.chDrive) != -1) {
            CopyText(szOldBar, szBar);
            BarText();
            SizeWindow(hwnd);
            return;
        }
    }
    myset.chDrive = chStart;
}

static void ShowContextMenu(HWND hwnd, MPARAM mp1)
{
    // The menu is loaded afresh each time; the one shown before goes first.
    if (hwndMenu && !WinIsWindowVisible(hwndMenu))
        WinDestroyWindow(hwndMenu);
    hwndMenu = WinLoadMenu(hwnd, NULLHANDLE, IDM_POPUP);
    WinSetPresParam(hwndMenu, PP_FONTNAMESIZE, 15, const_cast<char*>(MenuFont));
    WinPopupMenu(hwnd, hwnd, hwndMenu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), 0,
        PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

// A dropped colour or font: only colours and the font are taken over; a font refits the bar.
static void TakePresParam(HWND hwnd, ULONG id)
{
    ULONG found = 0;
    if (id == PP_FOREGROUNDCOLOR || id == PP_BACKGROUNDCOLOR) {
        ULONG value = 0;
        WinQueryPresParam(hwnd, id, 0, &found, sizeof value, &value, 0);
        if (found == id)
            (id == PP_FOREGROUNDCOLOR ? myset.ulFgColor : myset.ulBgColor) = value;
    } else {
        CHAR szFont[sizeof myset.szFont] = {};
        WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof szFont - 1, szFont, 0);
        if (found == PP_FONTNAMESIZE) {
            CopyText(myset.szFont, szFont);
            SizeWindow(hwndMain);
        }
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

static MRESULT OnCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (SHORT1FROMMP(mp1)) {
    case IDM_SETTINGS:
        if (!RaiseOpenNotebook())
            WinDlgBox(HWND_DESKTOP, hwndMain, NotebookDlgProc, NULLHANDLE, IDD_NOTEBOOK, nullptr);
        break;
    case IDM_COPY:
        copytoclip();
        return nullptr;
    case IDM_CHECKPOP:
        StartMailCheck();
        return nullptr;
    case IDM_CLOSE:
        WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    case ID_MAILBUTTON:
        LaunchMailreader(hwnd);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static void OnDestroy(HWND hwnd)
{
    WinStopTimer(hab, hwnd, idTimer1);
    WinStopTimer(hab, hwnd, idTimer2);
    WinStopTimer(hab, hwnd, idTimer3);
    SaveSettings(hwndFrame, hwnd);
}

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        break;
    case WM_TIMER:
        // The default procedure has nothing to do for the bar's own timers.
        OnTimer(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_PAINT:
        OnPaint(hwnd);
        return nullptr;
    case WM_MOVE:
        WinQueryWindowPos(hwndFrame, &winpos);
        break;
    case WM_SIZE:
        PlaceMailButton(mp2);
        break;
    case WM_COMMAND:
        return OnCommand(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
        if (LONGFROMMP(mp1) != PP_FOREGROUNDCOLOR && LONGFROMMP(mp1) != PP_BACKGROUNDCOLOR
            && LONGFROMMP(mp1) != PP_FONTNAMESIZE)
            break;
        TakePresParam(hwnd, LONGFROMMP(mp1));
        return nullptr;
    case WM_BUTTON1DBLCLK:
        NextDrive(hwnd);
        break;
    case WM_BUTTON1MOTIONSTART:
        WinSendMsg(hwndFrame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        return nullptr;
    case WM_CONTEXTMENU:
        ShowContextMenu(hwnd, mp1);
        return nullptr;
    case WM_DESTROY:
        OnDestroy(hwnd);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
