// The frame subclass: edge snapping, and the frame controls switched on and off.
#include <algorithm>
#include <limits>

#include "bar/bar.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/settings.h"

// The frame grows or shrinks by this much when its controls come or go.
static constexpr LONG FrameControlsHeight = 25;

static LONG ClampToLong(long long value)
{
    return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Pulls a proposed position that comes within the snap distance of a screen edge, or lies
// beyond it, onto that edge. Left and bottom are tested first, so right and top win. The sums
// are taken in 64 bits, so no snap distance from a damaged record can overflow them.
static void SnapToEdges(SWP& swp)
{
    long long const cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    long long const cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    long long x = swp.x, y = swp.y;
    long long const cx = swp.cx, cy = swp.cy;
    if (x <= myset.cxSnap)
        x = 0;
    if (y <= myset.cySnap)
        y = 0;
    if (x >= cxScreen - cx - myset.cxSnap)
        x = cxScreen - cx;
    if (y >= cyScreen - cy - myset.cySnap)
        y = cyScreen - cy;
    swp.x = ClampToLong(x);
    swp.y = ClampToLong(y);
}

MRESULT FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_ADJUSTFRAMEPOS:
        if (myset.fAutoPosition == 1)
            SnapToEdges(*static_cast<PSWP>(PVOIDFROMMP(mp1)));
        return MRFROMLONG(1);
    }
    return OldpFrame(hwnd, msg, mp1, mp2);
}

static void ResizeFrameBy(HWND hwndFrame, LONG dy)
{
    SWP swp;
    WinQueryWindowPos(hwndFrame, &swp);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, swp.cx, swp.cy + dy, SWP_SIZE);
}

void framecontrols(HWND hwnd)
{
    HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    if (myset.fHideFrameCtls == 0) {
        HWND hwndSysMenu = WinWindowFromID(hwndFrame, FID_SYSMENU);
        HWND hwndTitleBar = WinWindowFromID(hwndFrame, FID_TITLEBAR);
        HWND hwndMinMax = WinWindowFromID(hwndFrame, FID_MINMAX);
        WinDestroyWindow(hwndSysMenu);
        WinDestroyWindow(hwndTitleBar);
        WinDestroyWindow(hwndMinMax);
        ResizeFrameBy(hwndFrame, -FrameControlsHeight);
        myset.fHideFrameCtls = 1;
    } else {
        FRAMECDATA fcd { sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, 0, 1 };
        WinCreateFrameControls(hwndFrame, &fcd, szTitle);
        ResizeFrameBy(hwndFrame, FrameControlsHeight);
        myset.fHideFrameCtls = 0;
    }
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, nullptr, nullptr);
}
