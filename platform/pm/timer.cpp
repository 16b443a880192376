// Window timers. A due timer becomes one WM_TIMER when the loop finds no posted message;
// it re-arms from its previous deadline, so it does not drift, and skips the ticks it
// missed rather than firing them in a burst.
#include "base/clock.h"
#include "base/trace.h"
#include "base/window_thread.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>
#include <vector>

namespace pm {

namespace {

    constexpr ULONG shortest_period = 32; // one clock tick; a period of 0 means this

    struct Timer {
        HWND hwnd;
        ULONG id;
        std::uint64_t period;
        std::uint64_t deadline;
        std::uint64_t sequence; // breaks ties between equal deadlines: older first
    };

    struct Timers {
        std::vector<Timer> list;
        std::uint64_t next_sequence { 0 };
    };

    // Constant-initialized: the loop's look at the timers on every turn passes no guard of a
    // static (12 instructions a look).
    constinit Timers g_timers;

    Timers& timers() { return g_timers; }

    std::uint64_t now() { return base::clock().monotonic_ms(); }

}

std::optional<std::uint64_t> next_timer_deadline()
{
    auto const& list = timers().list;
    if (list.empty())
        return std::nullopt;
    return std::min_element(list.begin(), list.end(), [](Timer const& a, Timer const& b) {
        return a.deadline < b.deadline;
    })->deadline;
}

std::optional<std::uint64_t> timer_period(HWND hwnd, ULONG id)
{
    for (auto const& timer : timers().list)
        if (timer.hwnd == hwnd && timer.id == id)
            return timer.period;
    return std::nullopt;
}

bool take_due_timer(QMSG& out, Filter const& filter)
{
    auto t = now();
    Timer* due = nullptr;
    for (auto& timer : timers().list) {
        if (timer.deadline > t || !filter.accepts(timer.hwnd, WM_TIMER))
            continue;
        if (!due || timer.deadline < due->deadline
            || (timer.deadline == due->deadline && timer.sequence < due->sequence))
            due = &timer;
    }
    if (!due)
        return false;
    due->deadline += due->period;
    if (due->deadline <= t)
        due->deadline += ((t - due->deadline) / due->period + 1) * due->period;
    out = {};
    out.hwnd = due->hwnd;
    out.msg = WM_TIMER;
    out.mp1 = MPFROMLONG(due->id);
    out.time = static_cast<ULONG>(t);
    out.ptl = pointer_position();
    return true;
}

void forget_timers(HWND hwnd)
{
    auto& list = timers().list;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](Timer const& timer) { return timer.hwnd == hwnd; }), list.end());
}

void reset_timers() { timers().list.clear(); }

}

using namespace pm;

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout)
{
    if (!base::window_thread_only("WinStartTimer"))
        return 0;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent) {
        TRACE(Warn, "WinStartTimer: bad window %#x", hwnd);
        return 0;
    }
    std::uint64_t period = std::max(dtTimeout, shortest_period);
    auto& list = timers().list;
    auto it = std::find_if(list.begin(), list.end(), [&](Timer const& t) { return t.hwnd == hwnd && t.id == idTimer; });
    if (it != list.end()) {
        it->period = period;
        it->deadline = now() + period;
    } else {
        list.push_back({ hwnd, idTimer, period, now() + period, timers().next_sequence++ });
    }
    return idTimer;
}

// Stopping an id that is not running does nothing and answers FALSE.
BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer)
{
    if (!base::window_thread_only("WinStopTimer"))
        return FALSE;
    auto& list = timers().list;
    auto it = std::find_if(list.begin(), list.end(), [&](Timer const& t) { return t.hwnd == hwnd && t.id == idTimer; });
    if (it == list.end())
        return FALSE;
    list.erase(it);
    return TRUE;
}
