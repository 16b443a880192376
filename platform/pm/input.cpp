// Input from the backend becomes posted messages: pointer messages for the window under
// the pointer (or the capture window), keys for the focus window, drops as presentation
// parameters. Double clicks, motion starts and context menus are made here, and so is the
// pointer tracking that moves a frame.
//
//   event                                   message
//   press, not near the last press in time  WM_BUTTONnDOWN
//   press of the same button within 500 ms  WM_BUTTONnDBLCLK
//     and 4 px of the last
//   button 1 held, moved more than 4 px     WM_BUTTON1MOTIONSTART (once per press, to the
//     from the press                          window that got the press)
//   button 2 pressed and let go, no motion  WM_CONTEXTMENU (pointer position, TRUE)
//   Shift+F10 or the Menu key               WM_CONTEXTMENU (focus window's centre, FALSE)
//   arrows, Enter, Esc while a move follows  the frame steps 16 px; the move ends where it
//     the pointer with no button held          is, or goes back to where it began
//   any other key                           WM_CHAR to the focus window (down and up),
//                                             carrying the whole character (CHARFROMMP)
//   a press, key, focus or close request    nothing for it; the dialog running over it comes
//     for a disabled top-level                forward, restored, and takes the keyboard
#include "base/trace.h"
#include "base/window_thread.h"
#include "gpi/fonts.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace pm {

namespace {

    struct Press {
        bool held { false };
        display::Point at {};
        HWND target { NULLHANDLE };
        bool moved { false }; // beyond the motion distance since the press
    };

    // A press of button 1 that has come up, until the next press: a tracking asked for by the
    // press's message after the release finishes at once.
    struct Released {
        bool valid { false };
        display::Point pressed_at {};
        display::Point released_at {};
    };

    struct Tracking {
        HWND frame { NULLHANDLE };
        POINTL pointer_start {};
        POINTL frame_start {};
        POINTL frame_origin {}; // where the frame stood when the move began
        bool by_button { false };
        USHORT ending_key { 0 }; // Enter or Esc, pressed while the move went on
    };

    struct Input {
        HWND focus { NULLHANDLE };
        HWND capture { NULLHANDLE };
        POINTL pointer {};
        Press buttons[4];
        // The last press, for telling double clicks.
        int last_button { 0 };
        std::uint32_t last_time { 0 };
        display::Point last_at {};
        bool last_valid { false };
        Released released;
        Tracking tracking;
        // Where the display moved the focus while a shown menu held the keyboard; it goes there
        // when the menu is hidden.
        std::optional<HWND> focus_after_menu;
        // The window that had the focus when the display took it to another program or window:
        // it takes the focus again when its top-level gets it back.
        HWND focus_taken { NULLHANDLE };
    };

    Input& input()
    {
        static Input s_input;
        return s_input;
    }

    constexpr ULONG down_messages[] = { 0, WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN };
    constexpr ULONG up_messages[] = { 0, WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP };
    constexpr ULONG double_messages[] = { 0, WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK };

    USHORT key_flags(unsigned modifiers)
    {
        USHORT flags = 0;
        if (modifiers & display::ModShift)
            flags |= KC_SHIFT;
        if (modifiers & display::ModCtrl)
            flags |= KC_CTRL;
        if (modifiers & display::ModAlt)
            flags |= KC_ALT;
        return flags;
    }

    MPARAM point_param(POINTL p) { return MPFROM2SHORT(static_cast<USHORT>(p.x), static_cast<USHORT>(p.y)); }

    POINTL to_window(Window& w, display::Point screen)
    {
        POINTL o = screen_origin(w);
        return { screen.x - o.x, screen.y - o.y };
    }

    // The deepest visible, enabled window under the point; a disabled child passes to its parent,
    // a group box (or a static outside what it shows) to what lies under it.
    Window* deepest_at(Window& w, POINTL p)
    {
        for (Window* c : w.children) {
            if (!c->visible() || !c->enabled() || c->destroying)
                continue;
            POINTL local { p.x - c->x, p.y - c->y };
            if (local.x >= 0 && local.x < c->cx && local.y >= 0 && local.y < c->cy && !passes_clicks_at(*c, local))
                return deepest_at(*c, local);
        }
        return &w;
    }

    Window* top_level_at(display::Point screen)
    {
        for (Window* w : desktop().children)
            if (w->visible() && !w->minimized && screen.x >= w->x && screen.x < w->x + w->cx && screen.y >= w->y
                && screen.y < w->y + w->cy)
                return w;
        return nullptr;
    }

    Window* top_for(display::TopLevel top_level, display::Point screen)
    {
        if (Window* w = window_from_handle(window_of_top_level(top_level)))
            return w;
        return top_level_at(screen);
    }

    Window* pointer_target(display::TopLevel top_level, display::Point screen)
    {
        if (Window* capture = window_from_handle(input().capture))
            return capture;
        Window* top = top_for(top_level, screen);
        if (!top || !top->visible() || !top->enabled())
            return nullptr;
        POINTL local { screen.x - top->x, screen.y - top->y };
        if (local.x < 0 || local.y < 0 || local.x >= top->cx || local.y >= top->cy)
            return nullptr;
        return deepest_at(*top, local);
    }

    // A disabled top-level takes no input: what is aimed at it goes to the dialog that runs
    // over it, which comes back if it was minimised, rises and takes the keyboard, on the
    // control that had it. False when no dialog runs over it.
    bool hand_to_modal(Window& top)
    {
        Window* modal = modal_dialog_over(top);
        if (!modal)
            return false;
        HWND dialog = modal->handle;
        if (modal->minimized)
            WinSetWindowPos(dialog, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
        WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        modal = window_from_handle(dialog);
        if (!modal)
            return true;
        Window* focus = window_from_handle(input().focus);
        if (focus && is_descendant(*focus, *modal)) {
            // The core's focus never left; the display's is given back.
            if (driver())
                driver()->activate(ensure_top_level(*modal));
            return true;
        }
        Window* taken = window_from_handle(input().focus_taken);
        HWND first = first_tab_stop(*modal);
        WinSetFocus(HWND_DESKTOP, taken && is_descendant(*taken, *modal) ? taken->handle : first ? first : dialog);
        return true;
    }

    // A disabled top-level (visible) that the event is aimed at, when no capture takes it.
    Window* disabled_top(Window* top)
    {
        if (!top || !top->visible() || top->enabled() || window_from_handle(input().capture))
            return nullptr;
        return top;
    }

    void post_mouse(Window& w, ULONG msg, display::Point screen, unsigned modifiers)
    {
        post(w.handle, msg, point_param(to_window(w, screen)), MPFROM2SHORT(0, key_flags(modifiers)));
    }

    bool is_double_click(int button, display::PointerEvent const& e)
    {
        auto& in = input();
        return in.last_valid && in.last_button == button
            && e.time_ms - in.last_time <= static_cast<std::uint32_t>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME))
            && std::abs(e.screen.x - in.last_at.x) <= WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK)
            && std::abs(e.screen.y - in.last_at.y) <= WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
    }

    void end_tracking()
    {
        input().tracking = {};
        if (driver()) {
            if (Window* capture = window_from_handle(input().capture))
                driver()->grab_input(top_level_of(capture->handle));
            else
                driver()->release_input();
        }
    }

    constexpr LONG key_move_step = 16; // past the snapping distances, so a step from an edge holds

    // A move that follows the pointer until a press (the system menu's Move) takes the keys
    // too, so it can be made and ended with the keyboard alone; they reach no window.
    bool track_key(display::KeyEvent const& e)
    {
        auto& t = input().tracking;
        if (!t.frame || t.by_button)
            return false;
        Window* w = window_from_handle(t.frame);
        if (!w) {
            end_tracking();
            return false;
        }
        // Enter and Esc end the move as they come up, so no half of a key reaches a window; the
        // release of the Enter that chose Move in the menu went down before the move and ends nothing.
        bool ends = e.vkey == VK_ENTER || e.vkey == VK_NEWLINE || e.vkey == VK_ESC;
        if (ends && e.down)
            t.ending_key = e.vkey;
        if (e.down == ends || (ends && t.ending_key != e.vkey))
            return true;
        LONG dx = 0, dy = 0;
        switch (e.vkey) {
        case VK_LEFT:
            dx = -key_move_step;
            break;
        case VK_RIGHT:
            dx = key_move_step;
            break;
        case VK_UP:
            dy = key_move_step;
            break;
        case VK_DOWN:
            dy = -key_move_step;
            break;
        case VK_ENTER:
        case VK_NEWLINE:
            end_tracking();
            return true;
        case VK_ESC:
            WinSetWindowPos(t.frame, NULLHANDLE, t.frame_origin.x, t.frame_origin.y, 0, 0, SWP_MOVE);
            end_tracking();
            return true;
        default:
            return true;
        }
        WinSetWindowPos(t.frame, NULLHANDLE, w->x + dx, w->y + dy, 0, 0, SWP_MOVE);
        // The pointer goes on from the frame's new place.
        if (Window* moved = window_from_handle(t.frame)) {
            t.frame_start = { moved->x, moved->y };
            t.pointer_start = input().pointer;
        }
        return true;
    }

    // While a frame is tracked, pointer input moves it and reaches no window.
    bool track(display::PointerEvent const& e)
    {
        auto& t = input().tracking;
        if (!t.frame)
            return false;
        if (!window_from_handle(t.frame)) {
            end_tracking();
            return false;
        }
        using Kind = display::PointerEvent::Kind;
        if (e.kind == Kind::Move) {
            WinSetWindowPos(t.frame, NULLHANDLE, t.frame_start.x + e.screen.x - t.pointer_start.x,
                t.frame_start.y + e.screen.y - t.pointer_start.y, 0, 0, SWP_MOVE);
        } else if ((e.kind == Kind::Release && e.button == 1) || (e.kind == Kind::Press && !t.by_button)) {
            input().buttons[1] = {};
            end_tracking();
        }
        return true;
    }

    void on_press(display::TopLevel top_level, display::PointerEvent const& e)
    {
        int b = e.button;
        Window* target = pointer_target(top_level, e.screen);
        bool dbl = is_double_click(b, e);
        auto& in = input();
        in.last_valid = !dbl;
        in.last_button = b;
        in.last_time = e.time_ms;
        in.last_at = e.screen;
        in.buttons[b] = { true, e.screen, target ? target->handle : NULLHANDLE, false };
        if (b == 1)
            in.released = {};
        if (target)
            post_mouse(*target, dbl ? double_messages[b] : down_messages[b], e.screen, e.modifiers);
        else if (Window* disabled = disabled_top(top_for(top_level, e.screen)))
            hand_to_modal(*disabled);
    }

    void on_release(display::TopLevel top_level, display::PointerEvent const& e)
    {
        int b = e.button;
        Press press = input().buttons[b];
        input().buttons[b] = {};
        if (b == 1 && press.held)
            input().released = { true, press.at, e.screen };
        Window* target = pointer_target(top_level, e.screen);
        if (target)
            post_mouse(*target, up_messages[b], e.screen, e.modifiers);
        if (b == 1 && press.moved)
            if (Window* pressed = window_from_handle(press.target))
                post_mouse(*pressed, WM_BUTTON1MOTIONEND, e.screen, e.modifiers);
        if (b == 2 && press.held && !press.moved && target)
            post(target->handle, WM_CONTEXTMENU, point_param(to_window(*target, e.screen)), MPFROMLONG(TRUE));
    }

    void on_move(display::TopLevel top_level, display::PointerEvent const& e)
    {
        if (Window* target = pointer_target(top_level, e.screen))
            post_mouse(*target, WM_MOUSEMOVE, e.screen, e.modifiers);
        for (int b = 1; b <= 3; ++b) {
            Press& press = input().buttons[b];
            if (!press.held || press.moved)
                continue;
            if (std::abs(e.screen.x - press.at.x) <= WinQuerySysValue(HWND_DESKTOP, SV_CXMOTIONSTART)
                && std::abs(e.screen.y - press.at.y) <= WinQuerySysValue(HWND_DESKTOP, SV_CYMOTIONSTART))
                continue;
            press.moved = true;
            if (b == 1)
                if (Window* pressed = window_from_handle(press.target))
                    post_mouse(*pressed, WM_BUTTON1MOTIONSTART, e.screen, e.modifiers);
        }
    }

    bool is_shown_menu(Window& w)
    {
        Window* top = top_level_window(w);
        return top && top->visible() && top->window_class && top->window_class->name == WC_MENU;
    }

    HWND key_target(display::TopLevel top_level)
    {
        if (window_from_handle(input().focus))
            return input().focus;
        return window_of_top_level(top_level);
    }

    // A dropped font in the name-size form. A family dropped without a size takes the size of
    // the window's current font, if fontconfig has that family; otherwise nothing ("").
    std::string sized_font(Window& target, std::string const& dropped)
    {
        if (gpi::parse_font_name(dropped).points_given)
            return dropped;
        if (!gpi::has_family(dropped))
            return {};
        double points = gpi::parse_font_name(font_of(target)).points;
        return std::to_string(std::lround(points)) + "." + dropped;
    }

    class Router final : public display::Events {
    public:
        void pointer(display::TopLevel top_level, display::PointerEvent const& e) override
        {
            input().pointer = { e.screen.x, e.screen.y };
            if (track(e))
                return;
            using Kind = display::PointerEvent::Kind;
            if ((e.kind == Kind::Press || e.kind == Kind::Release) && (e.button < 1 || e.button > 3))
                return;
            switch (e.kind) {
            case Kind::Press:
                on_press(top_level, e);
                break;
            case Kind::Release:
                on_release(top_level, e);
                break;
            case Kind::Move:
                on_move(top_level, e);
                break;
            case Kind::Leave:
                break;
            }
        }

        void key(display::TopLevel top_level, display::KeyEvent const& e) override
        {
            if (!track_key(e))
                post_key(top_level, e);
        }

        // A window manager's close of a disabled window would end it under its running dialog.
        void close_requested(display::TopLevel top_level) override
        {
            HWND hwnd = window_of_top_level(top_level);
            Window* w = window_from_handle(hwnd);
            if (w && !w->enabled())
                hand_to_modal(*w);
            else if (w)
                post(hwnd, WM_CLOSE);
        }

        bool drop(display::TopLevel top_level, display::DropEvent const& e) override
        {
            Window* top = top_for(top_level, e.screen);
            if (!top)
                return false;
            Window* target = deepest_at(*top, { e.screen.x - top->x, e.screen.y - top->y });
            if (e.kind == display::DropEvent::Kind::Colour) {
                ULONG rgb = e.rgb & 0xFFFFFF;
                return WinSetPresParam(
                    target->handle, e.ctrl ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
            }
            std::string font = sized_font(*target, e.font);
            return !font.empty()
                && WinSetPresParam(target->handle, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1), font.data());
        }

        void minimized_changed(display::TopLevel top_level, bool minimized) override
        {
            Window* w = window_from_handle(window_of_top_level(top_level));
            if (!w)
                return;
            w->minimized = minimized;
            if (minimized)
                w->style |= WS_MINIMIZED;
            else
                w->style &= ~WS_MINIMIZED;
            // A manager may restore a dialog along with its owner, and focus neither (the
            // owner takes no focus): the running dialog takes the keyboard back.
            Window* owner = minimized ? nullptr : window_from_handle(w->owner);
            owner = owner ? top_level_window(*owner) : nullptr;
            if (owner && !owner->enabled() && modal_dialog_over(*owner) == w)
                hand_to_modal(*owner);
        }

        // The window manager moved the window: no WM_ADJUSTFRAMEPOS, it has happened already.
        void moved(display::TopLevel top_level, display::Point at) override
        {
            HWND hwnd = window_of_top_level(top_level);
            Window* w = window_from_handle(hwnd);
            if (!w || (w->x == at.x && w->y == at.y))
                return;
            w->x = at.x;
            w->y = at.y;
            auto notify = [](Window* target) {
                if (target && target->window_class && (target->window_class->style & CS_MOVENOTIFY))
                    send(target->handle, WM_MOVE);
            };
            notify(w);
            if ((w = window_from_handle(hwnd)) && w->is_frame)
                notify(frame_client(*w));
        }

        void focus_changed(display::TopLevel top_level, bool focused) override
        {
            Window* top = window_from_handle(window_of_top_level(top_level));
            if (!top)
                return;
            Window* focus = window_from_handle(input().focus);
            // A shown menu holds the keyboard until it closes: a focus-in that the click opening
            // it caused, read only now, must not hand the keys back to the window below.
            if (focus && is_shown_menu(*focus)) {
                Window* client = top->is_frame ? frame_client(*top) : nullptr;
                if (focused)
                    input().focus_after_menu = client ? client->handle : top->handle;
                else if (Window* after = window_from_handle(input().focus_after_menu.value_or(NULLHANDLE));
                         after && is_descendant(*after, *top))
                    input().focus_after_menu = NULLHANDLE;
                return;
            }
            bool inside = focus && is_descendant(*focus, *top);
            if (focused && !top->enabled()) {
                hand_to_modal(*top);
            } else if (focused && !inside) {
                Window* taken = window_from_handle(input().focus_taken);
                Window* client = top->is_frame ? frame_client(*top) : nullptr;
                HWND to = taken && is_descendant(*taken, *top) ? taken->handle : client ? client->handle : top->handle;
                WinSetFocus(HWND_DESKTOP, to);
            } else if (!focused && inside) {
                input().focus_taken = focus->handle;
                WinSetFocus(HWND_DESKTOP, NULLHANDLE);
            }
        }

        void screen_changed() override { pm::screen_changed(); }

        void connection_lost() override
        {
            set_display_lost(true);
            post(NULLHANDLE, WM_QUIT);
        }
        void end_without_connection() override { end_after_lost_display(); }

        void clipboard_text(std::optional<std::string> const& utf8) override { clipboard_answer(utf8); }
    };

    Router& router()
    {
        static Router s_router;
        return s_router;
    }

}

display::Events& events() { return router(); }

bool route_key(display::TopLevel top_level, display::KeyEvent const& e, QMSG& q)
{
    HWND target = key_target(top_level);
    Window* top = window_from_handle(target);
    top = top ? top_level_window(*top) : nullptr;
    if (top && !top->enabled()) {
        // Keys never reach a disabled window (its menu keys least of all): they go
        // to the dialog over it, or nowhere.
        target = hand_to_modal(*top) ? WinQueryFocus(HWND_DESKTOP) : NULLHANDLE;
        Window* now = window_from_handle(target);
        if (now && (now = top_level_window(*now)) && !now->enabled())
            target = NULLHANDLE;
    }
    if (!target)
        return false;
    q.hwnd = target;
    bool shift = e.modifiers & display::ModShift;
    if (e.vkey == VK_MENU || (e.vkey == VK_F10 && shift)) {
        Window* w = window_from_handle(target);
        q.msg = WM_CONTEXTMENU;
        q.mp1 = point_param({ w->cx / 2, w->cy / 2 });
        q.mp2 = MPFROMLONG(FALSE);
        return e.down; // the key's release makes nothing
    }
    USHORT flags = key_flags(e.modifiers);
    char32_t ch = e.ch <= 0x10FFFF ? e.ch : 0;
    if (ch)
        flags |= KC_CHAR;
    if (e.vkey)
        flags |= KC_VIRTUALKEY;
    if (!e.down)
        flags |= KC_KEYUP;
    q.msg = WM_CHAR;
    q.mp1 = MPFROMCHARFLAGS(flags, 1, ch);
    q.mp2 = MPFROMCHARVKEY(ch, e.vkey);
    return true;
}

POINTL pointer_position() { return input().pointer; }

void start_tracking(HWND frame, Track how)
{
    Window* w = window_from_handle(frame);
    if (!w)
        return;
    // A quick click: the button came up before its press asked for the tracking. The move
    // is over already; the frame takes its end and nothing follows the pointer.
    Released done = input().released;
    if (how == Track::Pointer && !input().buttons[1].held && done.valid) {
        input().released = {};
        LONG dx = done.released_at.x - done.pressed_at.x, dy = done.released_at.y - done.pressed_at.y;
        if (dx || dy)
            WinSetWindowPos(frame, NULLHANDLE, w->x + dx, w->y + dy, 0, 0, SWP_MOVE);
        return;
    }
    auto& t = input().tracking;
    t.frame = frame;
    t.by_button = input().buttons[1].held;
    // A drag tracks from where the button went down, so the grabbed point stays under the pointer.
    Press const& press = input().buttons[1];
    t.pointer_start = t.by_button ? POINTL { press.at.x, press.at.y } : input().pointer;
    t.frame_start = { w->x, w->y };
    t.frame_origin = t.frame_start;
    if (driver())
        driver()->grab_input(top_level_of(frame));
    // The pointer has already moved past the motion distance: the frame catches up at once.
    if (t.by_button && (input().pointer.x != t.pointer_start.x || input().pointer.y != t.pointer_start.y))
        WinSetWindowPos(frame, NULLHANDLE, t.frame_start.x + input().pointer.x - t.pointer_start.x,
            t.frame_start.y + input().pointer.y - t.pointer_start.y, 0, 0, SWP_MOVE);
}

void forget_input(HWND hwnd)
{
    auto& in = input();
    if (in.focus == hwnd)
        in.focus = NULLHANDLE;
    if (in.capture == hwnd) {
        in.capture = NULLHANDLE;
        if (driver() && !in.tracking.frame)
            driver()->release_input();
    }
    if (in.tracking.frame == hwnd)
        end_tracking();
    for (auto& press : in.buttons)
        if (press.target == hwnd)
            press.target = NULLHANDLE;
}

void reset_input() { input() = {}; }

void top_level_enabled(Window& w)
{
    if (driver() && w.top_level)
        driver()->set_focusable(w.top_level, w.enabled());
}

void top_level_hidden(Window& w)
{
    auto& in = input();
    Window* focus = window_from_handle(in.focus);
    if (!in.focus_after_menu || !focus || !is_descendant(*focus, w))
        return;
    HWND after = *in.focus_after_menu;
    WinSetFocus(HWND_DESKTOP, window_from_handle(after) ? after : NULLHANDLE);
}

}

using namespace pm;

// WM_SETFOCUS goes to the window losing the focus (mp2 FALSE), then to the one gaining it.
// A window of another top-level asks the backend to activate that top-level (menus excepted).
BOOL WinSetFocus(HWND, HWND hwndFocus)
{
    if (!base::window_thread_only("WinSetFocus"))
        return FALSE;
    if (hwndFocus == HWND_DESKTOP)
        hwndFocus = NULLHANDLE;
    Window* target = window_from_handle(hwndFocus);
    if (hwndFocus && (!target || !target->parent))
        return FALSE;
    input().focus_after_menu.reset();
    HWND old = input().focus;
    if (old == hwndFocus)
        return TRUE;
    input().focus = hwndFocus;
    if (window_from_handle(old))
        send(old, WM_SETFOCUS, MPFROMHWND(hwndFocus), MPFROMLONG(FALSE));
    if (!hwndFocus || input().focus != hwndFocus || !window_from_handle(hwndFocus))
        return TRUE;
    Window* old_window = window_from_handle(old);
    Window* new_top = top_level_window(*window_from_handle(hwndFocus));
    Window* old_top = old_window ? top_level_window(*old_window) : nullptr;
    if (new_top && new_top != old_top && !(new_top->window_class && new_top->window_class->name == WC_MENU) && driver())
        driver()->activate(ensure_top_level(*new_top));
    send(hwndFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    return TRUE;
}

HWND WinQueryFocus(HWND) { return window_from_handle(input().focus) ? input().focus : NULLHANDLE; }

// While a window holds the capture, all pointer input goes to it, and the backend grabs.
BOOL WinSetCapture(HWND, HWND hwnd)
{
    if (!base::window_thread_only("WinSetCapture"))
        return FALSE;
    if (hwnd == NULLHANDLE) {
        input().capture = NULLHANDLE;
        if (driver() && !input().tracking.frame)
            driver()->release_input();
        return TRUE;
    }
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent)
        return FALSE;
    input().capture = hwnd;
    if (driver())
        driver()->grab_input(top_level_of(hwnd));
    return TRUE;
}

HWND WinQueryCapture(HWND) { return window_from_handle(input().capture) ? input().capture : NULLHANDLE; }

BOOL WinQueryPointerPos(HWND, PPOINTL pptl)
{
    if (!pptl)
        return FALSE;
    *pptl = input().pointer;
    return TRUE;
}
