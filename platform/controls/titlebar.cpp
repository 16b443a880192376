// WC_TITLEBAR: the frame's title bar. A press on it lets the frame track a move.
// Not implemented: TBM_SETHILITE/TBM_QUERYHILITE (the bar always looks active), maximise
// on a double click, the inactive look.
#include "controls/common.h"
#include "controls/register.h"

namespace controls {
namespace {

    void paint(HWND hwnd)
    {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL rect {};
        WinQueryWindowRect(hwnd, &rect);
        fill(hps, rect, colour_active);
        // A lighter line at the top and a dark one at the bottom give the bar some depth.
        line(hps, rect.xLeft, rect.yTop - 1, rect.xRight - 1, rect.yTop - 1, CLR_BLUE);
        line(hps, rect.xLeft, rect.yBottom, rect.xRight - 1, rect.yBottom, colour_black);
        auto title = window_text(hwnd);
        RECTL text = inset(rect, 2);
        WinDrawText(hps, -1, title.c_str(), &text, colour_white, colour_active, DT_CENTER | DT_VCENTER);
        WinEndPaint(hps);
    }

}

MRESULT TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        default_font(hwnd, title_bar_font);
        return MRFROMLONG(FALSE);
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
        // The frame runs the drag itself, so that every step passes its position checks.
        WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), WM_TRACKFRAME, MPFROMLONG(TF_MOVE), nullptr);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        return MRFROMLONG(TRUE);
    case WM_QUERYWINDOWPARAMS:
        return text_params(hwnd, msg, mp1);
    case WM_SETWINDOWPARAMS: {
        MRESULT result = text_params(hwnd, msg, mp1);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}
