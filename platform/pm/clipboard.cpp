// The clipboard: one text block at a time, owned here once handed over, and served to the
// rest of the desktop by the backend; reading asks the backend for whatever the desktop's
// clipboard holds. CF_TEXT is UTF-8, as window texts are.
#include "base/clock.h"
#include "base/trace.h"
#include "base/utf8.h"
#include "base/window_thread.h"
#include "kernel/dos.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <optional>
#include <poll.h>
#include <string>

namespace pm {

namespace {

    struct Clipboard {
        bool open { false };
        char* text { nullptr }; // from DosAllocSharedMem; freed with DosFreeMem
        std::string received; // another owner's text, kept while the clipboard is open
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

    // Another program's answer takes at most this long; a client that never answers is given up.
    constexpr std::uint64_t answer_wait_ms = 1000;

    struct Reading {
        bool waiting { false };
        std::optional<std::string> answer;
    };

    Reading& reading()
    {
        static Reading s_reading;
        return s_reading;
    }

    // Asks the backend for the system clipboard's text and waits for the answer, dispatching the
    // backend's events meanwhile. The wait is on the host's clock even under a test's manual
    // clock: it bounds a wait on another program, not the program's own time.
    std::optional<std::string> read_system_clipboard(display::Driver& d)
    {
        base::HostClock const host;
        std::uint64_t const deadline = host.monotonic_ms() + answer_wait_ms;
        reading() = { true, std::nullopt };
        d.request_clipboard_text();
        for (;;) {
            d.dispatch_pending(events());
            if (!reading().waiting)
                return std::move(reading().answer);
            std::uint64_t const now = host.monotonic_ms();
            int const fd = d.wait_fd();
            if (now >= deadline || fd < 0)
                break;
            pollfd waiting_fd { fd, POLLIN, 0 };
            poll(&waiting_fd, 1, static_cast<int>(deadline - now));
        }
        reading().waiting = false;
        TRACE(Warn, "clipboard: no answer from its owner");
        return std::nullopt;
    }

}

void reset_clipboard()
{
    drop_text();
    clipboard().open = false;
    clipboard().received.clear();
    reading() = {};
}

void clipboard_answer(std::optional<std::string> const& utf8)
{
    if (!reading().waiting)
        return;
    reading() = { false, utf8 };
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
        driver()->set_clipboard_text(base::utf8::normalized(text));
    return TRUE;
}

// The system clipboard's text, whichever program put it there; our own block when it is
// still what the clipboard holds.
std::uintptr_t WinQueryClipbrdData(HAB, ULONG fmt)
{
    auto& c = clipboard();
    if (fmt != CF_TEXT || !c.open)
        return 0;
    if (!driver())
        return reinterpret_cast<std::uintptr_t>(c.text);
    auto text = read_system_clipboard(*driver());
    if (!text)
        return 0;
    if (c.text && *text == base::utf8::normalized(c.text))
        return reinterpret_cast<std::uintptr_t>(c.text);
    c.received = std::move(*text);
    return reinterpret_cast<std::uintptr_t>(c.received.c_str());
}

BOOL WinCloseClipbrd(HAB)
{
    if (!clipboard().open)
        return FALSE;
    clipboard().open = false;
    clipboard().received.clear();
    return TRUE;
}
