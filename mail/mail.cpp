// The mail counters, the button's picture, and the mailbox check and mail-reader launch.
#include "mail/mail.h"

#include "pm/ctls.h"
#include "pm/win.h"

std::atomic<LONG> lMessages { -2 };
std::atomic<LONG> lOldMessages { -2 };

void SetButtonIcon(HWND hwndButtonWnd, HBITMAP hbmNew)
{
    BTNCDATA btncd {};
    WNDPARAMS wndparams {};
    wndparams.fsStatus = WPM_CTLDATA;
    wndparams.cbCtlData = sizeof btncd;
    wndparams.pCtlData = &btncd;
    WinSendMsg(hwndButtonWnd, WM_QUERYWINDOWPARAMS, &wndparams, nullptr);
    btncd.hImage = hbmNew;
    WinSendMsg(hwndButtonWnd, WM_SETWINDOWPARAMS, &wndparams, nullptr);
}

// FIXME: the POP3 dialogue; until it lands a check leaves the counts as they are.
void ChkPop(ULONG) { }

// FIXME: starting the configured mail reader.
void LaunchMailreader(HWND) { }
