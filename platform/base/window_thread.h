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
// runs (the call then fails or works on its own terms). From any other thread: a trace, an
// abort in debug builds, and false in others, so the call fails loudly but safely.
bool window_thread_only(char const* call);

}
