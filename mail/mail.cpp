// The mail counters, the button's picture, and the mailbox check and mail-reader launch.
#include "mail/mail.h"

#include "bar/bar.h"
#include "mail/pop3/check.h"
#include "mail/pop_settings.h"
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

// A refused check shows its box first and stores -1 only once the user has dismissed it,
// so the old count stays meanwhile.
void ChkPop(ULONG)
{
    lOldMessages = lMessages.load();
    PopSettings const pop = PopSettingsSnapshot();
    CheckResult const result = CheckMailbox(pop);
    if (result.pszRefusal)
        WinMessageBox(HWND_DESKTOP, hwndMain, result.pszRefusal, "error", 1, MB_OK | MB_ICONHAND);
    lMessages = result.lCount;
}
