// The settings notebook dialog: five pages in three sections, and Apply, which stores the
// text entries, the port and the polling interval and restarts the polling timer.
#include "notebook/notebook.h"

#include "bar/bar.h"
#include "pm/ctls.h"
#include "pm/win.h"
#include "resources/ids.h"
#include "shell/globals.h"
#include "shell/settings.h"

namespace {

// Builds the settings dialog and carries its text entries back into myset. On WM_INITDLG the pages
// are inserted into the notebook control, labelled, and given their dialog windows, whose
// procedures fill their own controls. Apply later reads the POP and Mailer pages through the
// handles kept here, restarts timer 2 and dismisses the dialog. The controls on the other pages
// are not read by Apply. The last functions are helpers shared with the page procedures.
constexpr ULONG ID_NOTEBOOK = 100;
constexpr ULONG ID_APPLY = 111;

constexpr USHORT MajorPage = BKA_MAJOR | BKA_STATUSTEXTON;
constexpr USHORT MinorPage = BKA_MINOR | BKA_STATUSTEXTON;
// Pins the combined flags, so a changed constant in the headers stops the build.
static_assert(MajorPage == 0x0041 && MinorPage == 0x0081);

HWND hwndDialog; // the open dialog, while it exists
// The numbers do not follow the page order: 2 is About, 3 is Display and 4 is POP. Apply depends
// on hwndPage4 and hwndPageMailer.
HWND hwndPage1, hwndPage2, hwndPage3, hwndPage4, hwndPageMailer;

ULONG InsertPage(HWND hwndNotebook, USHORT usStyle, USHORT usOrder)
{
    return LONGFROMMR(WinSendMsg(hwndNotebook, BKM_INSERTPAGE, nullptr, MPFROM2SHORT(usStyle, usOrder)));
}

void SetTabText(HWND hwndNotebook, ULONG idPage, PCSZ pszText)
{
    WinSendMsg(hwndNotebook, BKM_SETTABTEXT, MPFROMLONG(idPage), MPFROMP(pszText));
}

void SetStatusText(HWND hwndNotebook, ULONG idPage, PCSZ pszText)
{
    WinSendMsg(hwndNotebook, BKM_SETSTATUSLINETEXT, MPFROMLONG(idPage), MPFROMP(pszText));
}

HWND AttachPage(HWND hwndNotebook, ULONG idPage, PFNWP pfnPage, ULONG idDlg)
{
    // The page's WM_INITDLG runs inside this call, so its controls are already filled when the
    // window is handed to the notebook.
    HWND hwndPage = WinLoadDlg(hwndNotebook, hwndNotebook, pfnPage, NULLHANDLE, idDlg, nullptr);
    WinSendMsg(hwndNotebook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(idPage), MPFROMHWND(hwndPage));
    return hwndPage;
}

void OnInitDlg(HWND hwnd)
{
    HWND hwndNotebook = WinWindowFromID(hwnd, ID_NOTEBOOK);
    // Insertion order makes the sections: a minor page belongs to the major page before it, so
    // Display falls under Options and Mailer under Pop Mail. Only major pages get a tab text
    // below.
    ULONG idOptions = InsertPage(hwndNotebook, MajorPage, BKA_NEXT);
    ULONG idDisplay = InsertPage(hwndNotebook, MinorPage, BKA_LAST);
    ULONG idPop = InsertPage(hwndNotebook, MajorPage, BKA_LAST);
    ULONG idMailer = InsertPage(hwndNotebook, MinorPage, BKA_LAST);
    ULONG idAbout = InsertPage(hwndNotebook, MajorPage, BKA_LAST);

    SetTabText(hwndNotebook, idOptions, "Options");
    SetTabText(hwndNotebook, idAbout, "About");
    SetStatusText(hwndNotebook, idOptions, "Page 1 of 2");
    SetStatusText(hwndNotebook, idDisplay, "Page 2 of 2");
    SetTabText(hwndNotebook, idPop, "Pop Mail");
    SetStatusText(hwndNotebook, idPop, "Page 1 of 2");
    SetStatusText(hwndNotebook, idMailer, "Page 2 of 2");
    SetStatusText(hwndNotebook, idAbout, "About this program");

    WinSendMsg(hwndNotebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(static_cast<ULONG>(SYSCLR_DIALOGBACKGROUND)),
        MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));

    hwndPage1 = AttachPage(hwndNotebook, idOptions, NotebookPage1DlgProc, IDD_OPTIONS);
    hwndPage2 = AttachPage(hwndNotebook, idAbout, NotebookPage2DlgProc, IDD_ABOUT);
    hwndPage3 = AttachPage(hwndNotebook, idDisplay, pfnOptions2, IDD_DISPLAY);
    hwndPage4 = AttachPage(hwndNotebook, idPop, pfnOptions3, IDD_POP);
    hwndPageMailer = AttachPage(hwndNotebook, idMailer, pfnPageMailerDlgProc, IDD_MAILER);
}

// Each entry's buffer is its field's size, so what the entry shows is what is stored, and a
// value nobody touched comes back unchanged.
void Apply(HWND hwnd)
{
    // These texts go straight into myset, without the lock that ApplyPopFields takes for the
    // mailbox fields. The ids are those of the Mailer page's entries.
    WinQueryDlgItemText(hwndPageMailer, 220, sizeof myset.szMailer, myset.szMailer);
    WinQueryDlgItemText(hwndPageMailer, 219, sizeof myset.szMailerDir, myset.szMailerDir);
    WinQueryDlgItemText(hwndPageMailer, 221, sizeof myset.szMailerParams, myset.szMailerParams);
    ApplyPopFields(hwndPage4);
    // Starts from the stored interval, so a query that writes nothing leaves it unchanged.
    LONG lPoll = static_cast<LONG>(myset.ulPollMinutes);
    WinSendDlgItemMsg(hwndPage4, 201, SPBM_QUERYVALUE, MPFROMP(&lPoll), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    myset.ulPollMinutes = static_cast<ULONG>(lPoll);
    // Runs after the interval is stored, because MailPollPeriod takes no argument and a new value
    // can reach it only through myset. Starting timer 2 again replaces its running period.
    idTimer2 = WinStartTimer(hab, hwndMain, 2, MailPollPeriod());
    // Last, because the page windows must still exist while their entries are read.
    WinDismissDlg(hwnd, 1);
}

}

MRESULT NotebookDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        // Cleared again on WM_DESTROY, so RaiseOpenNotebook can tell whether a dialog is open.
        hwndDialog = hwnd;
        OnInitDlg(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_DESTROY:
        hwndDialog = NULLHANDLE;
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) != ID_APPLY)
            break;
        Apply(hwnd);
        // Apply has already dismissed the dialog, so the command does not go on to the default
        // procedure.
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

BOOL RaiseOpenNotebook()
{
    // The handle alone is not enough: WinIsWindow also rules out one whose window has gone. The
    // zero position and size in the call below are ignored, as its flags ask for neither a move
    // nor a resize.
    if (!hwndDialog || !WinIsWindow(hab, hwndDialog))
        return FALSE;
    // A window manager may have minimised it.
    WinSetWindowPos(hwndDialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_RESTORE | SWP_ACTIVATE);
    return TRUE;
}

void SetTextLimit(HWND hwndPage, ULONG id, std::size_t cbField)
{
    // A 16-byte password field, for example, gives a limit of 15 characters.
    WinSendDlgItemMsg(hwndPage, id, EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<USHORT>(cbField - 1)), nullptr);
}

void SetCheck(HWND hwndPage, ULONG id, LONG fValue)
{
    WinSendDlgItemMsg(hwndPage, id, BM_SETCHECK, MPFROMSHORT(static_cast<USHORT>(fValue & 0xFFFF)), nullptr);
}
