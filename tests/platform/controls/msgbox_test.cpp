// The message box: modal over its owner, with the program's timers running, ended by a key.
#include "fixture.h"

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Drives WinMessageBox, which does not return until its box is answered, so the steps that act on
// the box are handed over beforehand and run from inside the waiting loop. Those steps look the
// box up at the display driver, note what they see in captured locals and inject the ending key;
// the checks follow once the call is back. In the last test the boxes belong to two worker
// threads, and the idle hook steers the test thread's own message loop instead.
display::KeyEvent key_event(bool down, USHORT vkey)
{
    display::KeyEvent e;
    e.down = down;
    e.vkey = vkey;
    return e;
}

TEST_F(ControlsTest, MessageBoxRunsTheTimersAndReturnsOkOnEnter)
{
    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client);
    HWND other = plain_window(10, 10, 50, 20);
    MsgRecorder recorder;
    recorder.watch(other);
    WinStartTimer(hab, other, 1, 100);

    HWND box = NULLHANDLE;
    bool owner_disabled = false;
    size_t ticks_while_up = 0;
    USHORT box_id = 0;
    // Each tick moves the session clock by one period of the 100 ms timer, so four ticks make four
    // WM_TIMER messages due while the box is up. The last step counts them before it ends the box.
    auto tick = [&] { session.clock().advance_ms(100); };
    session.run_script({ tick, tick, tick, tick, [&] {
                            box = shown_top_level(display::Role::MessageBox);
                            owner_disabled = !WinIsWindowEnabled(frame);
                            ticks_while_up = received(recorder, other, WM_TIMER).size();
                            box_id = box ? WinQueryWindowUShort(box, QWS_ID) : 0;
                            session.capture_screen_png("/tmp/controls-msgbox-screen.png");
                            if (box)
                                session.capture_png(box, "/tmp/controls-msgbox.png");
                            // Straight to the backend: the box's own loop must take the key, not a pump of ours.
                            session.driver()->inject_key(display::NoTopLevel, key_event(true, VK_ENTER));
                            session.driver()->inject_key(display::NoTopLevel, key_event(false, VK_ENTER));
                        } });
    ULONG result
        = WinMessageBox(HWND_DESKTOP, client, "couldn't open file for saving", "file error", 1, MB_OK | MB_ICONHAND);
    // The steps hold references to this test's locals, so the hook is emptied before they go out
    // of scope.
    pm::set_idle_hook({});

    EXPECT_EQ(result, MBID_OK);
    ASSERT_TRUE(box) << "no message box was shown";
    EXPECT_EQ(box_id, 1);
    EXPECT_GE(ticks_while_up, 4u);
    EXPECT_TRUE(owner_disabled);
    // The frame was disabled while the box was up; the call must enable it again and destroy the
    // box before it returns.
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_FALSE(WinIsWindow(hab, box));
}

TEST_F(ControlsTest, MessageBoxEscapeAndQuit)
{
    HWND client = NULLHANDLE;
    standard_frame(&client);
    struct Case {
        char const* name;
        ULONG style;
        bool quit;
        ULONG expected;
    };
    constexpr Case cases[] = {
        { "Esc with OK alone is OK", MB_OK, false, MBID_OK },
        { "Esc with Cancel is Cancel", MB_OKCANCEL, false, MBID_CANCEL },
        { "WM_QUIT ends the box", MB_OK, true, MBID_ERROR },
    };
    for (auto const& c : cases) {
        session.run_script({ [&] {
            if (c.quit) {
                // Posted without a window, the quit goes to the queue of the thread running this
                // step, the one the box's loop reads.
                WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
                return;
            }
            session.driver()->inject_key(display::NoTopLevel, key_event(true, VK_ESC));
        } });
        ULONG result = WinMessageBox(HWND_DESKTOP, client, "text", "caption", 2, c.style);
        pm::set_idle_hook({});
        EXPECT_EQ(result, c.expected) << c.name;
        // The quit is left for the program's own loop.
        EXPECT_EQ(session.pump(), !c.quit) << c.name;
    }
}

// Counts the top-level windows that are visible and have the message box role. A window without
// info adds 0, since the pointer is tested first.
size_t shown_boxes(headless::Session const& session)
{
    size_t n = 0;
    for (auto tl : session.driver()->top_levels()) {
        auto info = session.driver()->info(tl);
        n += info && info->visible && info->role == display::Role::MessageBox;
    }
    return n;
}

// Boxes of other threads are shown by the window thread, one each, while the program's
// timers go on; each caller waits for its own answer.
TEST_F(ControlsTest, BoxesFromOtherThreadsAreShownByTheWindowThread)
{
    HWND client = NULLHANDLE;
    standard_frame(&client);
    HWND other = plain_window(10, 10, 50, 20);
    MsgRecorder recorder;
    recorder.watch(other);
    WinStartTimer(hab, other, 1, 100);

    std::atomic<int> finished { 0 };
    std::atomic<ULONG> answers[2] = { 0, 0 };
    auto check = [&](int k, PCSZ text) {
        answers[k] = WinMessageBox(HWND_DESKTOP, client, text, "error", 1, MB_OK | MB_ICONHAND);
        // Counted after the answer is stored, so finished == 2 means both answers can be read.
        ++finished;
    };
    size_t most_boxes = 0;
    size_t ticks_with_two = 0;
    // Each idle pass does one step, chosen by the boxes now up: wait for two, let the timer run,
    // end them one by one, then quit.
    pm::set_idle_hook([&] {
        size_t boxes = shown_boxes(session);
        most_boxes = std::max(most_boxes, boxes);
        // Tests the highest count so far, not the present one. When the first Enter leaves one
        // box, the hook goes on closing instead of waiting for a call that will not come.
        if (most_boxes < 2) {
            // The next box is on its way: wait for its call rather than run the hook dry.
            while (pm::waiting_calls() == 0)
                std::this_thread::yield();
        } else if (boxes == 2 && ticks_with_two == 0) {
            size_t before = received(recorder, other, WM_TIMER).size();
            // 300 ms at a 100 ms period gives the three ticks expected below. The earlier count is
            // subtracted because the timer may have fired before both boxes stood.
            session.advance(300);
            ticks_with_two = received(recorder, other, WM_TIMER).size() - before;
        } else if (boxes > 0) {
            session.driver()->inject_key(display::NoTopLevel, key_event(true, VK_ENTER));
        } else {
            // A box can be gone before its caller has returned from WinMessageBox, so the loop is
            // kept alive until both have counted themselves.
            while (finished < 2)
                std::this_thread::yield();
            WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
        }
    });
    std::thread first(check, 0, "wrong username");
    std::thread second(check, 1, "wrong passwd");
    QMSG qmsg {};
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    // Both threads write to locals of this test through references, so they are joined before
    // anything is read or destroyed.
    first.join();
    second.join();
    pm::set_idle_hook({});
    EXPECT_FALSE(pm::idle_hook_starved());
    EXPECT_EQ(most_boxes, 2u);
    EXPECT_GE(ticks_with_two, 3u);
    EXPECT_EQ(answers[0].load(), MBID_OK);
    EXPECT_EQ(answers[1].load(), MBID_OK);
}

}

// The first box of the process, drawn when no file can be opened, is the box drawn later.
TEST_F(ControlsTest, MessageBoxIsDrawnWholeWithNoDescriptorFree)
{
    HWND client = NULLHANDLE;
    standard_frame(&client);
    // The box's picture, with no descriptor free while it is made and drawn, or some.
    auto box_picture = [&](long free) {
        rlimit saved {};
        getrlimit(RLIMIT_NOFILE, &saved);
        // A new descriptor takes the lowest free number: below it none is free.
        int const lowest_free = dup(0);
        close(lowest_free);
        display::Image picture;
        session.run_script({ [&] {
            if (HWND box = shown_top_level(display::Role::MessageBox))
                picture = session.capture(box);
            setrlimit(RLIMIT_NOFILE, &saved);
            session.key(VK_ENTER);
        } });
        rlimit low = saved;
        low.rlim_cur = static_cast<rlim_t>(lowest_free + free);
        setrlimit(RLIMIT_NOFILE, &low);
        WinMessageBox(HWND_DESKTOP, client, "couldn't open file for saving", "file error", 1, MB_OK | MB_ICONHAND);
        setrlimit(RLIMIT_NOFILE, &saved);
        pm::set_idle_hook({});
        return picture;
    };
    display::Image const starved = box_picture(0);
    display::Image const normal = box_picture(64);
    ASSERT_GT(normal.cx, 0);
    EXPECT_EQ(starved.cx, normal.cx);
    EXPECT_EQ(starved.cy, normal.cy);
    EXPECT_TRUE(starved.pixels == normal.pixels) << "the box drawn without descriptors differs";
}
