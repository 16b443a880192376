// The window thread's id, atomic because every thread reads it.
#include "base/window_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace base {

namespace {

    // The default id belongs to no running thread and stands for "no window thread", so
    // on_window_thread is false everywhere until one is set.
    std::atomic<std::thread::id> g_window_thread;

}

void set_window_thread() { g_window_thread = std::this_thread::get_id(); }
void clear_window_thread() { g_window_thread = std::thread::id {}; }
bool window_thread_running() { return g_window_thread.load() != std::thread::id {}; }
bool on_window_thread() { return std::this_thread::get_id() == g_window_thread.load(); }

bool window_thread_only(char const* call)
{
    // The window thread itself passes on the first test; the second lets every thread through
    // while none is set.
    if (on_window_thread() || !window_thread_running())
        return true;
    std::fprintf(stderr, "%s called from a thread that is not the window thread\n", call);
    std::abort();
}

}
