// The message loop: send against post, the way out through WM_CLOSE, destruction order,
// subclassing, bounded recursion, wake-ups from other threads and from signals.
#include "pm_fixture.h"
#include "support/msg_recorder.h"

#include <csignal>
#include <thread>

using namespace msgflags;

namespace {

// Follows messages from the call that sends or posts them to the window procedure that gets them.
// Most tests build windows through the fixture, attach a MsgRecorder, cause something, and compare
// the log with an expected sequence. Posted messages wait until session.pump() or an explicit
// WinGetMsg takes them, while sent ones arrive inside the call. Pumping before the step under test
// removes the messages that creation left in the queue. Two window procedures defined here answer
// one message themselves and leave the rest to WinDefWindowProc.
class MsgTest : public PmTest { };

constexpr ULONG A = WM_USER + 1, B = WM_USER + 2, C = WM_USER + 3;

TEST_F(MsgTest, SentMessagesArriveAtOncePostedOnesInOrderFromTheLoop)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 10, 10);
    MsgRecorder recorder;
    // Recording begins after creation, so creation messages are not in the log. WM_PAINT is
    // ignored because a new visible window is also owed a paint.
    recorder.watch(top);
    recorder.ignore(WM_PAINT);

    WinPostMsg(top, A, MPFROMLONG(1), nullptr);
    WinSendMsg(top, B, MPFROMLONG(2), nullptr);
    WinPostMsg(top, C, MPFROMLONG(3), nullptr);
    // WinPostMsg A, WinSendMsg B, WinPostMsg C: only B so far.
    expect_sequence(recorder, { { B, sent | mp1, MPFROMLONG(2) } }, "before the loop runs");
    session.pump();
    expect_sequence(recorder, { { A, posted | mp1, MPFROMLONG(1) }, { C, posted | mp1, MPFROMLONG(3) } }, "the loop");
}

TEST_F(MsgTest, CloseThroughTheDefaultProcedureEndsTheLoop)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 10, 10);
    // Without this the first WinGetMsg could return the new window's paint instead of WM_CLOSE.
    session.pump();
    WinPostMsg(top, WM_CLOSE, nullptr, nullptr);
    QMSG qmsg {};
    ASSERT_TRUE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_CLOSE);
    WinDispatchMsg(hab, &qmsg);
    // Dispatching WM_CLOSE left WM_QUIT in the queue. WinGetMsg answers FALSE for it but still
    // fills in the message.
    EXPECT_FALSE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_QUIT);
}

TEST_F(MsgTest, DestroyReachesTheParentFirstThenEachChild)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 50, 50);
    HWND kid = child(top, 0, 0, 10, 10, 1);
    HWND grandkid = child(kid, 0, 0, 5, 5, 2);
    HWND sibling = child(top, 20, 0, 10, 10, 3);
    MsgRecorder recorder;
    for (HWND h : { top, kid, grandkid, sibling })
        recorder.watch(h);
    // The destroy messages go down one branch before the next: top, then sibling, then kid
    // followed by its own grandkid.
    WinDestroyWindow(top);
    std::vector<HWND> order;
    for (auto const& r : recorder.log())
        if (r.msg == WM_DESTROY)
            order.push_back(r.hwnd);
    // Children are kept topmost first: the sibling, made last, is on top.
    EXPECT_EQ(order, (std::vector<HWND> { top, sibling, kid, grandkid }));
    for (HWND h : { top, kid, grandkid, sibling })
        EXPECT_FALSE(WinIsWindow(hab, h));
}

TEST_F(MsgTest, ASubclassSeesFrameMessagesOnlyOnceInstalled)
{
    HWND client = NULLHANDLE;
    HWND f = frame(FCF_DLGBORDER, &client);
    MsgRecorder recorder;
    // This move happens before the recorder is attached and must leave no trace in its log.
    WinSetWindowPos(f, NULLHANDLE, 10, 10, 0, 0, SWP_MOVE);
    EXPECT_TRUE(recorder.log().empty());
    recorder.watch(f);
    recorder.ignore(WM_PAINT);
    // WinSetWindowPos(SWP_MOVE) of a frame whose class has no CS_MOVENOTIFY.
    WinSetWindowPos(f, NULLHANDLE, 20, 20, 0, 0, SWP_MOVE);
    expect_sequence(recorder, { { WM_ADJUSTFRAMEPOS, sent } }, "WinSetWindowPos: subclassed frame");
}

// Each WM_USER sends another one to the same window and adds 1 to its answer. Nothing here stops
// the recursion; it ends when a send is refused and returns null, which counts as 0.
MRESULT RecursingWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    if (msg == WM_USER)
        return MRFROMLONG(LONGFROMMR(WinSendMsg(hwnd, WM_USER, nullptr, nullptr)) + 1);
    return WinDefWindowProc(hwnd, msg, m1, m2);
}

TEST_F(MsgTest, SendRecursionIsBounded)
{
    WinRegisterClass(hab, "test.recursing", RecursingWndProc, 0, 0);
    HWND w
        = WinCreateWindow(HWND_OBJECT, "test.recursing", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    // The answer equals the number of nested calls that ran. The innermost one gets 0 and returns
    // 1, and each caller adds one more, up to 256.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER, nullptr, nullptr)), 256u);
}

TEST_F(MsgTest, BadHandlesFailQuietly)
{
    EXPECT_EQ(WinSendMsg(0x7777, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_FALSE(WinPostMsg(0x7777, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinDestroyWindow(0x7777));
    // The desktop is a valid handle, unlike 0x7777, yet it must not be destroyed through this
    // call.
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "no.such.class", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 1, nullptr, nullptr),
        NULLHANDLE);
}

// Answers TRUE to WM_CREATE, which tells WinCreateWindow to give up and return NULLHANDLE.
MRESULT RefusingWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
{
    if (msg == WM_CREATE)
        return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, m1, m2);
}

TEST_F(MsgTest, CreateAnsweredTrueRefusesTheWindow)
{
    WinRegisterClass(hab, "test.refusing", RefusingWndProc, 0, 0);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "test.refusing", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 1, nullptr, nullptr),
        NULLHANDLE);
}

TEST_F(MsgTest, APostFromAnotherThreadWakesTheWaitingLoop)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 10, 10);
    session.pump();
    // The post may come before or after the main thread starts to wait; both orders must deliver
    // it. The earlier pump makes sure no paint is returned first.
    std::thread poster([top] { WinPostMsg(top, A, MPFROMLONG(7), nullptr); });
    QMSG qmsg {};
    EXPECT_TRUE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)); // blocks in poll() until the post
    poster.join();
    EXPECT_EQ(qmsg.msg, A);
    EXPECT_EQ(LONGFROMMP(qmsg.mp1), 7u);
}

TEST_F(MsgTest, AnIdleHookThatDoesNothingEndsTheLoop)
{
    int calls = 0;
    // The hook adds no message, so the loop would idle forever. It gives up after 1000 fruitless
    // calls and reports the hook as starved.
    pm::set_idle_hook([&] { ++calls; });
    QMSG qmsg {};
    EXPECT_FALSE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_TRUE(pm::idle_hook_starved());
    EXPECT_EQ(calls, 1000);
    // The hook refers to the local counter, so it must be removed before this function returns.
    pm::set_idle_hook({});
}

TEST_F(MsgTest, TerminationSignalClosesTheFirstWindowListFrame)
{
    HWND client = NULLHANDLE;
    // Made first but without FCF_TASKLIST, so the signal has to pass over this frame and pick the
    // listed one.
    HWND plain = frame(FCF_DLGBORDER);
    HWND listed = frame(FCF_DLGBORDER | FCF_TASKLIST, &client);
    MsgRecorder recorder;
    recorder.watch(plain);
    recorder.watch(listed);
    recorder.watch(client);
    recorder.ignore(WM_PAINT);
    // raise() returns only after a handler has run, but WM_CLOSE is posted, so the windows see it
    // during the pump below.
    std::raise(SIGTERM);
    EXPECT_FALSE(session.pump()); // the client's default WM_CLOSE posted WM_QUIT
    // The signal: WM_CLOSE posted to the listed frame, which hands it to its client.
    expect_sequence(recorder, { { WM_CLOSE, posted }, { WM_CLOSE, sent } }, "SIGTERM");
}

}
