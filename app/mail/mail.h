// The mailbox check, the mail indicator and the mail-reader launch.
#pragma once

#include "pm/types.h"

#include <atomic>

// The last check's result (a count, or -1 / -2 for a failed check) and its value when the
// latest check started. Written whole by the check threads, read by the window thread.
extern std::atomic<LONG> lMessages;
extern std::atomic<LONG> lOldMessages;
static_assert(std::atomic<LONG>::is_always_lock_free);

// The body of a mailbox-check thread.
void ChkPop(ULONG);
// Puts bitmap hbmNew on the button.
void SetButtonIcon(HWND hwndButtonWnd, HBITMAP hbmNew);
// Starts the mail reader of the settings.
void LaunchMailreader(HWND hwnd);
