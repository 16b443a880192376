// The gallery dialog on a real screen: it runs modally until a command ends it, then prints
// the state of its buttons for the script that drove it.
#include <cstdio>
#include <initializer_list>

#include "gallery.h"
#include "pm/ctls.h"

namespace {

void print_state(HWND hwnd, ULONG command)
{
    std::printf("command %lu", static_cast<unsigned long>(command));
    for (ULONG id : { GID_AUTOCHECK, GID_CHECK, GID_ONE, GID_TWO, GID_RADIO })
        std::printf(" %lu=%d", static_cast<unsigned long>(id),
                    SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, nullptr, nullptr)));
    char text[64] = {};
    WinQueryDlgItemText(hwnd, GID_ENTRY, sizeof text, text);
    LONG spin = 0;
    WinSendDlgItemMsg(hwnd, GID_SPIN, SPBM_QUERYVALUE, &spin, MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    std::printf(" entry=\"%s\" focus=%u spin=%ld\n", text, WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID),
                static_cast<long>(spin));
    std::fflush(stdout);
}

MRESULT ReportingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        print_state(hwnd, SHORT1FROMMP(mp1));
    return GalleryDlgProc(hwnd, msg, mp1, mp2);
}

}

int main()
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ULONG result = WinDlgBox(HWND_DESKTOP, NULLHANDLE, ReportingDlgProc, NULLHANDLE, IDD_GALLERY, nullptr);
    std::printf("result %lu\n", static_cast<unsigned long>(result));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
