// Test controls over the headless backend: a session that makes WinInitialize use a
// virtual screen and a manual clock, time that moves only when told, the loop run by
// hand or by a script, input a user would make, and what the backend was told.
#pragma once

#include "base/clock.h"
#include "display/headless/headless.h"
#include "pm/win.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace headless {

// A point on the screen, given as such or as a point of a window (mapped when used).
struct Where {
    Where(LONG x, LONG y)
        : screen { x, y }
    {
    }
    Where(POINTL p)
        : screen(p)
    {
    }
    Where(HWND window, POINTL p)
        : hwnd(window)
        , screen(p)
    {
    }
    POINTL resolve() const;

    HWND hwnd { NULLHANDLE };
    POINTL screen {};
};

class Session {
public:
    // Installs the manual clock (at monotonic 0) and makes WinInitialize open a headless
    // screen of this size. Everything is put back, and the window system terminated if
    // it still runs, when the session ends.
    explicit Session(display::Size screen = { 1024, 768 });
    ~Session();
    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    // The screen the next WinInitialize opens: its size, its monitors and their work areas,
    // as HeadlessDriver::set_screen takes them.
    void set_screen(
        display::Size screen, std::vector<display::Rect> monitors = {}, std::vector<display::Rect> work_areas = {});

    base::ManualClock& clock() { return m_clock; }
    // The resolution the next WinInitialize's screen reports (96 unless set).
    void set_dpi(double dpi);
    // The backend of the running window system, or nullptr outside WinInitialize/WinTerminate.
    display::headless::HeadlessDriver* driver() const;
    display::TopLevel top_level(HWND hwnd) const;

    // ---- Time and the loop ----
    // Moves the clock on by ms, stopping at every timer deadline on the way and pumping there,
    // so each due tick is delivered at its own time.
    void advance(std::uint64_t ms);
    // Dispatches what is pending; false when WM_QUIT is waiting (it stays queued).
    bool pump();
    // Each time the program's loop would wait, the next step runs; after the last, WM_QUIT
    // is posted. For running a program's own start-up and loop.
    void run_script(std::vector<std::function<void()>> steps);
    // The same, then runs the program and returns its result.
    int run_script(std::vector<std::function<void()>> steps, std::function<int()> const& program);

    // ---- Input; each call pumps afterwards ----
    void move(Where at);
    void press(Where at, int button = 1, unsigned modifiers = 0);
    void release(Where at, int button = 1, unsigned modifiers = 0);
    // A click ends well outside the double-click time of the next one.
    void click(Where at, int button = 1, unsigned modifiers = 0);
    void double_click(Where at, int button = 1);
    // Press at from, steps moves in a straight line ending at to, release at to.
    void drag(Where from, Where to, int steps = 8, int button = 1);
    void right_click(Where at);
    // Down and up, to the focus window.
    void key(USHORT vkey, unsigned modifiers = 0);
    void key(char ch, unsigned modifiers = 0);
    // A whole character, any code point.
    void key(char32_t ch, unsigned modifiers = 0);
    // Each character of the UTF-8 text in turn, as typed.
    void type(std::string const& utf8);
    void drop_colour(Where at, ULONG rgb, bool ctrl = false);
    void drop_font(Where at, std::string const& font);
    // The window manager's close button or window-list close.
    void request_close(HWND frame);

    // ---- What the backend was told, for a top-level window (a frame) ----
    std::optional<display::headless::TopLevelInfo> info(HWND frame) const;
    display::Rect rect(HWND frame) const;
    bool visible(HWND frame) const;
    bool minimized(HWND frame) const;
    std::string title(HWND frame) const;
    std::string clipboard_text() const;
    // Another program takes the system clipboard with this text.
    void set_clipboard_text(std::string const& utf8);
    display::Image capture(HWND frame) const;
    display::Image capture_screen() const;
    bool capture_png(HWND frame, std::string const& path) const;
    bool capture_screen_png(std::string const& path) const;

private:
    std::uint32_t event_time() const;
    void press_key(USHORT vkey, char32_t ch, unsigned modifiers);
    void pointer(display::PointerEvent::Kind kind, POINTL at, int button, unsigned modifiers);

    base::ManualClock m_clock;
    std::uint32_t m_time_bias { 0 };
    display::Size m_screen;
    std::vector<display::Rect> m_monitors;
    std::vector<display::Rect> m_work_areas;
    double m_dpi { 96 };
};

}
