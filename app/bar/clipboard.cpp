// Copy: the bar text, without its leading blank and with a line feed, on the clipboard.
#include "bar/bar.h"
#include "kernel/dos.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/text.h"
#include "status/bartext.h"

#include <cstdint>
#include <cstring>

void copytoclip()
{
    if (!WinOpenClipbrd(hab))
        return;
    // Dropping the first character makes room for the line feed.
    ULONG cb = static_cast<ULONG>(std::strlen(szBar)) + 1;
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, cb, PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != NO_ERROR) {
        WinCloseClipbrd(hab);
        return;
    }
    auto* text = static_cast<char*>(p);
    CopyText(text, cb, szBar[0] ? szBar + 1 : szBar);
    AppendText(text, cb, "\n");
    WinEmptyClipbrd(hab);
    WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(p), CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(hab);
}
