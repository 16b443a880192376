// Painting the bar and fitting its frame to the text.
#include "bar/bar.h"
#include "pm/gpi.h"
#include "pm/win.h"
#include "shell/settings.h"
#include "status/bartext.h"

#include <cstring>

// Paints the bar and fits its frame, both from the shared szBar. UpdateWindow covers the whole
// client area before drawing the text over it. SizeWindow measures the same string, so it has to
// run after szBar changes and after xWidth holds the button's reserve.
static constexpr LONG PatternId = 1;

static void PaintBackground(HPS hps, RECTL const& rcl, LONG lBack)
{
    if (myset.fShowBackground) {
        GpiSetBitmapId(hps, hbmbg, PatternId);
        GpiSetPatternSet(hps, PatternId);
        POINTL origin { 0, 0 };
        GpiMove(hps, &origin);
        POINTL corner { rcl.xRight, rcl.yTop };
        GpiBox(hps, DRO_FILL, &corner, 0, 0);
    } else {
        WinFillRect(hps, &rcl, lBack);
    }
}

BOOL UpdateWindow(HWND hwnd, HPS hps)
{
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG lFore = GpiQueryColorIndex(hps, 0, static_cast<LONG>(myset.ulFgColor));
    LONG lBack = GpiQueryColorIndex(hps, 0, static_cast<LONG>(myset.ulBgColor));
    PaintBackground(hps, rcl, lBack);
    // The background has covered the full width; only the text is kept off the button's strip.
    rcl.xRight -= xWidth;
    WinDrawText(hps, -1, szBar, &rcl, lFore, lBack, DT_LEFT | DT_VCENTER);
    return TRUE;
}

void SizeWindow(HWND hwnd)
{
    HWND hwndFrameWnd = WinQueryWindow(hwnd, QW_PARENT);
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm {};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    POINTL aptl[TXTBOX_COUNT] {};
    GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(szBar)), szBar, TXTBOX_COUNT, aptl);
    WinReleasePS(hps);

    // Text 200 pixels wide with an xWidth of 17 needs a client area 217 wide, which is then
    // converted to the frame's outer size.
    RECTL rcl { 0, 0, aptl[TXTBOX_BOTTOMRIGHT].x + xWidth, fm.lMaxBaselineExt };
    WinCalcFrameRect(hwndFrameWnd, &rcl, FALSE);
    WinSetWindowPos(hwndFrameWnd, NULLHANDLE, winpos.x, winpos.y, rcl.xRight - rcl.xLeft, rcl.yTop - rcl.yBottom,
        SWP_SIZE | SWP_MOVE);
}
