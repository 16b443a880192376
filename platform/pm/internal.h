// How the parts of the window system reach one another: the queue, timers, painting,
// positions, input, frames and presentation parameters.
#pragma once

#include "pm/window.h"

#include <optional>
#include <string>

namespace pm {

// ---- queue.cpp ----
// Which messages a WinGetMsg call takes: a window (and its descendants) and an id range.
struct Filter {
    HWND hwnd { NULLHANDLE };
    ULONG first { 0 };
    ULONG last { 0 };
    // The loop's own filter takes everything, without a call (2 instructions instead of 18).
    bool accepts(HWND target, ULONG msg) const { return (!hwnd && !first && !last) || narrow_accepts(target, msg); }
    bool narrow_accepts(HWND target, ULONG msg) const;
};
MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
bool post(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
// A key waits in the queue for the window it goes to: the focus when the key is taken, after
// the keys before it have moved the focus and a paste among them has ended.
void post_key(display::TopLevel top_level, display::KeyEvent const& e);
bool on_window_thread();
void reset_queue();
void start_queue();
// Makes a waiting loop look at its queue and hand-offs again (any thread).
void wake_loop();

// ---- handoff.cpp ----
// Runs the calls other threads handed to the window thread (the loop, between messages).
void run_handed_off();
void open_handoff();
// Answers every call still waiting with failure, and every later one at once.
void close_handoff();

// ---- timer.cpp ----
bool take_due_timer(QMSG& out, Filter const& filter);
void forget_timers(HWND hwnd);
void reset_timers();

// ---- paint.cpp ----
// Adds r (window coordinates; nullptr: all of it) to the invalid region; children too when asked.
void invalidate(Window& window, RECTL const* r, bool include_children);
bool take_paint(QMSG& out, Filter const& filter);
// A change that may let the search for a paint find a window it passed over (its style).
void paint_may_be_due();
// The parts of the window that show: clipped by its ancestors, without its visible children
// and the visible siblings above it (a group box hides nothing).
std::vector<RECTL> visible_region(Window& window);
// The same, of the part within a window rectangle.
std::vector<RECTL> visible_region(Window& window, RECTL const& within);
// A group box paints only its frame and title: it hides nothing under it and takes no clicks.
bool is_see_through(Window const& window);
// A group box takes no clicks, nor a static outside what it shows.
bool passes_clicks_at(Window const& window, POINTL p);
// Records what the window draws (nothing: all of its rectangle) and has what changes painted again.
void set_content(Window& window, std::optional<RECTL> content, LONG leading);
// Sends what was drawn since the last flush to the backend, one flush per top-level window.
void flush_damage();
void reset_paint();

// ---- position.cpp ----
// Creates the backend window if it does not exist yet.
display::TopLevel ensure_top_level(Window& window);
// Shows or hides the backend window to match the record (a window without a size stays unmapped).
void sync_top_level(Window& window);
bool set_window_pos(Window& window, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);

// ---- input.cpp ----
void forget_input(HWND hwnd);
void reset_input();
// Moves the frame with the pointer. Track::Pointer (WM_TRACKFRAME) follows button 1 until it
// is let go, and does nothing more when it was let go already; Track::Keyboard (the system
// menu's Move) follows until the next press.
enum class Track { Pointer, Keyboard };
// A top-level was hidden: a focus change that waited for the menu holding the keyboard is made.
void top_level_hidden(Window& w);
void start_tracking(HWND frame, Track how);
POINTL pointer_position();
// The top-level was enabled or disabled: the backend hears whether it may take the focus.
void top_level_enabled(Window& w);
// The message a key taken from the queue makes, and the window it goes to; false: none.
bool route_key(display::TopLevel top_level, display::KeyEvent const& e, QMSG& q);

// ---- desktop.cpp ----
// The backend's screen changed size or resolution: windows follow a new resolution
// (rescale.cpp), and frames that now lie off the screen come back onto it.
void screen_changed();
// A frame came into sight: it is posted wm_place_on_monitor, which the frame procedure
// answers with place_on_monitor once the program's loop runs, when the program has placed
// the frame and a frame procedure installed after its creation sees the move. A frame that
// lies wholly off every monitor moves onto the nearest, and one wider than its monitor to
// the monitor's left edge.
void frame_shown(Window& frame);
inline constexpr ULONG wm_place_on_monitor = 0x0FE0; // the window system's own, below WM_USER
void place_on_monitor(HWND frame);

// ---- rescale.cpp ----
// The backend's resolution changed (or not): fonts, bitmaps and windows follow it.
void rescale_to_display();

// ---- frame.cpp ----
void register_frame_class();
// Places the frame controls and the client for the frame's current size.
void layout_frame(Window& frame);
MRESULT frame_procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- presparam.cpp ----
// The PP_FONTNAMESIZE in force for the window: its own, its owner's, its parents'.
std::string font_of(Window& window);

// ---- dialog.cpp ----
// The innermost dialog that runs modally over the top-level window (owned by a window in it,
// or by a dialog owned so in turn), or nullptr.
Window* modal_dialog_over(Window& top);

// ---- dialog_keys.cpp ----
// The control's WM_QUERYDLGCODE answer (DLGC_).
ULONG dialog_code(Window& window);
// The dialog furthest out that holds this one within its top-level window (or itself).
Window& outermost_dialog(Window& dialog);
// The dialog's visible controls in tab order, each followed by those of the visible dialogs
// nested inside it.
std::vector<Window*> dialog_controls(Window& dialog);
HWND first_tab_stop(Window& dialog);
// Focuses a control as the dialog manager does: an entry field's text is selected whole.
void give_dialog_focus(HWND control);
// The dialog manager's keys; false for a key it leaves to the dialog's owner.
bool dialog_key(HWND dialog, MPARAM mp1, MPARAM mp2);

// ---- dialog_fit.cpp ----
// Fits a new dialog's controls to what they show; text_height is a line of the dialog's font.
void fit_controls(Window& dialog, LONG text_height);

// ---- cursor.cpp ----
// A TID_CURSOR tick of the window: the caret turns on or off.
void blink_caret(HWND hwnd);
// Draws the caret over a paint of the window, when it shows there.
void draw_caret(HWND hwnd, HPS hps);
void forget_caret(HWND hwnd);
void reset_caret();

// ---- clipboard.cpp ----
void reset_clipboard();
// The backend's answer to a request for the clipboard's text.
void clipboard_answer(std::optional<std::string> const& utf8);

}
