// The X11 backend's inside: one connection, its atoms and the top-level windows it made.
// Only files in this folder include it; it is the one place that sees Xlib.
#pragma once

#include "display/driver.h"
#include "display/dropped_text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display::x11 {

// Every atom the backend uses, interned in one round trip when the display opens.
struct Atoms {
    Atom wm_protocols, wm_delete_window, wm_state, net_wm_ping;
    Atom net_wm_name, net_wm_icon_name, net_wm_icon, net_wm_pid, net_wm_user_time;
    Atom net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_dialog;
    Atom net_wm_window_type_popup_menu, net_wm_state, net_wm_state_skip_taskbar;
    Atom net_wm_state_skip_pager, net_active_window, motif_wm_hints;
    Atom utf8_string, clipboard, targets, text, timestamp, orvel_selection;
    Atom xdnd_aware, xdnd_enter, xdnd_position, xdnd_status, xdnd_leave, xdnd_drop;
    Atom xdnd_finished, xdnd_selection, xdnd_type_list, xdnd_action_copy;
    Atom mime_color, mime_text_utf8, mime_text_plain;
    Atom net_wm_state_sticky, net_wm_state_above, net_wm_desktop;
    Atom net_workarea, net_current_desktop, net_client_list, net_wm_strut, net_wm_strut_partial;
    Atom net_wm_cm_s0;
};

struct TopWindow {
    ::Window xid { None };
    Role role { Role::Frame };
    Rect rect; // PM screen rectangle as last placed
    TopLevel owner { NoTopLevel };
    cairo_surface_t* surface { nullptr };
    XImage* image { nullptr }; // wraps the surface's pixels for XPutImage
    bool shown { false }; // what show() asked for
    bool mapped { false }; // what the server says
    bool ever_mapped { false };
    bool position_checked { false }; // the one correction after the first map is done
    bool reparented { false };
    bool wm_managed { false }; // a window manager has set WM_STATE on it
    bool unobscured { false }; // fully visible since the last VisibilityNotify
    bool focused { false };
    bool focusable { true }; // a click or the window manager may give it the focus
    bool map_pending { false }; // shown, mapped at the next send of requests
    bool activate_on_map { false }; // activate() came before the server mapped the window
    bool minimized { false };
    bool keep_above { false }; // _NET_WM_STATE_ABOVE asked for
    bool sticky { false }; // on every desktop, out of pagers (the bar's own frame)
    // The backing store of a new or resized window holds pixels the core has not drawn yet:
    // what the server exposes meanwhile waits for the core's paint (X window coordinates).
    bool awaiting_paint { true };
    std::vector<Rect> held_exposes;
    // Exposes the server made before this request were answered by a put of the whole window.
    unsigned long whole_sent_at { 0 };
    // X top-left corners that place() asked for and the server has not confirmed yet;
    // a ConfigureNotify at one of them is our own move coming back, not the user's.
    std::vector<Point> pending_positions;
};

// The state of one XDND conversation, from XdndEnter to XdndFinished.
struct DragState {
    ::Window source { None };
    ::Window target { None };
    int version { 0 };
    Atom type { None }; // the best type the source offers, or None
    Point root; // last XdndPosition, X root coordinates
    Time time { CurrentTime };
    bool converting { false };
};

std::string utf8_to_latin1(std::string_view utf8);

class Backend final : public Driver {
public:
    Backend(Display*, Visual*, int depth, Colormap);
    ~Backend() override;
    bool init();

    Size screen_size() const override;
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
    void request_clipboard_text() override;

    int wait_fd() const override;
    void dispatch_pending(Events&) override;
    bool events_waiting() const override;
    void before_wait() override;

    // Called from Xlib's exit handler when the connection breaks: Xlib may not be entered
    // again, and the handler may not return into it, so the program ends from there.
    void mark_connection_lost();
    [[noreturn]] void end_without_connection();

private:
    // connection.cpp
    void read_dpi();
    bool intern_atoms();
    void wake_if_events_queued();
    void drain_wake();
    struct Waiting {
        bool events { false }; // queued in Xlib or readable on the socket
        bool wake { false };
    };
    Waiting waiting();
    bool queued_already() const;
    // XFlush when requests were made since the last time (XFlush also reads the socket).
    void send_requests();
    void handle_event(XEvent&, Events&);
    // A window property as the server holds it; nothing when it can't be read or the
    // connection is lost. type AnyPropertyType takes whatever is there.
    struct Property {
        Atom type { None };
        int format { 0 };
        std::vector<unsigned char> bytes; // count items of format / 8 bytes (32-bit items as longs)
        unsigned long count { 0 };
    };
    std::optional<Property> read_property(::Window, Atom property, long max_items, bool remove, Atom type);
    TopLevel find(::Window) const;
    TopWindow* lookup(TopLevel);

    // toplevel.cpp
    void set_wm_hints(TopWindow&, TopLevelSpec const&);
    void set_size_hints(TopWindow&);
    void set_window_type(TopWindow&, TopLevelSpec const&);
    Point x_origin(Rect const&) const;
    // Whether owner is the window's owner, or its owner's owner, and so on.
    bool owned_by(TopWindow const&, TopLevel owner) const;
    void handle_map(TopLevel, TopWindow&, Events&);
    void check_position(TopWindow&);
    void check_positions(); // of the windows mapped since the last time
    void handle_unmap(TopLevel, TopWindow&, Events&);
    void handle_configure(TopLevel, TopWindow&, XConfigureEvent const&, Events&);
    void handle_wm_state(TopLevel, TopWindow&, Events&);
    void handle_client_message(TopLevel, XClientMessageEvent const&, Events&);
    void set_minimized(TopLevel, TopWindow&, bool, Events&);

    // Set-up that the first paint does not need, made once it is on the screen.
    void init_after_first_paint();

    // desktop.cpp
    void init_randr(); // once: asked by the first paint's placement, or after the paint
    void set_desktop_state(TopWindow&, TopLevelSpec const&);
    void write_wm_state(TopWindow&);
    void send_wm_state_change(TopWindow&, Atom state, bool add);
    void now_managed(TopWindow&);
    bool handle_screen_change(XEvent&, Events&);
    void read_monitors();

    // work_area.cpp
    std::vector<Rect> read_work_areas();
    // Whether the event may change the work areas: a property of the root or a panel, a
    // window other than ours mapped or gone. The core hears of a change.
    bool handle_work_area_event(XEvent&, Events&);

    // surface.cpp
    bool make_surface(TopWindow&, int cx, int cy);
    void free_surface(TopWindow&);
    // Sends a rectangle (X window coordinates) of the backing store, when the window is mapped;
    // returns the rectangle sent (cx 0: none).
    Rect put_pixels(TopWindow&, int x, int y, int cx, int cy);
    void handle_expose(TopWindow&, XExposeEvent const&);
    // The exposes held for a paint that did not draw them.
    void send_held_exposes(TopWindow&);

    // input.cpp
    void handle_button(TopLevel, TopWindow&, XButtonEvent const&, Events&);
    void handle_motion(TopLevel, XMotionEvent const&, Events&);
    void handle_crossing(TopLevel, XCrossingEvent const&, Events&);
    void handle_key(TopLevel, XKeyEvent&, Events&);
    void handle_focus(TopLevel, TopWindow&, XFocusChangeEvent const&, Events&);
    Point pm_point(int x_root, int y_root) const;
    TopLevel input_target(TopLevel) const;

    // selection.cpp
    void handle_selection_request(XSelectionRequestEvent const&);
    void handle_selection_clear(XSelectionClearEvent const&);
    void handle_clipboard_data(XSelectionEvent const&, Events&);
    void answer_clipboard_soon(std::optional<std::string> text);

    // dnd.cpp
    void make_drop_target(TopWindow&);
    void handle_xdnd(XClientMessageEvent const&);
    void handle_drop_data(TopLevel, XSelectionEvent const&, Events&);
    std::optional<DropEvent> parse_drop_data(Property const&) const;
    void choose_drag_type(XClientMessageEvent const&);
    void send_xdnd_status(bool accept);
    void send_xdnd_finished(bool accepted);

    Display* m_display;
    Visual* m_visual;
    int m_depth;
    Colormap m_colormap;
    int m_screen { 0 };
    ::Window m_root { None };
    ::Window m_utility { None }; // unmapped: owns the clipboard, receives conversions
    GC m_gc { nullptr };
    Atoms m_atoms {};
    double m_dpi { 96.0 };
    int m_epoll { -1 };
    int m_wake { -1 };
    bool m_lost { false };
    bool m_lost_reported { false };
    Events* m_events { nullptr }; // the core's, from the first dispatch on
    bool m_compositor { false };
    bool m_painted { false }; // a window has had its pixels sent
    bool m_initialized_late { false }; // init_after_first_paint() has run
    unsigned long m_sent_request { 0 }; // NextRequest() at the last send_requests()
    // Some window may still wait for its held exposes, its map or its position check: set
    // where one starts to, cleared by a wait that finds none left.
    bool m_unsettled { true };

    std::map<TopLevel, TopWindow> m_windows;
    TopLevel m_next_handle { 1 };
    TopLevel m_grab { NoTopLevel };
    Time m_last_time { CurrentTime }; // the server time of the latest user input

    std::string m_clipboard;
    bool m_clipboard_owned { false };
    Time m_clipboard_time { CurrentTime };
    // A request for another owner's clipboard text: the target asked for, UTF8_STRING first
    // and then STRING, and the time that its answer carries.
    Atom m_clipboard_asked { None };
    Time m_clipboard_asked_time { CurrentTime };
    // An answer known at once (our own text, a lost connection), delivered at the next dispatch.
    std::optional<std::optional<std::string>> m_clipboard_answer;

    DragState m_drag;

    // desktop.cpp
    bool m_randr_asked { false };
    int m_randr_event_base { -1 }; // -1: the server has no RandR, or it was not asked yet
    std::vector<Rect> m_monitors; // PM coordinates; empty: the whole screen

    // work_area.cpp: read when first asked for, and again after an event that may change it
    std::optional<std::vector<Rect>> m_work_areas;
};

}
