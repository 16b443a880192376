// The mail button's command: the mail reader of the settings, started through the shell.
#include "mail/mail.h"
#include "pm/shl.h"
#include "pm/win.h"
#include "shell/settings.h"
#include "shell/text.h"

#include <cstring>

// The three texts go as they stand; a field that a hand-edited file left unterminated is
// read no further than its end. The result is not looked at: a reader that cannot be
// started leaves no trace in the bar.
void LaunchMailreader(HWND hwnd)
{
    CHAR szExecutable[sizeof myset.szMailer + 1];
    CHAR szParameters[sizeof myset.szMailerParams + 1];
    CHAR szStartupDir[sizeof myset.szMailerDir + 1];
    CopyText(szExecutable, myset.szMailer);
    CopyText(szParameters, myset.szMailerParams);
    CopyText(szStartupDir, myset.szMailerDir);

    PROGDETAILS progdetails;
    std::memset(&progdetails, 0, sizeof progdetails);
    progdetails.Length = sizeof progdetails;
    progdetails.progt.progc = PROG_DEFAULT;
    progdetails.progt.fbVisible = SHE_VISIBLE | SHE_UNPROTECTED;
    progdetails.pszTitle = nullptr;
    progdetails.pszExecutable = szExecutable;
    progdetails.pszParameters = szParameters;
    progdetails.pszStartupDir = szStartupDir;
    progdetails.pszIcon = nullptr;
    progdetails.pszEnvironment = nullptr;
    progdetails.swpInitial.fl = SWP_SHOW | SWP_ACTIVATE;
    progdetails.swpInitial.hwndInsertBehind = HWND_TOP;
    progdetails.swpInitial.hwnd = hwnd;
    WinStartApp(hwnd, &progdetails, nullptr, nullptr, SAF_INSTALLEDCMDLINE);
}
