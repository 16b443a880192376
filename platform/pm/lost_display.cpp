// A display that went away: boxes are answered at once, and the program ends with the line
// and the status X clients end with, after its windows have closed and saved what they keep.
#include "pm/internal.h"
#include "pm/pm.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace pm {

namespace {

    std::atomic<bool> s_display_lost { false };

}

bool display_lost() { return s_display_lost.load(); }

void set_display_lost(bool lost) { s_display_lost = lost; }

[[noreturn]] void exit_for_lost_display()
{
    std::fprintf(stderr, "orvel: lost the connection to the display\n");
    std::exit(1);
}

// The program's own close of each window-list frame (its client saves the settings as it is
// destroyed); a frame already being destroyed has done so or is doing it below us.
[[noreturn]] void end_after_lost_display()
{
    set_display_lost(true);
    for (HWND hwnd : all_windows()) {
        Window* w = window_from_handle(hwnd);
        if (w && w->is_frame && (w->frame_flags & FCF_TASKLIST) && !w->destroying)
            WinDestroyWindow(hwnd);
    }
    exit_for_lost_display();
}

}
