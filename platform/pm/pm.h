// The window system's inside, as the platform's start-up, the test harness and the tests
// reach it. The program itself sees only the public calls.
#pragma once

#include "display/driver.h"
#include "pm/types.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace pm {

// Starts the window system over a driver, which stays the caller's and must outlive it.
// The calling thread becomes the window thread.
void initialize(display::Driver& driver);
// Destroys every window, timer and queued message; the driver is left alone.
void shutdown();
bool initialized();
display::Driver* driver();
// When WinGetMsg last gave WM_QUIT, the moment the program's end began; empty before.
std::optional<std::chrono::steady_clock::time_point> quit_taken_at();
// Where a backend's events enter the window system.
display::Events& events();

enum class PumpMode { DontWait };
// Dispatches messages until none is pending, without waiting. Returns false when WM_QUIT
// is next, which stays in the queue for the program's own loop; true otherwise.
bool pump(PumpMode mode = PumpMode::DontWait);

// Called, in place of blocking, whenever the loop finds nothing to do. A hook that makes
// nothing happen 1000 times in a row gets WM_QUIT posted, and idle_hook_starved() says so.
void set_idle_hook(std::function<void()> hook);
bool idle_hook_starved();

// Runs work on the window thread and waits until it has run; on the window thread, at once.
// False, with work not run, when no window system runs or it ends before work's turn.
bool call_on_window_thread(std::function<void()> const& work);
// How many calls from other threads wait for their turn.
std::size_t waiting_calls();

// The earliest deadline of a running timer, in base::clock() milliseconds.
std::optional<std::uint64_t> next_timer_deadline();
// The period of a running timer of hwnd, in milliseconds; nothing when it does not run.
std::optional<std::uint64_t> timer_period(HWND hwnd, ULONG id);

// What a window procedure can learn about the call it is in.
struct CallInfo {
    bool posted { false }; // came through WinDispatchMsg, not WinSendMsg
    bool from_default_proc { false }; // sent while WinDefWindowProc was running
};
CallInfo current_call();

// The backend window of a top-level window (created on demand), and back.
display::TopLevel top_level_of(HWND hwnd);
HWND window_of_top_level(display::TopLevel top_level);
// What kind of backend window a top-level becomes. Takes effect only before the backend
// window exists, that is before the window is first shown or drawn.
void set_role(HWND hwnd, display::Role role);

// Makes a frame built by hand (the message box) a dialog with this procedure, for
// WinProcessDlg and WinDefDlgProc; its controls are its children, owned by it.
bool make_dialog(HWND frame, PFNWP procedure);

// The display went away: message boxes are answered at once, their text on stderr.
bool display_lost();
void set_display_lost(bool lost);
// One line on stderr and exit status 1, as X clients end when their display goes.
[[noreturn]] void exit_for_lost_display();
// From where returning is not allowed (inside Xlib): closes the window-list frames, so the
// program saves what it saves on closing, then exit_for_lost_display().
[[noreturn]] void end_after_lost_display();

// SIGTERM, SIGINT and SIGHUP become WM_CLOSE for the first window-list frame.
void install_signal_handlers();
void remove_signal_handlers();

}
