// The headless backend: a virtual screen with top-level windows kept in memory, input that a
// test injects, and captures of a window or of the whole screen.
#pragma once

#include "display/driver.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace display::headless {

// What a test can learn about one top-level window.
struct TopLevelInfo {
    Rect rect; // screen position, PM coordinates
    Role role { Role::Frame };
    std::string title;
    bool visible { false };
    bool minimized { false };
    bool focused { false };
    Size icon; // size of the icon last set; 0 x 0 when none
    int raise_count { 0 };
    int flush_count { 0 };
    bool in_window_list { false };
    TopLevel transient_for { NoTopLevel };
    bool keep_above { false }; // the window manager was asked to keep it above others
    bool focusable { true }; // set_focusable's last word
};

// Surfaces: each top-level has an ARGB32 image surface of its size, cleared to transparent
// when made. place() with a new size makes a new surface and keeps the old pixels where the
// two overlap, anchored at the lower-left corner (the PM origin); the rest is transparent.
//
// Events: inject_* calls queue an event; dispatch_pending() delivers the queue in order.
// wait_fd() is an eventfd that is readable while events are queued, so a loop that waits in
// poll() wakes for injected input as it would for a real display.
//
// Targets are resolved at delivery, as a display server does: while input is grabbed every
// pointer and key event goes to the grab owner; otherwise a pointer or drop event for
// NoTopLevel goes to the topmost visible, not minimised window under its point, and a key
// event for NoTopLevel to the focused window. Events with no target left are dropped.
//
// The core's own calls (minimize, restore, activate, place) change the state at once and
// queue nothing; only injected events report back through Events.
class HeadlessDriver final : public Driver {
public:
    explicit HeadlessDriver(Size screen = { 1024, 768 }, double dpi = 96);
    ~HeadlessDriver() override;
    HeadlessDriver(HeadlessDriver const&) = delete;
    HeadlessDriver& operator=(HeadlessDriver const&) = delete;

    // Driver
    Size screen_size() const override { return m_screen; }
    double dpi() const override { return m_dpi; }
    std::vector<Rect> monitors() const override;
    std::vector<Rect> work_areas() const override;
    TopLevel create_top_level(TopLevelSpec const&) override;
    void destroy_top_level(TopLevel) override;
    void place(TopLevel, Rect) override;
    void show(TopLevel, bool visible) override;
    void raise(TopLevel) override;
    void minimize(TopLevel) override;
    void restore(TopLevel) override;
    void set_title(TopLevel, std::string const&) override;
    void set_icon(TopLevel, Image const&) override;
    void set_keep_above(TopLevel, bool) override;
    void activate(TopLevel) override;
    void set_focusable(TopLevel, bool) override;
    cairo_surface_t* surface(TopLevel) override;
    void flush(TopLevel, std::span<Rect const> damage) override;
    void grab_input(TopLevel) override;
    void release_input() override;
    void set_clipboard_text(std::string const& utf8) override;
    // Answered at the next dispatch with the text last set, by this program or a test.
    void request_clipboard_text() override;
    int wait_fd() const override { return m_event_fd; }
    void dispatch_pending(Events& events) override;

    // Input, as a user and a window manager would make it. Safe from any thread.
    void inject_pointer(TopLevel, PointerEvent const&); // NoTopLevel: the window under the point
    void inject_key(TopLevel, KeyEvent const&); // NoTopLevel: the focused window
    void inject_drop(TopLevel, DropEvent const&); // NoTopLevel: the window under the point
    void inject_close(TopLevel);
    // The window manager iconified or restored the window; the state changes at delivery.
    void inject_minimized(TopLevel, bool minimized);
    // The window manager moved the window (lower-left corner); the position changes at delivery.
    void inject_moved(TopLevel, Point);
    void inject_focus(TopLevel, bool focused);
    void inject_connection_lost();
    // The screen takes a new size (and monitors; none: one covering it) at delivery, with
    // the work area of each monitor (none: each monitor whole).
    void inject_screen_change(Size screen, std::vector<Rect> monitors = {}, std::vector<Rect> work_areas = {});
    // The screen takes a new resolution and size at delivery, as when an output's scale
    // changes under a compositor (its pixels counted at the new scale).
    void inject_resolution_change(Size screen, double dpi);
    // The same at once, for a screen that is set up so before the program starts.
    void set_screen(Size screen, std::vector<Rect> monitors = {}, std::vector<Rect> work_areas = {});
    std::size_t pending_events() const;

    // State, for assertions.
    std::vector<TopLevel> top_levels() const; // every top-level, bottom of the stack first
    // The topmost visible, not minimised window containing the point, or NoTopLevel.
    TopLevel top_level_at(Point screen) const;
    std::optional<TopLevelInfo> info(TopLevel) const;
    std::optional<Image> icon(TopLevel) const;
    std::string clipboard_text() const { return m_clipboard; }
    TopLevel grab() const { return m_grab; }
    TopLevel focused() const { return m_focus; }
    int raise_count() const { return m_raise_count; } // raise() calls, all windows
    int flush_count() const { return m_flush_count; } // flush() calls, all windows
    std::vector<Rect> last_damage(TopLevel) const;

    // The window's pixels (empty image for an unknown window).
    Image capture(TopLevel) const;
    // The visible, not minimised windows composited bottom to top over a dark grey desktop.
    Image capture_screen() const;

    static constexpr std::uint32_t desktop_colour = 0xFF404040;

private:
    struct Window;
    struct Pointer {
        TopLevel target;
        PointerEvent event;
    };
    struct Key {
        TopLevel target;
        KeyEvent event;
    };
    struct Drop {
        TopLevel target;
        DropEvent event;
    };
    struct Close {
        TopLevel target;
    };
    struct Minimized {
        TopLevel target;
        bool minimized;
    };
    struct Moved {
        TopLevel target;
        Point position;
    };
    struct Focus {
        TopLevel target;
        bool focused;
    };
    struct ConnectionLost { };
    struct ClipboardAnswer {
        std::optional<std::string> text;
    };
    struct ScreenChange {
        Size screen;
        std::vector<Rect> monitors;
        std::vector<Rect> work_areas;
        double dpi { 0 }; // 0: as it is
    };
    using Event = std::variant<Pointer, Key, Drop, Close, Minimized, Moved, Focus, ConnectionLost, ClipboardAnswer,
        ScreenChange>;

    Window* find(TopLevel);
    Window const* find(TopLevel) const;
    void queue(Event);
    std::optional<Event> next_event();
    void deliver(Event const&, Events&);
    void track_buttons(TopLevel target, PointerEvent const& event);
    TopLevel pointer_target(TopLevel requested, Point screen) const;

    Size m_screen;
    std::vector<Rect> m_monitors; // empty: one monitor, the whole screen
    std::vector<Rect> m_work_areas; // one for each monitor; empty: each monitor whole
    double m_dpi;
    std::vector<std::unique_ptr<Window>> m_stack; // bottom first
    TopLevel m_next_id { 1 };
    TopLevel m_grab { NoTopLevel };
    TopLevel m_pressed_in { NoTopLevel }; // the implicit grab of a held button
    unsigned m_buttons_held { 0 };
    TopLevel m_focus { NoTopLevel };
    std::string m_clipboard;
    int m_raise_count { 0 };
    int m_flush_count { 0 };

    mutable std::mutex m_queue_lock;
    std::deque<Event> m_queue;
    int m_event_fd { -1 };
};

// Writes the image as a PNG file; false when it can't be written.
bool write_png(Image const& image, std::string const& path);

}
