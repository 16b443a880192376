// Other threads and the window thread: calls handed to the window thread and answered when
// the window system ends, posts stamped when they are taken, and calls that only the window
// thread may make.
#include "kernel/dos.h"
#include "kernel/kernel.h"
#include "pm_fixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr PCSZ AnsweringClass = "test.answering";
constexpr ULONG Question = WM_USER + 1;

MRESULT AnsweringWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    return msg == Question ? MRFROMLONG(42) : WinDefWindowProc(hwnd, msg, m1, m2);
}

class ThreadsTest : public PmTest {
public:
    ThreadsTest() { WinRegisterClass(hab, AnsweringClass, AnsweringWndProc, 0, 0); }
};

// What a calling thread was told; the thread entry takes a number only.
std::atomic<HWND> g_target { NULLHANDLE };
std::atomic<int> g_answer { -1 };

enum Call : ULONG { Send, Box };

void CallWindowThread(ULONG call)
{
    if (call == Send)
        g_answer = static_cast<int>(LONGFROMMR(WinSendMsg(g_target, Question, nullptr, nullptr)));
    else
        g_answer = static_cast<int>(WinMessageBox(HWND_DESKTOP, g_target, "wrong passwd", "error", 1, MB_OK));
}

TEST_F(ThreadsTest, ASendFromAnotherThreadIsAnsweredByTheWindowThread)
{
    HWND target = child(HWND_DESKTOP, 0, 0, 10, 10, 1, AnsweringClass);
    MRESULT result = nullptr;
    std::thread other([&] { result = WinSendMsg(target, Question, nullptr, nullptr); });
    while (pm::waiting_calls() == 0)
        std::this_thread::yield();
    session.pump();
    other.join();
    EXPECT_EQ(LONGFROMMR(result), 42u);
}

// A thread that waits on the window thread when the window system ends is answered with
// failure, and WinTerminate lets it finish before it returns.
TEST_F(ThreadsTest, TheEndAnswersWaitingCallsWithFailure)
{
    struct Case {
        char const* name;
        Call call;
        int failure;
    } const cases[] = {
        { "WinSendMsg", Send, 0 },
        { "WinMessageBox", Box, static_cast<int>(MBID_ERROR) },
    };
    for (auto const& c : cases) {
        HAB anchor = WinInitialize(0);
        g_target = child(HWND_DESKTOP, 0, 0, 10, 10, 1, AnsweringClass);
        g_answer = -1;
        TID tid = 0;
        ASSERT_EQ(DosCreateThread(&tid, CallWindowThread, c.call, CREATE_READY, 0), NO_ERROR) << c.name;
        while (pm::waiting_calls() == 0)
            std::this_thread::yield();
        EXPECT_TRUE(WinTerminate(anchor)) << c.name;
        EXPECT_EQ(kernel::running_threads(), 0u) << c.name;
        EXPECT_EQ(g_answer.load(), c.failure) << c.name;
    }
}

// A thread that never ends does not hold the window system's end (it waits a bounded time).
TEST_F(ThreadsTest, TheEndLeavesAHangingThread)
{
    static std::atomic<bool> release { false };
    release = false;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(
                  &tid, [](ULONG) { release.wait(false); }, 0, CREATE_READY, 0),
        NO_ERROR);
    EXPECT_TRUE(WinTerminate(hab));
    EXPECT_EQ(kernel::running_threads(), 1u);
    release = true;
    release.notify_all();
    EXPECT_TRUE(kernel::wait_for_threads(std::chrono::seconds(10)));
}

// Only the window thread may read the pointer position: a post from elsewhere gets it (and
// its time) when the window thread takes the message.
TEST_F(ThreadsTest, APostFromAnotherThreadIsStampedWhenTaken)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    session.move({ 10, 10 });
    std::thread([top] { WinPostMsg(top, Question, nullptr, nullptr); }).join();
    session.clock().advance_ms(5);
    display::PointerEvent move;
    move.screen = { 40, 50 };
    session.driver()->inject_pointer(display::NoTopLevel, move);
    QMSG qmsg {};
    ASSERT_TRUE(WinGetMsg(hab, &qmsg, top, Question, Question));
    EXPECT_EQ(qmsg.ptl.x, 40);
    EXPECT_EQ(qmsg.ptl.y, 50);
    EXPECT_EQ(qmsg.time, 5u);
}

// Calls that change windows, timers or painting abort from another thread, in every build:
// such a call is a fault in the program, which no run may pass over in silence.
TEST_F(ThreadsTest, WindowThreadCallsAbortElsewhere)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    session.pump();
    struct Case {
        char const* name;
        std::function<void()> call;
    } const cases[] = {
        { "WinCreateWindow", [&] { child(top, 0, 0, 5, 5); } },
        { "WinDestroyWindow", [&] { WinDestroyWindow(top); } },
        { "WinStartTimer", [&] { WinStartTimer(hab, top, 1, 100); } },
        { "WinSetWindowPos", [&] { WinSetWindowPos(top, HWND_TOP, 5, 5, 0, 0, SWP_MOVE); } },
        { "WinInvalidateRect", [&] { WinInvalidateRect(top, nullptr, FALSE); } },
        { "WinGetPS", [&] { WinGetPS(top); } },
        { "WinSetWindowText", [&] { WinSetWindowText(top, "x"); } },
        { "WinGetMsg",
            [&] {
                QMSG q {};
                WinGetMsg(hab, &q, NULLHANDLE, 0, 0);
            } },
    };
    for (auto const& c : cases)
        EXPECT_DEATH(std::thread(c.call).join(), "called from a thread that is not the window thread") << c.name;
}

}
