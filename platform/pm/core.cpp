// Starting and stopping the window system over a backend, and the calls that need no window.
#include "base/trace.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm {

namespace {

    display::Driver* g_driver = nullptr;

}

void initialize(display::Driver& driver)
{
    if (g_driver)
        shutdown();
    g_driver = &driver;
    // Whatever was posted while no window system ran has no one to go to.
    reset_queue();
    start_queue();
    open_handoff();
    register_frame_class();
    desktop();
}

void shutdown()
{
    if (!g_driver)
        return;
    close_handoff();
    reset_windows();
    reset_timers();
    reset_caret();
    reset_paint();
    reset_input();
    reset_clipboard();
    reset_queue();
    g_driver = nullptr;
}

bool initialized() { return g_driver != nullptr; }
display::Driver* driver() { return g_driver; }

}

// ASCII letters only: the program's text is plain ASCII where it upper-cases.
ULONG WinUpper(HAB, ULONG, ULONG, PSZ psz)
{
    if (!psz)
        return 0;
    ULONG n = 0;
    for (; psz[n]; ++n)
        if (psz[n] >= 'a' && psz[n] <= 'z')
            psz[n] = static_cast<char>(psz[n] - 'a' + 'A');
    return n;
}
