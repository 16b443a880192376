// The clipboard: one text block at a time, owned here once handed over, and served to the
// rest of the desktop by the backend.
#include <string>

#include "base/trace.h"
#include "base/window_thread.h"
#include "kernel/dos.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm {

namespace {

struct Clipboard {
    bool open { false };
    char* text { nullptr }; // from DosAllocSharedMem; freed with DosFreeMem
};

Clipboard& clipboard()
{
    static Clipboard s_clipboard;
    return s_clipboard;
}

void drop_text()
{
    if (clipboard().text)
        DosFreeMem(clipboard().text);
    clipboard().text = nullptr;
}

// The program's text is single-byte; bytes above 127 are taken as Latin-1.
std::string to_utf8(char const* text)
{
    std::string out;
    for (auto const* p = reinterpret_cast<unsigned char const*>(text); *p; ++p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else {
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

}

void reset_clipboard()
{
    drop_text();
    clipboard().open = false;
}

}

using namespace pm;

BOOL WinOpenClipbrd(HAB)
{
    if (!base::window_thread_only("WinOpenClipbrd"))
        return FALSE;
    if (clipboard().open)
        return FALSE;
    clipboard().open = true;
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB)
{
    if (!clipboard().open)
        return FALSE;
    drop_text();
    return TRUE;
}

BOOL WinSetClipbrdData(HAB, std::uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo)
{
    if (!base::window_thread_only("WinSetClipbrdData"))
        return FALSE;
    if (!clipboard().open || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !ulData) {
        TRACE(Warn, "WinSetClipbrdData: clipboard not open, or not a text pointer");
        return FALSE;
    }
    auto* text = reinterpret_cast<char*>(ulData);
    if (text != clipboard().text)
        drop_text();
    clipboard().text = text;
    if (driver())
        driver()->set_clipboard_text(to_utf8(text));
    return TRUE;
}

std::uintptr_t WinQueryClipbrdData(HAB, ULONG fmt)
{
    if (fmt != CF_TEXT)
        return 0;
    return reinterpret_cast<std::uintptr_t>(clipboard().text);
}

BOOL WinCloseClipbrd(HAB)
{
    if (!clipboard().open)
        return FALSE;
    clipboard().open = false;
    return TRUE;
}
