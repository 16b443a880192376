// The POP page: mail checking at once; the server, port, user, password and the polling
// interval wait for Apply.
#include "bar/bar.h"
#include "mail/pop_settings.h"
#include "notebook/notebook.h"
#include "pm/ctls.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/settings.h"

namespace {

// Fills the mailbox page from myset and handles its two kinds of setting. The check box changes
// myset and timer 2 at once, while the entries stay in their controls until the dialog's Apply
// calls ApplyPopFields. That call gathers them in a local PopSettings and stores them together.
// The polling interval is only shown here; the dialog's Apply reads it back.
constexpr ULONG ID_CHECKMAIL = 113;
constexpr ULONG ID_SPIN = 201;
constexpr ULONG ID_SERVER = 205;
constexpr ULONG ID_PORT = 207;
constexpr ULONG ID_USER = 209;
constexpr ULONG ID_PASSWORD = 211;

HWND hwndSpin;

void OnInitDlg(HWND hwnd)
{
    SetCheck(hwnd, ID_CHECKMAIL, myset.fCheckMail);
    SetTextLimit(hwnd, ID_SERVER, sizeof myset.szPopServer);
    SetTextLimit(hwnd, ID_USER, sizeof myset.szPopUser);
    SetTextLimit(hwnd, ID_PASSWORD, sizeof myset.szPopPassword);
    SetItemFromField(hwnd, ID_SERVER, myset.szPopServer);
    SetItemFromField(hwnd, ID_USER, myset.szPopUser);
    SetItemFromField(hwnd, ID_PASSWORD, myset.szPopPassword);
    WinSetDlgItemShort(hwnd, ID_PORT, myset.usPopPort, FALSE);
    hwndSpin = WinWindowFromID(hwnd, ID_SPIN);
    // The upper limit comes first: 1 to 120 minutes. The range is set before the value so that the
    // value is judged against it.
    WinSendMsg(hwndSpin, SPBM_SETLIMITS, MPFROMLONG(120), MPFROMLONG(1));
    WinSendMsg(hwndSpin, SPBM_SETCURRENTVALUE, MPFROMLONG(myset.ulPollMinutes), nullptr);
}

// Switching mail checking on starts no check by itself: the first follows timer 2.
void ToggleMailChecking(HWND hwnd)
{
    myset.fCheckMail = Toggled(myset.fCheckMail);
    SetCheck(hwnd, ID_CHECKMAIL, myset.fCheckMail);
    RefreshBar();
    // The flag was flipped above, so this acts on the new state: on starts timer 2 with a full
    // period ahead, off stops it.
    if (myset.fCheckMail)
        idTimer2 = WinStartTimer(hab, hwndMain, 2, MailPollPeriod());
    else
        WinStopTimer(hab, hwndMain, idTimer2);
}

}

MRESULT pfnOptions3(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        OnInitDlg(hwnd);
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // Notifications from the entries and the spin button fail this test and go to the default
        // procedure.
        if (SHORT1FROMMP(mp1) == ID_CHECKMAIL && SHORT2FROMMP(mp1) == BN_CLICKED)
            ToggleMailChecking(hwnd);
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void ApplyPopFields(HWND hwndPage)
{
    // The controls are read into a local copy, so the lock is held only for the final store and a
    // check cannot pair a new server with an old password.
    PopSettings pop {};
    WinQueryDlgItemText(hwndPage, ID_SERVER, sizeof pop.szPopServer, pop.szPopServer);
    WinQueryDlgItemText(hwndPage, ID_USER, sizeof pop.szPopUser, pop.szPopUser);
    WinQueryDlgItemText(hwndPage, ID_PASSWORD, sizeof pop.szPopPassword, pop.szPopPassword);
    // Starts from the stored port, which stays if the query writes nothing. Ports above 32767
    // survive the signed type: 50000 becomes -15536 and the cast back gives 50000.
    SHORT sPort = static_cast<SHORT>(myset.usPopPort);
    WinQueryDlgItemShort(hwndPage, ID_PORT, &sPort, FALSE);
    pop.usPopPort = static_cast<USHORT>(sPort);
    StorePopSettings(pop);
}
