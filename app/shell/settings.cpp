// Loading and saving the settings record. The file holds the raw record and nothing else.
#include "shell/settings.h"

#include "kernel/record_file.h"
#include "pm/win.h"
#include "shell/text.h"

#include <cstring>

SETTINGS myset;

void SetDefaultSettings(SETTINGS& s)
{
    std::memset(&s, 0, sizeof s);
    s.swp.cx = 300;
    s.swp.cy = 30;
    s.swp.x = 20;
    s.swp.y = 200;
    s.fHideFrameCtls = 1;
    s.chDrive = 'C';
    s.ulRefreshSecs = 3;
    s.ulUnits = 2;
    s.fFloatOnTop = 1;
    s.ulFgColor = 0x00FF00;
    s.ulBgColor = 0;
    s.fShowDate = 1;
    s.fShowTime = 1;
    s.fShowSeconds = 0;
    s.fShowVMem = 1;
    s.fShowPMem = 1;
    s.fShowSwap = 1;
    s.fShowDisk = 1;
    s.fAutoPosition = 1;
    s.fCheckMail = 0;
    s.fShowUptime = 1;
    s.fDateOnButton = 1;
    s.fPMemOnButton = 1;
    s.fShowBackground = 0;
    s.cxSnap = 10;
    s.cySnap = 5;
    s.ulPollMinutes = 3;
    s.usPopPort = 110;
    CopyText(s.szFont, "9.WarpSans Bold");
}

// One read of the whole record: a short file leaves zeros, a long one is read to 1176
// bytes, and nothing is validated. What can't be opened as a file gives the defaults.
void LoadSettings()
{
    std::memset(&myset, 0, sizeof myset);
    ULONG cbRead = 0;
    if (DosReadRecordFile(SettingsFileName, &myset, sizeof myset, &cbRead) != NO_ERROR)
        SetDefaultSettings(myset);
}

// The file is replaced atomically, so a full disk or a crash during the write never destroys
// the settings already saved.
void SaveSettings(HWND hwndFrame, HWND hwndOwner)
{
    WinQueryWindowPos(hwndFrame, &myset.swp);
    if (DosSaveRecordFile(SettingsFileName, &myset, sizeof myset) != NO_ERROR)
        WinMessageBox(HWND_DESKTOP, hwndOwner, "couldn't open file for saving", "file error", 1, MB_OK | MB_ICONHAND);
}
