// The message box: modal over its owner, with the program's timers running, ended by a key.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fixture.h"

namespace {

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
    ULONG result = WinMessageBox(HWND_DESKTOP, client, "couldn't open file for saving", "file error", 1,
                                 MB_OK | MB_ICONHAND);
    pm::set_idle_hook({});

    EXPECT_EQ(result, MBID_OK);
    ASSERT_TRUE(box) << "no message box was shown";
    EXPECT_EQ(box_id, 1);
    EXPECT_GE(ticks_while_up, 4u);
    EXPECT_TRUE(owner_disabled);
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

// A mail-check thread's box is shown by the window thread; the caller waits for the answer.
TEST_F(ControlsTest, MessageBoxFromAnotherThreadIsShownByTheWindowThread)
{
    HWND client = NULLHANDLE;
    standard_frame(&client);
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    std::atomic<bool> finished { false };
    std::atomic<ULONG> answer { 0 };
    bool injected = false;
    pm::set_idle_hook([&] {
        {
            // Wait until the thread is on its way, so the loop does not run dry before it posts.
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return started; });
        }
        if (finished) {
            WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
        } else if (!injected && shown_top_level(display::Role::MessageBox)) {
            session.driver()->inject_key(display::NoTopLevel, key_event(true, VK_ENTER));
            injected = true;
        }
        std::this_thread::yield();
    });
    std::thread mail([&] {
        {
            std::lock_guard lock(mutex);
            started = true;
        }
        cv.notify_one();
        answer = WinMessageBox(HWND_DESKTOP, client, "wrong passwd", "error", 1, MB_OK | MB_ICONHAND);
        finished = true;
    });
    QMSG qmsg {};
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    mail.join();
    pm::set_idle_hook({});
    EXPECT_FALSE(pm::idle_hook_starved());
    EXPECT_TRUE(injected);
    EXPECT_EQ(answer.load(), MBID_OK);
}

}
