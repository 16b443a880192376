// The Options page: background, edge snapping, frame controls, floating, units and the
// refresh time. Every control acts at once.
#include "bar/bar.h"
#include "notebook/notebook.h"
#include "pm/ctls.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/settings.h"

#include <cstdio>

namespace {

// Shows the bar's options and writes each change into myset as it happens, so nothing here waits
// for Apply. WM_INITDLG creates the slider in code and sets the boxes from myset. Later
// notifications reach OnClicked, which changes the setting, sets the box to match and, where
// needed, updates the bar or its timer.
constexpr ULONG ID_SHOWBACKGROUND = 119;
constexpr ULONG ID_AUTOPOSITION = 112;
constexpr ULONG ID_HIDEFRAMECTLS = 105;
constexpr ULONG ID_FLOATONTOP = 104;
constexpr ULONG ID_KB = 101;
constexpr ULONG ID_MB = 102;
constexpr ULONG ID_SLIDER = 103;
constexpr ULONG ID_REFRESHLABEL = 1;

// A tab stop, so the keyboard alone reaches it.
constexpr ULONG SliderStyle = WS_TABSTOP | SLS_HORIZONTAL | SLS_SNAPTOINCREMENT | SLS_BUTTONSLEFT;
// WS_VISIBLE is absent, so the slider stays hidden until CreateSlider has set it up.
static_assert(SliderStyle == 0x00020018);

// Ten increments, 0 to 9, for 1 to 10 seconds.
void CreateSlider(HWND hwnd)
{
    SLDCDATA sldcdata { 12, 10, 0, 0, 0 };
    // After its label in the tab order.
    HWND hwndSlider
        = WinCreateWindow(hwnd, WC_SLIDER, nullptr, SliderStyle, ScreenPixels(30), ScreenPixels(20), ScreenPixels(260),
            ScreenPixels(80), hwnd, WinWindowFromID(hwnd, ID_REFRESHLABEL), ID_SLIDER, &sldcdata, nullptr);
    // Position 0 is labelled 1 and position 9 is labelled 10; the longest label needs three bytes
    // with its zero.
    for (USHORT n = 0; n < 10; ++n) {
        char szText[4];
        std::snprintf(szText, sizeof szText, "%u", n + 1u);
        WinSendMsg(hwndSlider, SLM_SETSCALETEXT, MPFROMSHORT(n), MPFROMP(szText));
    }
    WinSendMsg(hwndSlider, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 10), nullptr);
    // Positions count from 0 and seconds from 1, so 5 seconds puts the arm at 4.
    // RefreshTimeChanged makes the opposite step.
    WinSendMsg(hwndSlider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
        MPFROMSHORT(static_cast<USHORT>((myset.ulRefreshSecs - 1) & 0xFFFF)));
    WinShowWindow(hwndSlider, TRUE);
}

void OnInitDlg(HWND hwnd)
{
    CreateSlider(hwnd);
    SetCheck(hwnd, ID_SHOWBACKGROUND, myset.fShowBackground);
    SetCheck(hwnd, ID_AUTOPOSITION, myset.fAutoPosition);
    SetCheck(hwnd, ID_FLOATONTOP, myset.fFloatOnTop);
    // Any value other than 1 or 2 leaves both unit boxes clear.
    SetCheck(hwnd, ID_KB, myset.ulUnits == 1);
    SetCheck(hwnd, ID_MB, myset.ulUnits == 2);
    SetCheck(hwnd, ID_HIDEFRAMECTLS, myset.fHideFrameCtls);
}

void ChooseUnits(HWND hwnd, LONG ulUnits)
{
    myset.ulUnits = ulUnits;
    // The pair is kept exclusive by hand: both boxes are set every time, so clicking the unit
    // already chosen leaves it checked.
    if (ulUnits == 1) {
        SetCheck(hwnd, ID_MB, 0);
        SetCheck(hwnd, ID_KB, 1);
    } else {
        SetCheck(hwnd, ID_MB, 1);
        SetCheck(hwnd, ID_KB, 0);
    }
    RefreshBar();
}

void RefreshTimeChanged(HWND hwnd)
{
    HWND hwndSlider = WinWindowFromID(hwnd, ID_SLIDER);
    ULONG ulPosition = LONGFROMMR(
        WinSendMsg(hwndSlider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
    myset.ulRefreshSecs = ulPosition + 1;
    // Position 4 gives 5 seconds and a period of 5000 ms. Reusing id 1 replaces the running timer,
    // so the new time applies at once.
    idTimer1 = WinStartTimer(hab, hwndMain, 1, myset.ulRefreshSecs * 1000);
}

void OnClicked(HWND hwnd, ULONG id)
{
    switch (id) {
    case ID_SHOWBACKGROUND:
        myset.fShowBackground = Toggled(myset.fShowBackground);
        SetCheck(hwnd, id, myset.fShowBackground);
        // The background is drawn in the bar's window, so that window must be repainted for the
        // change to show.
        WinInvalidateRect(hwndMain, nullptr, FALSE);
        break;
    case ID_AUTOPOSITION:
        myset.fAutoPosition = Toggled(myset.fAutoPosition);
        SetCheck(hwnd, id, myset.fAutoPosition);
        break;
    case ID_HIDEFRAMECTLS:
        // The flag is not changed here. The box is set after the call, so it shows the state
        // framecontrols left behind.
        framecontrols(hwndMain);
        SetCheck(hwnd, id, myset.fHideFrameCtls);
        break;
    case ID_FLOATONTOP:
        myset.fFloatOnTop = Toggled(myset.fFloatOnTop);
        SetCheck(hwnd, id, myset.fFloatOnTop);
        // The state goes to the parent of hwndMain, not to hwndMain itself.
        WinSetKeepAbove(WinQueryWindow(hwndMain, QW_PARENT), myset.fFloatOnTop != 0);
        break;
    case ID_KB:
        ChooseUnits(hwnd, 1);
        break;
    case ID_MB:
        ChooseUnits(hwnd, 2);
        break;
    case ID_SLIDER:
        RefreshTimeChanged(hwnd);
        break;
    }
}

}

MRESULT NotebookPage1DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        OnInitDlg(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // The slider's change code has the same value as BN_CLICKED, so one test admits both and
        // the id tells them apart.
        if (SHORT2FROMMP(mp1) == BN_CLICKED) // SLN_CHANGE for the slider
            OnClicked(hwnd, SHORT1FROMMP(mp1));
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
