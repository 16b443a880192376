// The mail counters, the button's picture, and the mailbox check and mail-reader launch.
#include "mail/mail.h"

#include "bar/bar.h"
#include "mail/check_admission.h"
#include "mail/check_report.h"
#include "mail/pop3/check.h"
#include "mail/pop_settings.h"
#include "pm/ctls.h"
#include "pm/win.h"

std::atomic<LONG> lMessages { -2 };
std::atomic<LONG> lOldMessages { -2 };

namespace {

// Set while a refusal's box is up; the refusals that come meanwhile show none of their own.
std::atomic<bool> fRefusalShown { false };

}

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
// so the old count stays meanwhile; one that comes while a refusal's box is up stores its -1
// at once, with no box of its own. A check that finds too few descriptors left for the save
// and a box does not start: it changes no count.
void ChkPop(ULONG)
{
    PopSettings const pop = PopSettingsSnapshot();
    CheckAdmission const admission;
    if (!admission.admitted()) {
        ReportCheck(NotStartedLine());
        return;
    }
    lOldMessages = lMessages.load();
    CheckResult const result = CheckMailbox(pop);
    ReportCheck(result.failure.cause == Cause::None ? std::string()
                                                    : FailureLine(pop.szPopServer, pop.usPopPort, result.failure));
    bool fNoBoxUp = false;
    if (result.pszRefusal && fRefusalShown.compare_exchange_strong(fNoBoxUp, true)) {
        WinMessageBox(HWND_DESKTOP, hwndMain, result.pszRefusal, "error", 1, MB_OK | MB_ICONHAND);
        fRefusalShown = false;
    }
    lMessages = result.lCount;
}
