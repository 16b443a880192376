// The display backend interface: what the window system needs from a screen. Everything
// above this line speaks PM coordinates (pixels, origin at the lower left of the screen or
// of a top-level window); only a backend turns them into its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace display {

using TopLevel = std::uint32_t; // 0 is no window
inline constexpr TopLevel NoTopLevel = 0;

struct Size {
    int cx { 0 };
    int cy { 0 };
};

struct Point {
    int x { 0 };
    int y { 0 };
};

struct Rect {
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
};

// 32-bit ARGB pixels, top row first, premultiplied as cairo keeps them.
struct Image {
    int cx { 0 };
    int cy { 0 };
    std::vector<std::uint32_t> pixels;
};

enum class Role {
    Frame, // a managed window with a window-list entry (when in_window_list)
    Dialog, // a managed window that belongs to its owner
    Popup, // a menu: unmanaged, above everything, takes no part in the window list
    MessageBox, // a managed dialog that belongs to its owner
};

struct TopLevelSpec {
    Rect rect; // screen position, PM coordinates
    Role role { Role::Frame };
    std::string title;
    std::string wm_class { "orvel" };
    bool in_window_list { false };
    TopLevel transient_for { NoTopLevel };
};

// Shift state of input events.
enum Modifier : unsigned {
    ModShift = 1u << 0,
    ModCtrl = 1u << 1,
    ModAlt = 1u << 2,
};

struct PointerEvent {
    enum class Kind { Move, Press, Release, Leave };
    Kind kind { Kind::Move };
    int button { 0 }; // 1 left, 2 right, 3 middle; 0 for moves
    Point screen; // PM screen coordinates
    std::uint32_t time_ms { 0 }; // the server's timestamp; double clicks are judged by it
    unsigned modifiers { 0 };
};

struct KeyEvent {
    bool down { true };
    unsigned short vkey { 0 }; // a VK_ value of the window API, or 0 for a plain character
    char32_t ch { 0 }; // the character the key makes, or 0
    unsigned modifiers { 0 };
    std::uint32_t time_ms { 0 };
};

struct DropEvent {
    enum class Kind { Colour, Font };
    Kind kind { Kind::Colour };
    Point screen; // where it was dropped, PM screen coordinates
    std::uint32_t rgb { 0 }; // Colour: 0x00RRGGBB
    std::string font; // Font: "10.DejaVu Sans" (size, full stop, face), or a
                      // face alone, which takes the size of the window's font
    bool ctrl { false }; // Ctrl held: the colour is meant for the foreground
};

// The way up: a backend reports what happened through these, from dispatch_pending().
class Events {
public:
    virtual void pointer(TopLevel, PointerEvent const&) = 0;
    virtual void key(TopLevel, KeyEvent const&) = 0;
    virtual void close_requested(TopLevel) = 0;
    // True when a window took the drop (a font or a colour it can use).
    virtual bool drop(TopLevel, DropEvent const&) = 0;
    // The window manager or the user iconified or restored the window.
    virtual void minimized_changed(TopLevel, bool minimized) = 0;
    // The window manager moved the window (PM screen coordinates of its lower-left corner).
    virtual void moved(TopLevel, Point) = 0;
    virtual void focus_changed(TopLevel, bool focused) = 0;
    // The answer to Driver::request_clipboard_text: the clipboard's text, or nullopt when it
    // holds no text or its owner refused.
    virtual void clipboard_text(std::optional<std::string> const& utf8) = 0;
    // The screen grew or shrank, or its monitors, their work areas or the resolution changed
    // (screen_size(), monitors(), work_areas() and dpi() answer anew).
    virtual void screen_changed() = 0;
    virtual void connection_lost() = 0;
    // The connection broke where the backend may not return (inside Xlib): the program is
    // closed and ended from here. The default only hears of the loss.
    virtual void end_without_connection() { connection_lost(); }

protected:
    ~Events() = default;
};

// The way down. The core decides every position, then tells the backend.
class Driver {
public:
    virtual ~Driver() = default;

    virtual Size screen_size() const = 0;
    virtual double dpi() const = 0;
    // The monitors' rectangles, PM screen coordinates. Optional: one monitor, the whole screen.
    virtual std::vector<Rect> monitors() const { return { Rect { 0, 0, screen_size().cx, screen_size().cy } }; }
    // What of each monitor is left to windows, in the order of monitors(): the monitor less
    // the panels and docks along its edges, never empty. Optional: every monitor is whole.
    virtual std::vector<Rect> work_areas() const { return monitors(); }

    // A new top-level window, not yet shown.
    virtual TopLevel create_top_level(TopLevelSpec const&) = 0;
    virtual void destroy_top_level(TopLevel) = 0;
    // Moves and sizes; the surface follows the new size (fetch it again afterwards).
    virtual void place(TopLevel, Rect) = 0;
    virtual void show(TopLevel, bool visible) = 0;
    // Puts the window above all others without giving it the focus.
    virtual void raise(TopLevel) = 0;
    virtual void minimize(TopLevel) = 0;
    virtual void restore(TopLevel) = 0;
    virtual void set_title(TopLevel, std::string const&) = 0;
    virtual void set_icon(TopLevel, Image const&) = 0;
    // Asks the window manager to keep the window above others, or no longer. Optional: a
    // backend without a window manager has nothing to ask.
    virtual void set_keep_above(TopLevel, bool) { }
    // Gives the window the keyboard focus.
    virtual void activate(TopLevel) = 0;
    // Whether the window may take the keyboard focus: from a click on it, or from a window
    // manager. A disabled window (the owner of a modal dialog) takes none. Optional.
    virtual void set_focusable(TopLevel, bool) { }

    // The window's pixels, kept by the backend: an image surface the size of the window,
    // its top row first. The core draws into it and then flushes.
    virtual cairo_surface_t* surface(TopLevel) = 0;
    // Shows what was drawn; rectangles in the window's PM coordinates.
    virtual void flush(TopLevel, std::span<Rect const> damage) = 0;

    // While grabbed, every pointer and key event goes to this window (menus, tracking).
    virtual void grab_input(TopLevel) = 0;
    virtual void release_input() = 0;

    // Serves this text as the system clipboard's content while the program runs.
    virtual void set_clipboard_text(std::string const& utf8) = 0;
    // Asks for the system clipboard's text, whoever owns it; the answer comes later, once,
    // through Events::clipboard_text (an owner that never answers gets none).
    virtual void request_clipboard_text() = 0;

    // A file descriptor that becomes readable when events wait, or -1.
    virtual int wait_fd() const = 0;
    // Reports every waiting event through events; never blocks.
    virtual void dispatch_pending(Events& events) = 0;
    // Whether events may wait that wait_fd() does not show (read in with a reply, or made
    // without the server). Optional: true sends the loop to dispatch_pending every time.
    virtual bool events_waiting() const { return true; }
    // The loop is about to wait: requests made since the last dispatch must go out now.
    virtual void before_wait() { }
};

}
