// The Mailer page: the mail reader's path, parameters and working directory, stored by
// Apply; "~Find..." picks the program with the file dialog.
#include "notebook/notebook.h"
#include "pm/win.h"
#include "shell/settings.h"
#include "shell/text.h"

#include <cstring>

namespace {

constexpr ULONG ID_MAILER = 220;
constexpr ULONG ID_MAILERDIR = 219;
constexpr ULONG ID_MAILERPARAMS = 221;
constexpr ULONG ID_FIND = 223;

// The dialog opens where the path in the entry points (the platform's choice, the home
// directory, when it names no folder); OK puts the chosen file's full name into the entry.
void FindMailer(HWND hwnd)
{
    FILEDLG fild {};
    fild.cbSize = sizeof fild;
    fild.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fild.pszTitle = const_cast<PSZ>("Choose the mail reader");
    CHAR szPath[sizeof myset.szMailer];
    WinQueryDlgItemText(hwnd, ID_MAILER, sizeof szPath, szPath);
    char const* pszSlash = std::strrchr(szPath, '/');
    char const* pszBackslash = std::strrchr(szPath, '\\');
    if (pszBackslash > pszSlash)
        pszSlash = pszBackslash;
    if (pszSlash) {
        std::size_t cch = static_cast<std::size_t>(pszSlash - szPath) + 1;
        if (cch < sizeof fild.szFullFile) {
            std::memcpy(fild.szFullFile, szPath, cch);
            fild.szFullFile[cch] = '\0';
        }
    }
    WinFileDlg(HWND_DESKTOP, hwnd, &fild);
    if (fild.lReturn == DID_OK)
        WinSetDlgItemText(hwnd, ID_MAILER, fild.szFullFile);
}

}

MRESULT pfnPageMailerDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        SetTextLimit(hwnd, ID_MAILER, sizeof myset.szMailer);
        SetTextLimit(hwnd, ID_MAILERDIR, sizeof myset.szMailerDir);
        SetTextLimit(hwnd, ID_MAILERPARAMS, sizeof myset.szMailerParams);
        SetItemFromField(hwnd, ID_MAILER, myset.szMailer);
        SetItemFromField(hwnd, ID_MAILERDIR, myset.szMailerDir);
        SetItemFromField(hwnd, ID_MAILERPARAMS, myset.szMailerParams);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == ID_FIND)
            FindMailer(hwnd);
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
