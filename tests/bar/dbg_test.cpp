/*
 * Drags the bar along a straight line in eight steps and prints the pointer and frame positions,
 * with Spy passing each client message on to the old procedure.
 */
#include "bar/app.h"
#include "base/trace.h"
namespace {
HWND g_client; PFNWP g_old;
MRESULT Spy(HWND h, ULONG m, MPARAM a, MPARAM b) { if (m != WM_TIMER && m!=WM_PAINT) printf("client msg %#lx\n", (unsigned long)m); return g_old(h,m,a,b); }
TEST_F(App, Dbg)
{
    run({ [&] {
        g_old = WinSubclassWindow(hwndMain, Spy);
        POINTL a = on_client(30,7).resolve(); POINTL b = on_client(130,157).resolve();
        printf("a %ld %ld b %ld %ld\n", (long)a.x,(long)a.y,(long)b.x,(long)b.y);
        session.move(a);
        session.press(a);
        // Multiplying before dividing puts step 8 exactly on b.
        for (int k=1;k<=8;++k) { POINTL p { a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8 }; session.move(p); auto r = frame_rect(); printf("p %ld %ld frame %d %d\n", (long)p.x, (long)p.y, r.x, r.y); }
        session.release(b);
    } });
}
}
