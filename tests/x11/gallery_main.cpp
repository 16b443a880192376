// The gallery dialog on a real screen: it runs modally until a command ends it, then prints
// the state of its buttons for the script that drove it. With --owner it is owned by a
// window of its own, which stays until it is typed a "q", printing the keys it is typed.
#include "gallery.h"
#include "pm/ctls.h"
#include "pm/gpi.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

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

MRESULT OwnerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR && (SHORT1FROMMP(mp1) & KC_CHAR) && !(SHORT1FROMMP(mp1) & KC_KEYUP)) {
        ULONG ch = CHARFROMMP(mp1, mp2);
        std::printf("owner key %c\n", ch < 128 ? static_cast<char>(ch) : '?');
        std::fflush(stdout);
        if (ch == 'q')
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return MRFROMLONG(TRUE);
    }
    if (msg == WM_PAINT) {
        RECTL rect {};
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &rect);
        WinFillRect(hps, &rect, CLR_PALEGRAY);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A frame at the screen's right, away from the gallery.
HWND make_owner(HAB hab)
{
    WinRegisterClass(hab, "gallery.owner", OwnerWndProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_DLGBORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(
        HWND_DESKTOP, WS_VISIBLE, &flags, "gallery.owner", "Gallery owner", 0, NULLHANDLE, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 600, 500, 300, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    return client;
}

}

int main(int argc, char** argv)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND owner = argc > 1 && std::strcmp(argv[1], "--owner") == 0 ? make_owner(hab) : NULLHANDLE;
    ULONG result = WinDlgBox(HWND_DESKTOP, owner, ReportingDlgProc, NULLHANDLE, IDD_GALLERY, nullptr);
    std::printf("result %lu\n", static_cast<unsigned long>(result));
    std::fflush(stdout);
    QMSG qmsg {};
    while (owner && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
