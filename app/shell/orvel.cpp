// Start-up, the message loop and teardown. The title, the settings, the swap file's name and
// the system values come first, because the frame and the client read them as they are made.
#include "shell/orvel.h"

#include "bar/bar.h"
#include "kernel/dos.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "shell/version.h"
#include "status/probes.h"

#include <cstdio>
#include <cstring>

static constexpr PCSZ ClientClass = "orvel.child";

void FormatTitle() { std::snprintf(szTitle, sizeof szTitle, "Orvel %s.%s", szVersionMajor, szVersionMinor); }

// The swap file is SWAPPER.DAT in the directory that is the first token of the SWAPPATH
// value. A token too long for the name is cut, and then simply names no file.
void BuildSwapFileName(PCSZ pszSwapPath)
{
    CopyText(SwapPath, pszSwapPath ? pszSwapPath : "");
    SwapPath2[0] = '\0';
    std::sscanf(SwapPath, "%127s", SwapPath2);
    std::size_t len = std::strlen(SwapPath2);
    if (len > 0 && SwapPath2[len - 1] == '\\')
        AppendText(SwapPath2, "SWAPPER.DAT");
    else
        AppendText(SwapPath2, "\\SWAPPER.DAT");
}

// Drives present in an unbroken run from A: upward.
ULONG CountDrives(ULONG ulMap)
{
    ULONG count = 0;
    while (count < 26 && (ulMap & (1u << count)))
        ++count;
    return count;
}

ULONG FrameCreateFlags(LONG fHideFrameCtls)
{
    ULONG flags = FCF_DLGBORDER | FCF_TASKLIST | FCF_NOBYTEALIGN | FCF_ICON;
    if (!fHideFrameCtls)
        flags |= FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
    return flags;
}

int OrvelMain()
{
    FormatTitle();
    LoadSettings();
    BuildSwapFileName(ScanSystemConfig(hab, "SWAPPATH"));
    QuerySystemInfo();

    ULONG ulCurrentDisk = 0;
    DosQueryCurrentDisk(&ulCurrentDisk, &ulDriveMap);
    i = CountDrives(ulDriveMap);

    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, ClientClass, ClientWndProc, CS_MOVENOTIFY | CS_SIZEREDRAW, 0);

    ULONG flFrameFlags = FrameCreateFlags(myset.fHideFrameCtls);
    HWND hwndFrame = WinCreateStdWindow(
        HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE, &flFrameFlags, ClientClass, szTitle, 0, NULLHANDLE, 1, nullptr);
    OldpFrame = WinSubclassWindow(hwndFrame, FrameWndProc);

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    hab = NULLHANDLE;
    return 0;
}
