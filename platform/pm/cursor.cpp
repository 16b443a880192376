// The caret: one in the whole window system, shown in the window that has the focus. It
// blinks on a timer of that window (TID_CURSOR, handled by WinDefWindowProc), which runs only
// while the caret shows in the focus window. A blink repaints the caret's place; every paint
// of the window ends with the caret drawn over what the window painted.
#include "base/trace.h"
#include "pm/gpi.h"
#include "pm/internal.h"
#include "pm/pm.h"
#include "pm/region.h"

namespace pm {

namespace {

    constexpr ULONG blink_ms = 500;

    struct Caret {
        HWND hwnd { NULLHANDLE };
        RECTL rect {}; // window coordinates
        RECTL clip {}; // the caret shows only inside this
        bool flash { false };
        bool shown { false };
        bool on { true }; // the blink's phase
        bool timer { false };
    };

    Caret& caret()
    {
        static Caret s_caret;
        return s_caret;
    }

    bool drawn(Caret const& c) { return c.hwnd && c.shown && c.on && WinQueryFocus(HWND_DESKTOP) == c.hwnd; }

    RECTL showing_part(Caret const& c) { return region::intersect(c.rect, c.clip); }

    void repaint_place(Caret const& c)
    {
        if (Window* w = window_from_handle(c.hwnd)) {
            RECTL r = showing_part(c);
            invalidate(*w, &r, false);
        }
    }

    // The blink timer runs exactly while a flashing caret shows in the focus window.
    void sync_timer()
    {
        Caret& c = caret();
        bool const wanted = c.hwnd && c.flash && c.shown && WinQueryFocus(HWND_DESKTOP) == c.hwnd;
        if (wanted && !c.timer)
            WinStartTimer(NULLHANDLE, c.hwnd, TID_CURSOR, blink_ms);
        else if (!wanted && c.timer && window_from_handle(c.hwnd))
            WinStopTimer(NULLHANDLE, c.hwnd, TID_CURSOR);
        c.timer = wanted;
    }

    // After a move or a show the caret is on for a whole period, so it never vanishes while typing.
    void restart_blink()
    {
        Caret& c = caret();
        c.on = true;
        if (c.timer && window_from_handle(c.hwnd))
            WinStartTimer(NULLHANDLE, c.hwnd, TID_CURSOR, blink_ms);
    }

    void destroy_caret()
    {
        Caret& c = caret();
        if (drawn(c))
            repaint_place(c);
        c.shown = false;
        sync_timer();
        c = {};
    }

}

void blink_caret(HWND hwnd)
{
    Caret& c = caret();
    if (c.hwnd != hwnd) {
        WinStopTimer(NULLHANDLE, hwnd, TID_CURSOR);
        return;
    }
    sync_timer();
    if (!c.timer)
        return;
    c.on = !c.on;
    repaint_place(c);
}

void draw_caret(HWND hwnd, HPS hps)
{
    Caret const& c = caret();
    if (c.hwnd != hwnd || !drawn(c))
        return;
    RECTL r = showing_part(c);
    if (!region::is_empty(r))
        WinFillRect(hps, &r, CLR_NEUTRAL);
}

void forget_caret(HWND hwnd)
{
    if (caret().hwnd == hwnd)
        caret() = {};
}

void reset_caret() { caret() = {}; }

}

using namespace pm;

// A new caret replaces any other, hidden until WinShowCursor; CURSOR_SETPOS moves this
// window's caret. A width of 0 is one pixel; the clip rectangle defaults to the window.
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip)
{
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent) {
        TRACE(Warn, "WinCreateCursor: bad window %#x", hwnd);
        return FALSE;
    }
    Caret& c = caret();
    if (fs & CURSOR_SETPOS) {
        if (c.hwnd != hwnd)
            return FALSE;
        if (c.rect.xLeft == x && c.rect.yBottom == y)
            return TRUE;
        if (drawn(c))
            repaint_place(c);
        LONG const width = c.rect.xRight - c.rect.xLeft, height = c.rect.yTop - c.rect.yBottom;
        c.rect = { x, y, x + width, y + height };
        restart_blink();
        if (drawn(c))
            repaint_place(c);
        return TRUE;
    }
    if (cx < 0 || cy <= 0)
        return FALSE;
    destroy_caret();
    c.hwnd = hwnd;
    c.rect = { x, y, x + (cx ? cx : 1), y + cy };
    c.clip = prclClip ? *prclClip : w->rect();
    c.flash = (fs & CURSOR_FLASH) != 0;
    return TRUE;
}

BOOL WinShowCursor(HWND hwnd, BOOL fShow)
{
    Caret& c = caret();
    if (!hwnd || c.hwnd != hwnd)
        return FALSE;
    bool const show = fShow != FALSE;
    if (c.shown == show)
        return TRUE;
    if (drawn(c))
        repaint_place(c);
    c.shown = show;
    restart_blink();
    sync_timer();
    if (drawn(c))
        repaint_place(c);
    return TRUE;
}

BOOL WinDestroyCursor(HWND hwnd)
{
    if (!hwnd || caret().hwnd != hwnd)
        return FALSE;
    destroy_caret();
    return TRUE;
}
