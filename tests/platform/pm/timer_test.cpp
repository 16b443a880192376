// Timers on the manual clock: periods, restarts, stops, the shortest period, catching up.
#include "pm_fixture.h"

#include <map>

namespace {

// When each WM_TIMER arrived, by timer id, on the session's clock.
std::map<ULONG, std::vector<std::uint64_t>> g_ticks;
// The window procedure is a plain function without access to the fixture, so it reads the time
// through this pointer. Each fixture sets it before it creates its window.
base::ManualClock* g_clock = nullptr;

MRESULT TickWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    if (msg == WM_TIMER) {
        // The timer's id is in the low half of mp1.
        g_ticks[SHORT1FROMMP(m1)].push_back(g_clock->monotonic_ms());
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, m1, m2);
}

class TimerTest : public PmTest {
public:
    TimerTest()
    {
        // The map is global and outlives a fixture, so ticks of an earlier test must go first.
        g_ticks.clear();
        g_clock = &session.clock();
        WinRegisterClass(hab, "test.ticks", TickWndProc, 0, 0);
        window
            = WinCreateWindow(HWND_OBJECT, "test.ticks", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    }
    using Ticks = std::vector<std::uint64_t>;
    HWND window;
};

TEST_F(TimerTest, PeriodsRestartsAndStops)
{
    struct Case {
        char const* name;
        // Takes the fixture as a parameter, so the table's lambdas need no captures.
        std::function<void(TimerTest&)> run;
        std::vector<std::uint64_t> ticks; // of timer 1
    };
    std::vector<Case> const cases = {
        { "every 1000 ms",
            [](TimerTest& t) {
                WinStartTimer(t.hab, t.window, 1, 1000);
                t.session.advance(3500);
            },
            { 1000, 2000, 3000 } },
        { "a 3 s timer over 10 s",
            [](TimerTest& t) {
                WinStartTimer(t.hab, t.window, 1, 3000);
                t.session.advance(10000);
            },
            { 3000, 6000, 9000 } },
        { "restarting gives the new period from now",
            [](TimerTest& t) {
                WinStartTimer(t.hab, t.window, 1, 1000);
                t.session.advance(500);
                // The restart at 500 replaces the timer: the next tick comes at 500 + 300 = 800,
                // and the old one due at 1000 never arrives.
                WinStartTimer(t.hab, t.window, 1, 300);
                t.session.advance(1000);
            },
            { 800, 1100, 1400 } },
        { "stopped after the first tick",
            [](TimerTest& t) {
                WinStartTimer(t.hab, t.window, 1, 1000);
                t.session.advance(1500);
                // Stopped at 1500, between the tick at 1000 and the one that would come at 2000.
                EXPECT_TRUE(WinStopTimer(t.hab, t.window, 1));
                t.session.advance(5000);
            },
            { 1000 } },
        { "a period of 0 is 32 ms",
            [](TimerTest& t) {
                WinStartTimer(t.hab, t.window, 1, 0);
                t.session.advance(100);
            },
            { 32, 64, 96 } },
        { "far behind: one tick, then on the old beat",
            [](TimerTest& t) {
                WinStartTimer(t.hab, t.window, 1, 1000);
                // Moves the clock without running the loop, so ten periods pass unserved. The pump
                // then delivers one tick at 10500, and the next falls at 11000, a multiple of the
                // period from the start, not at 11500.
                t.session.clock().advance_ms(10500);
                t.session.pump();
                t.session.advance(1000);
            },
            { 10500, 11000 } },
    };
    for (auto const& c : cases) {
        g_ticks.clear();
        // The timer left by the previous case must stop before the clock goes back to 0, or it
        // would still be running in this one. The result is ignored, as the first case has none to
        // stop.
        WinStopTimer(hab, window, 1);
        session.clock().set_monotonic_ms(0);
        c.run(*this);
        EXPECT_EQ(g_ticks[1], c.ticks) << c.name;
    }
}

TEST_F(TimerTest, StoppingAnUnknownIdChangesNothing)
{
    WinStartTimer(hab, window, 2, 1000);
    // The failed stop must leave timer 2 of the same window running, which the tick at 1000
    // proves.
    EXPECT_FALSE(WinStopTimer(hab, window, 9));
    session.advance(1000);
    EXPECT_EQ(g_ticks[2], (Ticks { 1000 }));
}

TEST_F(TimerTest, TimersOfADestroyedWindowAreGone)
{
    WinStartTimer(hab, window, 1, 1000);
    // Shows that a deadline existed, so its absence after the destroy means something.
    EXPECT_TRUE(pm::next_timer_deadline().has_value());
    WinDestroyWindow(window);
    EXPECT_FALSE(pm::next_timer_deadline().has_value());
}

TEST_F(TimerTest, PostedMessagesComeBeforeADueTimer)
{
    WinStartTimer(hab, window, 1, 100);
    // The timer is due before the message is posted, yet the posted message is still taken first.
    // No pump may run here, or it would deliver the tick early.
    session.clock().advance_ms(100);
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    QMSG qmsg {};
    WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
    EXPECT_EQ(qmsg.msg, WM_USER);
    WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
    EXPECT_EQ(qmsg.msg, WM_TIMER);
    EXPECT_EQ(LONGFROMMP(qmsg.mp1), 1u);
}

TEST_F(TimerTest, BadWindowGetsNoTimer) { EXPECT_EQ(WinStartTimer(hab, 0x7777, 1, 1000), 0u); }

}
