// The frame subclass: edge snapping, and the frame controls switched on and off.
#include "bar/bar.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/settings.h"

#include <algorithm>
#include <limits>

// The frame grows or shrinks by this much when its controls come or go.
static constexpr LONG FrameControlsHeight = 25;

static LONG ClampToLong(long long value)
{
    return static_cast<LONG>(
        std::clamp<long long>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Pulls a proposed position that comes within the snap distance of an edge of the area, or
// lies beyond it, onto that edge. Left and bottom are tested first, so right and top win,
// except that a frame wider than the area keeps its left end, where the text begins, on it.
// The sums are taken in 64 bits, so no snap distance from a damaged record can overflow them.
static void SnapToArea(SWP& swp, RECTL const& area)
{
    long long x = swp.x, y = swp.y;
    long long const cx = swp.cx, cy = swp.cy;
    if (x <= area.xLeft + static_cast<long long>(myset.cxSnap))
        x = area.xLeft;
    if (y <= area.yBottom + static_cast<long long>(myset.cySnap))
        y = area.yBottom;
    if (x >= area.xRight - cx - myset.cxSnap)
        x = area.xRight - cx;
    if (cx > static_cast<long long>(area.xRight) - area.xLeft)
        x = area.xLeft;
    if (y >= area.yTop - cy - myset.cySnap)
        y = area.yTop - cy;
    swp.x = ClampToLong(x);
    swp.y = ClampToLong(y);
}

static BOOL SameArea(RECTL const& a, RECTL const& b)
{
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

// The screen's edges, then those of the monitor that holds the frame's centre, so that the
// bar can sit at an edge of any monitor, and last those of that monitor's work area, so that
// it stops at a panel's edge instead of sliding under the panel.
static void SnapToEdges(SWP& swp)
{
    RECTL const screen { 0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
        WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) };
    SnapToArea(swp, screen);
    RECTL monitor, work;
    LONG const xCentre = ClampToLong(static_cast<long long>(swp.x) + swp.cx / 2);
    LONG const yCentre = ClampToLong(static_cast<long long>(swp.y) + swp.cy / 2);
    if (!WinQueryMonitorRect(HWND_DESKTOP, xCentre, yCentre, &monitor))
        return;
    if (!SameArea(monitor, screen))
        SnapToArea(swp, monitor);
    if (WinQueryWorkArea(HWND_DESKTOP, xCentre, yCentre, &work) && !SameArea(work, monitor))
        SnapToArea(swp, work);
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
