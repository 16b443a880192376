// Which thread is the window thread: the one that started the window system. Every layer
// asks here, so there is one answer and no copy of it.
#pragma once

namespace base {

// The calling thread becomes the window thread (the window system starts), or none is (it ends).
void set_window_thread();
void clear_window_thread();
bool window_thread_running();
bool on_window_thread();

// For a call that only the window thread may make. True there, and while no window system
// runs (the call then fails or works on its own terms). From any other thread, in every
// build: a line on standard error and an abort, for such a call is a fault in the program
// that no run should hide; the check is one comparison of thread ids.
bool window_thread_only(char const* call);

}
