// The test harness: a headless session, the manual clock, scripted loops and injected input.
#include "testing/harness.h"

#include "base/utf8.h"
#include "pm/pm.h"
#include "system/startup.h"

#include <memory>

namespace headless {

POINTL Where::resolve() const
{
    // A copy is mapped, so the Where itself stays as given and follows its window if that has
    // moved by the next use. Without a window the point already is a screen point.
    POINTL p = screen;
    if (hwnd)
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

Session::Session(display::Size screen)
    : m_screen(screen)
{
    base::set_clock(&m_clock);
    // The factory reads the members when WinInitialize calls it, not now, which is why set_screen
    // and set_dpi work at any time before that call. It holds this, so it must not outlive the
    // session.
    startup::set_driver_factory([this] {
        auto driver = std::make_unique<display::headless::HeadlessDriver>(m_screen, m_dpi);
        driver->set_screen(m_screen, m_monitors, m_work_areas);
        return driver;
    });
    startup::set_exit_on_lost_display(false);
}

void Session::set_screen(
    display::Size screen, std::vector<display::Rect> monitors, std::vector<display::Rect> work_areas)
{
    m_screen = screen;
    m_monitors = std::move(monitors);
    m_work_areas = std::move(work_areas);
}

void Session::set_dpi(double dpi) { m_dpi = dpi; }

Session::~Session()
{
    // The hook goes first, so that no left-over script step can run once the teardown begins.
    pm::set_idle_hook({});
    // With a driver open, WinInitialize opens nothing and only returns the anchor block that
    // WinTerminate asks for. This comes before the lines below, so that the shutdown still runs on
    // the manual clock and a lost display does not end the test process.
    if (pm::initialized())
        WinTerminate(WinInitialize(0));
    startup::set_driver_factory({});
    startup::set_exit_on_lost_display(true);
    // The clock is a member of this session, so the global pointer to it has to be cleared before
    // the members go.
    base::set_clock(nullptr);
}

display::headless::HeadlessDriver* Session::driver() const
{
    return dynamic_cast<display::headless::HeadlessDriver*>(startup::current_driver());
}

display::TopLevel Session::top_level(HWND hwnd) const { return pm::top_level_of(hwnd); }

void Session::advance(std::uint64_t ms)
{
    // With the clock at 100, ms 50 and timers due at 120 and 150, the target is 150: the loop
    // stops at 120, then at 150, as a deadline equal to the target still counts. What is already
    // pending is pumped before time moves. When WM_QUIT turns up, the clock stays at the deadline
    // reached.
    std::uint64_t target = m_clock.monotonic_ms() + ms;
    if (!pump())
        return;
    for (;;) {
        auto next = pm::next_timer_deadline();
        if (!next || *next > target)
            break;
        // A deadline may already be past; the clock must not go back to it.
        if (*next > m_clock.monotonic_ms())
            m_clock.set_monotonic_ms(*next);
        if (!pump())
            return;
    }
    m_clock.set_monotonic_ms(target);
    pump();
}

// Without a window system there is nothing to dispatch and no quit to report, so the answer is
// true.
bool Session::pump() { return pm::initialized() ? pm::pump() : true; }

void Session::run_script(std::vector<std::function<void()>> steps)
{
    // The steps and the index are shared because the hook outlives this call and a std::function
    // may be copied; each copy must count on the same index.
    auto script = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::size_t>(0);
    pm::set_idle_hook([script, next] {
        if (*next < script->size()) {
            // The index moves on before the step runs, so a step that enters a loop of its own,
            // such as a modal dialog, is followed there by the next step and not by itself.
            auto step = (*script)[(*next)++];
            step();
        } else if (*next == script->size()) {
            // Stepping past the size makes the quit a single one: with three steps, index 3 posts
            // it and becomes 4, and later idle calls do nothing.
            ++*next;
            WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
        }
    });
}

int Session::run_script(std::vector<std::function<void()>> steps, std::function<int()> const& program)
{
    run_script(std::move(steps));
    int result = program();
    // Steps the program did not reach are dropped here, so they cannot run in a later loop.
    pm::set_idle_hook({});
    return result;
}

// The bias shifts only the stamps on input events; the clock stays put, so spacing clicks apart
// makes no timer due.
std::uint32_t Session::event_time() const { return static_cast<std::uint32_t>(m_clock.monotonic_ms()) + m_time_bias; }

void Session::pointer(display::PointerEvent::Kind kind, POINTL at, int button, unsigned modifiers)
{
    auto* d = driver();
    if (!d)
        return;
    display::PointerEvent e;
    e.kind = kind;
    e.button = button;
    e.screen = { at.x, at.y };
    e.time_ms = event_time();
    e.modifiers = modifiers;
    d->inject_pointer(display::NoTopLevel, e);
    pump();
}

void Session::move(Where at) { pointer(display::PointerEvent::Kind::Move, at.resolve(), 0, 0); }

void Session::press(Where at, int button, unsigned modifiers)
{
    pointer(display::PointerEvent::Kind::Press, at.resolve(), button, modifiers);
}

void Session::release(Where at, int button, unsigned modifiers)
{
    pointer(display::PointerEvent::Kind::Release, at.resolve(), button, modifiers);
}

void Session::click(Where at, int button, unsigned modifiers)
{
    // Resolved once, so the release lands on the same screen point even if the press moved the
    // window.
    POINTL p = at.resolve();
    pointer(display::PointerEvent::Kind::Press, p, button, modifiers);
    pointer(display::PointerEvent::Kind::Release, p, button, modifiers);
    m_time_bias += 1000; // so that the next click is a click of its own
}

void Session::double_click(Where at, int button)
{
    POINTL p = at.resolve();
    // No bias is added between the two clicks, which keeps their stamps together; it comes only
    // after the pair.
    for (int i = 0; i < 2; ++i) {
        pointer(display::PointerEvent::Kind::Press, p, button, 0);
        pointer(display::PointerEvent::Kind::Release, p, button, 0);
    }
    m_time_bias += 1000;
}

void Session::drag(Where from, Where to, int steps, int button)
{
    // Both ends are fixed before the press, so a window that moves along with the drag does not
    // shift the goal.
    POINTL a = from.resolve(), b = to.resolve();
    steps = steps < 1 ? 1 : steps;
    pointer(display::PointerEvent::Kind::Move, a, 0, 0);
    pointer(display::PointerEvent::Kind::Press, a, button, 0);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the path even and ends it exactly on b: from x 10 to
        // 30 in 8 steps gives 12, 15, 17, 20, 22, 25, 27, 30.
        POINTL p { a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps };
        pointer(display::PointerEvent::Kind::Move, p, 0, 0);
    }
    pointer(display::PointerEvent::Kind::Release, b, button, 0);
    m_time_bias += 1000;
}

void Session::right_click(Where at) { click(at, 2); }

// Down and up, to the window that has the focus.
void Session::press_key(USHORT vkey, char32_t ch, unsigned modifiers)
{
    auto* d = driver();
    if (!d)
        return;
    // Asked once for both halves, so the key-up goes to the same top-level window even when the
    // key-down moves the focus.
    display::TopLevel target = pm::top_level_of(WinQueryFocus(HWND_DESKTOP));
    for (bool down : { true, false }) {
        display::KeyEvent e;
        e.down = down;
        e.vkey = vkey;
        e.ch = ch;
        e.modifiers = modifiers;
        e.time_ms = event_time();
        d->inject_key(target, e);
        pump();
    }
}

void Session::key(USHORT vkey, unsigned modifiers) { press_key(vkey, vkey == VK_SPACE ? U' ' : 0, modifiers); }
// The cast keeps a byte above 127 from turning negative where char is signed: 0xE9 becomes 233.
void Session::key(char ch, unsigned modifiers) { press_key(0, static_cast<unsigned char>(ch), modifiers); }
void Session::key(char32_t ch, unsigned modifiers) { press_key(ch == U' ' ? VK_SPACE : 0, ch, modifiers); }

void Session::type(std::string const& utf8)
{
    for (char32_t ch : base::utf8::decode(utf8))
        key(ch);
}

void Session::drop_colour(Where at, ULONG rgb, bool ctrl)
{
    auto* d = driver();
    if (!d)
        return;
    POINTL p = at.resolve();
    display::DropEvent e;
    e.kind = display::DropEvent::Kind::Colour;
    e.screen = { p.x, p.y };
    e.rgb = rgb;
    e.ctrl = ctrl;
    d->inject_drop(display::NoTopLevel, e);
    pump();
}

void Session::drop_font(Where at, std::string const& font)
{
    auto* d = driver();
    if (!d)
        return;
    POINTL p = at.resolve();
    display::DropEvent e;
    e.kind = display::DropEvent::Kind::Font;
    e.screen = { p.x, p.y };
    e.font = font;
    d->inject_drop(display::NoTopLevel, e);
    pump();
}

void Session::request_close(HWND frame)
{
    if (auto* d = driver()) {
        d->inject_close(top_level(frame));
        pump();
    }
}

std::optional<display::headless::TopLevelInfo> Session::info(HWND frame) const
{
    auto* d = driver();
    if (!d)
        return std::nullopt;
    return d->info(top_level(frame));
}

display::Rect Session::rect(HWND frame) const
{
    // A missing driver or unknown window reads as an empty rectangle here, and likewise as false
    // or an empty title below; a test that must tell the difference asks info().
    auto i = info(frame);
    return i ? i->rect : display::Rect {};
}

bool Session::visible(HWND frame) const
{
    auto i = info(frame);
    return i && i->visible;
}

bool Session::minimized(HWND frame) const
{
    auto i = info(frame);
    return i && i->minimized;
}

std::string Session::title(HWND frame) const
{
    auto i = info(frame);
    return i ? i->title : std::string();
}

std::string Session::clipboard_text() const
{
    auto* d = driver();
    return d ? d->clipboard_text() : std::string();
}

void Session::set_clipboard_text(std::string const& utf8)
{
    // Nothing is pumped here, unlike after the input calls, so messages this leads to wait for the
    // next pump().
    if (auto* d = driver())
        d->set_clipboard_text(utf8);
}

display::Image Session::capture(HWND frame) const
{
    auto* d = driver();
    return d ? d->capture(top_level(frame)) : display::Image {};
}

display::Image Session::capture_screen() const
{
    auto* d = driver();
    return d ? d->capture_screen() : display::Image {};
}

bool Session::capture_png(HWND frame, std::string const& path) const
{
    return display::headless::write_png(capture(frame), path);
}

bool Session::capture_screen_png(std::string const& path) const
{
    return display::headless::write_png(capture_screen(), path);
}

}
