// The message queue and the loop: send, post, get, dispatch, the default window procedure,
// the wake pipe that other threads and signal handlers write to, and the test pump.
#include "base/clock.h"
#include "base/trace.h"
#include "base/window_thread.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace pm {

namespace {

    constexpr int max_send_depth = 256;
    constexpr int idle_limit = 1000;

    struct Call {
        bool posted;
        bool from_default_proc;
    };

    // A message posted from another thread gets its time and pointer position when the window
    // thread takes it: only the window thread may read the position (and the tests' clock).
    struct Posted {
        QMSG qmsg;
        bool stamp_when_taken;
        std::optional<display::KeyEvent> key; // routed when taken
        display::TopLevel key_top_level { display::NoTopLevel };
    };

    struct Queue {
        std::mutex lock;
        std::deque<Posted> posted;
        // posted.size(), written under the lock: the loop looks at it without taking the lock
        // (2 instructions a turn instead of 64). A message posted after the look wakes the
        // wait that follows it.
        std::atomic<std::size_t> posted_count { 0 };
        std::function<void()> idle_hook;
        int idle_calls { 0 };
        bool starved { false };
        std::vector<Call> calls;
        int default_depth { 0 };
        std::uint64_t dispatched { 0 };
    };

    Queue& queue()
    {
        static Queue s_queue;
        return s_queue;
    }

    // Written by signal handlers, so plain globals of async-signal-safe types.
    int g_wake_read = -1;
    int g_wake_write = -1;
    volatile std::sig_atomic_t g_signal_pending = 0;
    volatile std::sig_atomic_t g_signal_closing = 0; // the close a signal asked for has begun
    std::optional<std::chrono::steady_clock::time_point> g_quit_taken_at;

    void wake()
    {
        if (g_wake_write >= 0) {
            char byte = 'w';
            [[maybe_unused]] auto ignored = write(g_wake_write, &byte, 1);
        }
    }

    void drain_wake_pipe()
    {
        char buffer[64];
        while (g_wake_read >= 0 && read(g_wake_read, buffer, sizeof buffer) > 0) { }
    }

    // A signal asks the program to close the way the window list would.
    void take_signal()
    {
        if (!g_signal_pending)
            return;
        g_signal_pending = 0;
        // Ending is once: signals that come while the close runs are absorbed.
        if (g_signal_closing)
            return;
        g_signal_closing = 1;
        HWND frame = first_window_list_frame();
        TRACE(Message, "signal: closing %#x", frame);
        if (frame)
            post(frame, WM_CLOSE);
        else
            post(NULLHANDLE, WM_QUIT);
    }

    void stamp(QMSG& q)
    {
        q.time = static_cast<ULONG>(base::clock().monotonic_ms());
        q.ptl = pointer_position();
    }

    void note_posted_count()
    {
        Queue& q = queue();
        q.posted_count.store(q.posted.size(), std::memory_order_release);
    }

    // The first key in the queue leaves it to be routed, outside the lock: the routing may
    // activate a modal dialog, whose procedures post. A filter that does not want the message
    // the key made leaves it where the key was.
    bool take_routed_key(Queue& state, std::size_t at, QMSG& out, Filter const& filter)
    {
        Posted key;
        {
            std::lock_guard guard(state.lock);
            key = std::move(state.posted[at]);
            state.posted.erase(state.posted.begin() + static_cast<std::ptrdiff_t>(at));
            note_posted_count();
        }
        QMSG q = key.qmsg;
        if (!route_key(key.key_top_level, *key.key, q))
            return false;
        if (filter.accepts(q.hwnd, q.msg)) {
            out = q;
            return true;
        }
        std::lock_guard guard(state.lock);
        at = std::min(at, state.posted.size());
        state.posted.insert(state.posted.begin() + static_cast<std::ptrdiff_t>(at), { q, false });
        note_posted_count();
        return false;
    }

    bool take_posted(Queue& state, QMSG& out, Filter const& filter)
    {
        for (;;) {
            if (state.posted_count.load(std::memory_order_acquire) == 0)
                return false;
            std::optional<std::size_t> key_at;
            {
                std::lock_guard guard(state.lock);
                auto& list = state.posted;
                for (auto it = list.begin(); it != list.end();) {
                    QMSG const& q = it->qmsg;
                    if (it->key) {
                        key_at = static_cast<std::size_t>(it - list.begin());
                        break;
                    }
                    if (q.msg != WM_QUIT && q.hwnd && !window_from_handle(q.hwnd)) {
                        it = list.erase(it); // for a window that has gone since
                        continue;
                    }
                    if (q.msg == WM_QUIT || filter.accepts(q.hwnd, q.msg)) {
                        out = q;
                        if (it->stamp_when_taken)
                            stamp(out);
                        list.erase(it);
                        note_posted_count();
                        return true;
                    }
                    ++it;
                }
                note_posted_count();
            }
            if (!key_at)
                return false;
            if (take_routed_key(state, *key_at, out, filter))
                return true;
        }
    }

    // The last wait found nothing from the display: until the next wait, what it sends shows in
    // that wait, and the display is asked only for what its descriptor does not show.
    bool g_display_quiet = false;

    void wait_for_events()
    {
        pollfd fds[2];
        nfds_t count = 0;
        fds[count++] = { g_wake_read, POLLIN, 0 };
        if (auto* drv = driver(); drv && drv->wait_fd() >= 0) {
            drv->before_wait();
            fds[count++] = { drv->wait_fd(), POLLIN, 0 };
        }
        int timeout = -1;
        if (auto deadline = next_timer_deadline()) {
            auto now = base::clock().monotonic_ms();
            timeout = *deadline <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*deadline - now, 1u << 30));
        }
        int const ready = poll(fds, count, timeout);
        if (ready > 0 && (fds[0].revents & POLLIN))
            drain_wake_pipe();
        g_display_quiet = count == 2 && (ready <= 0 || !fds[1].revents);
    }

    enum class Wait { No, Yes };

    // Posted messages first, then due timers, then paints; otherwise wait (or ask the idle hook).
    bool next_message(QMSG& out, Filter const& filter, Wait wait)
    {
        Queue& q = queue();
        for (;;) {
            if (auto* drv = driver(); drv && (!g_display_quiet || drv->events_waiting()))
                drv->dispatch_pending(events());
            take_signal();
            run_handed_off();
            if (take_posted(q, out, filter) || take_due_timer(out, filter) || take_paint(out, filter)) {
                q.idle_calls = 0;
                return true;
            }
            flush_damage();
            if (wait == Wait::No)
                return false;
            if (q.idle_hook) {
                if (++q.idle_calls > idle_limit) {
                    TRACE(Warn, "idle hook made nothing happen %d times: quitting", idle_limit);
                    q.starved = true;
                    q.idle_calls = 0;
                    post(NULLHANDLE, WM_QUIT);
                    continue;
                }
                auto hook = q.idle_hook;
                auto before = q.dispatched;
                hook();
                if (q.dispatched != before) {
                    // The hook ran the loop itself: let the caller look at its state again.
                    out = {};
                    out.msg = WM_NULL;
                    return true;
                }
                continue;
            }
            wait_for_events();
        }
    }

    MRESULT call_procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool posted)
    {
        Window* w = window_from_handle(hwnd);
        if (!w || !w->procedure)
            return nullptr;
        Queue& q = queue();
        auto& calls = q.calls;
        if (calls.size() >= max_send_depth) {
            TRACE(Warn, "message %#x to %#x dropped: %d calls deep", msg, hwnd, max_send_depth);
            return nullptr;
        }
        calls.push_back({ posted, q.default_depth > 0 });
        ++q.dispatched;
        MRESULT result = w->procedure(hwnd, msg, mp1, mp2);
        calls.pop_back();
        return result;
    }

    void install_handler(int signal_number, void (*handler)(int))
    {
        struct sigaction action { };
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal_number, &action, nullptr);
    }

    // Only a flag and a byte down the pipe: nothing else is safe in a handler.
    void on_signal(int)
    {
        int const saved_errno = errno;
        g_signal_pending = 1;
        wake();
        errno = saved_errno;
    }

}

bool Filter::narrow_accepts(HWND target, ULONG msg) const
{
    if ((first || last) && (msg < first || msg > last))
        return false;
    if (!hwnd)
        return true;
    Window* w = window_from_handle(target);
    Window* f = window_from_handle(hwnd);
    return w && f && is_descendant(*w, *f);
}

bool on_window_thread() { return base::on_window_thread(); }

std::optional<std::chrono::steady_clock::time_point> quit_taken_at() { return g_quit_taken_at; }

void wake_loop() { wake(); }

void start_queue()
{
    base::set_window_thread();
    g_quit_taken_at.reset();
    if (g_wake_read < 0) {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            g_wake_read = fds[0];
            g_wake_write = fds[1];
        }
    }
}

void reset_queue()
{
    std::lock_guard guard(queue().lock);
    queue().posted.clear();
    note_posted_count();
    queue().calls.clear();
    queue().default_depth = 0;
    queue().idle_calls = 0;
    base::clear_window_thread();
    g_signal_pending = 0;
}

MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return call_procedure(hwnd, msg, mp1, mp2, false); }

bool post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    QMSG q {};
    q.hwnd = hwnd;
    q.msg = msg;
    q.mp1 = mp1;
    q.mp2 = mp2;
    bool const window_thread = on_window_thread();
    if (window_thread)
        stamp(q);
    {
        std::lock_guard guard(queue().lock);
        queue().posted.push_back({ q, !window_thread });
        note_posted_count();
    }
    if (!window_thread)
        wake();
    return true;
}

void post_key(display::TopLevel top_level, display::KeyEvent const& e)
{
    QMSG q {};
    stamp(q);
    std::lock_guard guard(queue().lock);
    queue().posted.push_back({ q, false, e, top_level });
    note_posted_count();
}

bool pump(PumpMode)
{
    QMSG q {};
    while (next_message(q, {}, Wait::No)) {
        if (q.msg == WM_QUIT) {
            // Left for the program's own loop, which may be the one that called us.
            std::lock_guard guard(queue().lock);
            queue().posted.push_front({ q, false });
            note_posted_count();
            return false;
        }
        WinDispatchMsg(NULLHANDLE, &q);
    }
    return true;
}

void set_idle_hook(std::function<void()> hook)
{
    queue().idle_hook = std::move(hook);
    queue().idle_calls = 0;
    queue().starved = false;
}

bool idle_hook_starved() { return queue().starved; }

CallInfo current_call()
{
    auto const& calls = queue().calls;
    if (calls.empty())
        return {};
    return { calls.back().posted, calls.back().from_default_proc };
}

void install_signal_handlers()
{
    g_signal_pending = 0;
    g_signal_closing = 0;
    for (int s : { SIGTERM, SIGINT, SIGHUP })
        install_handler(s, on_signal);
    // A peer that goes away (the X server, a mail server) must end in an error the program
    // sees, not kill it before it saves its settings.
    install_handler(SIGPIPE, SIG_IGN);
}

void remove_signal_handlers()
{
    // Once a signal has begun the close, later ones are absorbed until the process is gone.
    for (int s : { SIGTERM, SIGINT, SIGHUP })
        install_handler(s, g_signal_closing ? SIG_IGN : SIG_DFL);
}

}

using namespace pm;

HMQ WinCreateMsgQueue(HAB hab, LONG)
{
    if (!hab || !initialized())
        return NULLHANDLE;
    return 0x00000200;
}

BOOL WinDestroyMsgQueue(HMQ hmq) { return hmq ? TRUE : FALSE; }

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast)
{
    if (!pqmsg || !initialized() || !base::window_thread_only("WinGetMsg"))
        return FALSE;
    next_message(*pqmsg, { hwndFilter, msgFilterFirst, msgFilterLast }, Wait::Yes);
    if (pqmsg->msg != WM_QUIT)
        return TRUE;
    g_quit_taken_at = std::chrono::steady_clock::now();
    return FALSE;
}

MRESULT WinDispatchMsg(HAB, QMSG const* pqmsg)
{
    if (!pqmsg || !pqmsg->hwnd || !base::window_thread_only("WinDispatchMsg"))
        return nullptr;
    return call_procedure(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, true);
}

// Any thread may post. Off the window thread the handle is checked when the message is taken.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (on_window_thread() && hwnd && !window_from_handle(hwnd)) {
        TRACE(Warn, "WinPostMsg: bad window %#x", hwnd);
        return FALSE;
    }
    return post(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!hmq)
        return FALSE;
    return post(NULLHANDLE, msg, mp1, mp2) ? TRUE : FALSE;
}

// From another thread the call is carried out on the window thread, and the caller waits.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!on_window_thread()) {
        MRESULT result = nullptr;
        call_on_window_thread([&] { result = WinSendMsg(hwnd, msg, mp1, mp2); });
        return result;
    }
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent) {
        TRACE(Warn, "WinSendMsg: bad window %#x", hwnd);
        return nullptr;
    }
    return send(hwnd, msg, mp1, mp2);
}

// A key a window does not use goes on to its owner, when that is in the same top-level
// window: a control's keys reach its dialog, a page's reach the notebook.
static MRESULT pass_key_to_owner(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    Window* w = window_from_handle(hwnd);
    Window* owner = w ? window_from_handle(w->owner) : nullptr;
    if (!owner || owner->destroying || top_level_window(*owner) != top_level_window(*w))
        return MRFROMLONG(FALSE);
    return send(owner->handle, WM_CHAR, mp1, mp2);
}

// WM_CLOSE ends the loop; WM_PAINT validates; WM_CHAR goes to the owner; the caret's timer
// blinks it; everything else is answered with 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!window_from_handle(hwnd))
        return nullptr;
    MRESULT result = nullptr;
    int& depth = queue().default_depth;
    ++depth;
    switch (msg) {
    case WM_CHAR:
        result = pass_key_to_owner(hwnd, mp1, mp2);
        break;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        break;
    case WM_PAINT:
        WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
        break;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == TID_CURSOR)
            blink_caret(hwnd);
        break;
    default:
        break;
    }
    --depth;
    return result;
}
