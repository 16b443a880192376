// Positions, sizes, z-order and visibility. The core decides where a window goes, sends
// the messages that follow from it, and then tells the backend about top-level windows.
#include "base/trace.h"
#include "base/window_thread.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pm {

namespace {

    // The tests run in order and the first match wins. A menu is a Popup even when it has an
    // owner, and a frame with FCF_TASKLIST is a Frame even when owned. What is left goes by
    // ownership: owned windows become Dialogs, the others Frames.
    display::Role default_role(Window const& w)
    {
        if (w.window_class && w.window_class->name == WC_MENU)
            return display::Role::Popup;
        if (w.dialog)
            return display::Role::Dialog;
        if (w.is_frame && (w.frame_flags & FCF_TASKLIST))
            return display::Role::Frame;
        return w.owner ? display::Role::Dialog : display::Role::Frame;
    }

    // Uses x and y directly as screen coordinates, which holds for a top-level window; a child's
    // are relative to its parent, so callers check is_top_level first.
    display::Rect screen_rect(Window const& w) { return { w.x, w.y, w.cx, w.cy }; }

    // Accepts null, so a lookup result can be passed without a check.
    bool has_move_notify(Window const* w) { return w && w->window_class && (w->window_class->style & CS_MOVENOTIFY); }

    // The message packs each size into 16-bit halves, old size first. The new size fits because
    // bound_geometry has already limited it to 32767.
    void send_size(HWND hwnd, LONG old_cx, LONG old_cy, LONG cx, LONG cy)
    {
        send(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(old_cx), static_cast<USHORT>(old_cy)),
            MPFROM2SHORT(static_cast<USHORT>(cx), static_cast<USHORT>(cy)));
    }

    // A frame's client moved on the screen with the frame, unless the layout moved it already.
    void notify_moved(HWND hwnd, POINTL client_before)
    {
        Window* w = window_from_handle(hwnd);
        if (!w)
            return;
        if (has_move_notify(w))
            send(hwnd, WM_MOVE);
        // The WM_MOVE handler may have destroyed the window, so the old pointer must not be used
        // again.
        w = window_from_handle(hwnd);
        if (!w || !w->is_frame)
            return;
        Window* client = frame_client(*w);
        // Unchanged coordinates mean the client kept its place inside the frame and moved on the
        // screen with it. A client at (4, 4) before and after gets WM_MOVE when its frame goes
        // from x 100 to 150; one that the layout put elsewhere is left out here.
        if (client && has_move_notify(client) && client->x == client_before.x && client->y == client_before.y)
            send(client->handle, WM_MOVE);
    }

    // Stores the new geometry first, so that the backend, the handlers and the layout all see the
    // new values, then sends WM_SIZE before WM_MOVE. An unchanged rectangle sends and repaints
    // nothing. The handlers may destroy the window, so after the first send it is reached through
    // hwnd and not through w.
    void apply_geometry(Window& w, LONG x, LONG y, LONG cx, LONG cy)
    {
        HWND hwnd = w.handle;
        bool sized = cx != w.cx || cy != w.cy;
        bool moved = x != w.x || y != w.y;
        if (!sized && !moved)
            return;
        // Kept before the fields are overwritten: a child's parent has to repaint the place it
        // left. A window at (10, 20) of size 30 by 40 gives 10, 20, 40, 60.
        RECTL old_area { w.x, w.y, w.x + w.cx, w.y + w.cy };
        LONG old_cx = w.cx, old_cy = w.cy;
        w.x = x;
        w.y = y;
        w.cx = cx;
        w.cy = cy;
        if (is_top_level(w)) {
            if (w.top_level)
                driver()->place(w.top_level, screen_rect(w));
            if (sized) // the backend made a new surface
                invalidate(w, nullptr, true);
            // A visible window that had no size could not be shown until now, and one that shrinks
            // to nothing must be taken off the screen.
            sync_top_level(w);
        } else if (w.visible()) {
            invalidate(*w.parent, &old_area, true);
            invalidate(w, nullptr, true);
        }
        // Read before WM_SIZE and layout_frame can move the client, for notify_moved to compare
        // with. The -1 values stay when there is no client, and then they are not compared.
        POINTL client_before { -1, -1 };
        if (Window* client = w.is_frame ? frame_client(w) : nullptr)
            client_before = { client->x, client->y };
        if (sized) {
            send_size(hwnd, old_cx, old_cy, cx, cy);
            Window* again = window_from_handle(hwnd);
            if (again && again->is_frame)
                layout_frame(*again);
            // layout_frame may have led to messages too, so the window is looked up once more
            // before its class style is read.
            again = window_from_handle(hwnd);
            if (again && again->window_class && (again->window_class->style & CS_SIZEREDRAW))
                invalidate(*again, nullptr, true);
        }
        if (moved)
            notify_moved(hwnd, client_before);
    }

    // Changes the style bit before sending WM_SHOW, so the handler sees the new state. Asking for
    // the state the window already has sends no message, but a top-level is still synchronized at
    // the end.
    void apply_visibility(Window& w, ULONG fl)
    {
        HWND hwnd = w.handle;
        if ((fl & SWP_SHOW) && !w.visible()) {
            w.style |= WS_VISIBLE;
            invalidate(w, nullptr, true);
            send(hwnd, WM_SHOW, MPFROMLONG(TRUE));
        } else if ((fl & SWP_HIDE) && w.visible()) {
            w.style &= ~WS_VISIBLE;
            // A hidden child uncovers part of its parent, which must paint there; for a top-level,
            // the backend window is hidden by sync_top_level below.
            if (!is_top_level(w)) {
                RECTL area { w.x, w.y, w.x + w.cx, w.y + w.cy };
                invalidate(*w.parent, &area, true);
            }
            send(hwnd, WM_SHOW, MPFROMLONG(FALSE));
            if (Window* again = window_from_handle(hwnd); again && is_top_level(*again))
                top_level_hidden(*again);
        }
        // The backend window is shown or hidden here, after WM_SHOW has been handled and if the
        // window survived it.
        if (Window* again = window_from_handle(hwnd); again && is_top_level(*again))
            sync_top_level(*again);
    }

    // Records the state even when there is no backend window yet; sync_top_level minimizes such a
    // window when it first shows it.
    void apply_min_restore(Window& w, ULONG fl)
    {
        if ((fl & SWP_MINIMIZE) && !w.minimized) {
            w.minimized = true;
            w.style |= WS_MINIMIZED;
            if (is_top_level(w) && w.top_level)
                driver()->minimize(w.top_level);
        } else if ((fl & SWP_RESTORE) && w.minimized) {
            w.minimized = false;
            w.style &= ~WS_MINIMIZED;
            if (is_top_level(w) && w.top_level)
                driver()->restore(w.top_level);
        }
    }

    // Whether w belongs to top: its owner is a window inside top, or inside a window that
    // belongs to top in turn (a box owned by a dialog of the frame's client).
    bool belongs_to(Window& w, Window& top)
    {
        Window* owner = window_from_handle(w.owner);
        // Climbs one top-level at a time. For a box owned by a dialog whose owner is the frame's
        // client, the first turn finds the dialog, the second finds the frame and answers true.
        // The limit of 16 ends the climb if owners form a ring.
        for (int depth = 0; owner && depth < 16; ++depth) {
            Window* owner_top = top_level_window(*owner);
            if (owner_top == &top)
                return true;
            // An owner without a top-level, or a chain that leads back to w itself, cannot reach
            // top.
            if (!owner_top || owner_top == &w)
                return false;
            owner = window_from_handle(owner_top->owner);
        }
        return false;
    }

    // Raises a top-level, then the shown menus, dialogs and boxes that belong to it, lowest first,
    // so that a frame brought forward never covers the program's own open windows.
    void raise_with_own_windows(Window& w)
    {
        HWND hwnd = w.handle;
        if (w.top_level)
            driver()->raise(w.top_level);
        // Handles are gathered before anything is raised, so the walk over the children is
        // finished before set_z_order is called.
        std::vector<HWND> own;
        for (Window* other : w.parent->children)
            if (other != &w && other->visible() && belongs_to(*other, w))
                own.push_back(other->handle);
        // Children run from the top down, so going backwards keeps their order: with A above B, B
        // is raised first and A then lands above it again.
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            Window* other = window_from_handle(*it);
            if (!other || !window_from_handle(hwnd))
                continue;
            set_z_order(*other, HWND_TOP);
            if (other->top_level)
                driver()->raise(other->top_level);
        }
    }

    // w may be a child: its top-level is what the backend activates. The focus moves only when it
    // is outside that top-level, so a control that already has it keeps it.
    void activate(Window& w)
    {
        Window* top = top_level_window(w);
        if (!top)
            return;
        HWND top_handle = top->handle;
        if (auto tl = ensure_top_level(*top))
            driver()->activate(tl);
        Window* focus = window_from_handle(WinQueryFocus(HWND_DESKTOP));
        // Looked up again by handle, because the calls into the driver come between.
        top = window_from_handle(top_handle);
        if (top && !(focus && is_descendant(*focus, *top))) {
            // In a frame the client takes the focus, since it is the window that holds the
            // program's content; without a client the top-level itself takes it.
            Window* client = top->is_frame ? frame_client(*top) : nullptr;
            WinSetFocus(HWND_DESKTOP, client ? client->handle : top_handle);
        }
    }

}

// Creates the backend window on first need and afterwards returns the same one. Without a driver,
// for a window that is not top-level, or for one being destroyed, it returns the empty value
// w.top_level holds, so callers must test the result.
display::TopLevel ensure_top_level(Window& w)
{
    if (w.top_level || !driver() || !is_top_level(w) || w.destroying)
        return w.top_level;
    display::TopLevelSpec wanted;
    wanted.rect = screen_rect(w);
    // The role is read at this one moment, so set_role has to come earlier; a role set there wins
    // over default_role.
    wanted.role = w.role ? *w.role : default_role(w);
    wanted.title = w.text;
    wanted.in_window_list = w.is_frame && (w.frame_flags & FCF_TASKLIST);
    // Uses the backend window the owner's top-level already has. None is created for it, so
    // transient_for may be empty.
    if (Window* owner = window_from_handle(w.owner))
        if (Window* owner_top = top_level_window(*owner))
            wanted.transient_for = owner_top->top_level;
    w.top_level = driver()->create_top_level(wanted);
    // The icon and keep_above may have been set while there was no backend window to receive them,
    // so they are handed over now.
    if (w.icon)
        driver()->set_icon(w.top_level, *w.icon);
    if (w.keep_above)
        driver()->set_keep_above(w.top_level, true);
    return w.top_level;
}

// A window without a size is not shown by the backend until it gets one.
void sync_top_level(Window& w)
{
    // Compares the wanted state with w.mapped and calls the driver just when they differ, so it
    // can be called after any change of size or visibility.
    if (!is_top_level(w) || !driver())
        return;
    bool want = w.visible() && w.cx > 0 && w.cy > 0;
    if (want && !w.top_level)
        ensure_top_level(w);
    // A window that is not wanted and has no backend window has nothing to hide.
    if (!w.top_level || want == w.mapped)
        return;
    driver()->show(w.top_level, want);
    w.mapped = want;
    // Minimizing earlier could only be recorded in w.minimized, so it is passed on once the window
    // is shown.
    if (want && w.minimized)
        driver()->minimize(w.top_level);
    if (want)
        frame_shown(w);
}

// No window is larger than X can hold (32767 pixels) or than four screens, whatever size a
// font or a record asks for; a position keeps the window's far edge inside 32 bits.
constexpr std::int64_t largest_extent = 32767;

// With a screen of 1080 the limit is 4320; with 10000, four screens would be 40000, so 32767
// applies. An unknown screen size (0) leaves just the fixed limit, and a negative extent becomes
// 0. The product is computed in 64 bits so it cannot overflow.
LONG bounded_extent(LONG extent, LONG screen)
{
    std::int64_t limit
        = screen > 0 ? std::min<std::int64_t>(largest_extent, 4 * std::int64_t { screen }) : largest_extent;
    return static_cast<LONG>(std::clamp<std::int64_t>(extent, 0, limit));
}

// Expects an extent already bounded. With extent 100 the origin is at most 2147483547, so origin
// plus extent still fits a LONG; negative origins pass unchanged.
LONG bounded_origin(LONG origin, LONG extent)
{
    return static_cast<LONG>(std::min<std::int64_t>(origin, std::int64_t { INT32_MAX } - extent));
}

// Extents come first, because the limit of each origin depends on them.
void bound_geometry(SWP& swp)
{
    display::Size screen = driver() ? driver()->screen_size() : display::Size {};
    swp.cx = bounded_extent(swp.cx, screen.cx);
    swp.cy = bounded_extent(swp.cy, screen.cy);
    swp.x = bounded_origin(swp.x, swp.cx);
    swp.y = bounded_origin(swp.y, swp.cy);
}

// The frame adjusts a new position or size, which then goes to the window and its children.
static bool move_and_size(Window& w, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    HWND hwnd = w.handle;
    // The initializer is positional and SWP puts cy before cx and y before x, so the arguments
    // must stay in this reversed order.
    SWP swp { fl, cy, cx, y, x, behind, hwnd, 0, 0 };
    // The half that was not asked for is filled with the current values, so the frame adjusts a
    // complete rectangle and apply_geometry sees no change there.
    if (!(fl & SWP_SIZE)) {
        swp.cx = w.cx;
        swp.cy = w.cy;
    }
    if (!(fl & SWP_MOVE)) {
        swp.x = w.x;
        swp.y = w.y;
    }
    Window* win = &w;
    if (w.is_frame) {
        // The procedure gets a pointer to swp and may rewrite it; what it leaves there is used.
        send(hwnd, WM_ADJUSTFRAMEPOS, &swp, nullptr);
        if (!(win = window_from_handle(hwnd)))
            return false;
    }
    // Bounded after the frame's adjustment, so the limits hold for the values the handler wrote as
    // well.
    bound_geometry(swp);
    apply_geometry(*win, swp.x, swp.y, swp.cx, swp.cy);
    return true;
}

// Applies the parts in a fixed order: geometry, z-order, visibility, minimizing, activation, so a
// window is sized before it is shown and shown before it is activated. It returns false when the
// window dies during WM_ADJUSTFRAMEPOS; if it dies in a later step, the remaining steps are
// skipped and the answer is true.
bool set_window_pos(Window& w, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    HWND hwnd = w.handle;
    Window* win = &w;
    // Each step may have destroyed the window: it is looked up again after one that sends.
    if (fl & (SWP_MOVE | SWP_SIZE)) {
        if (!move_and_size(w, behind, x, y, cx, cy, fl))
            return false;
        win = window_from_handle(hwnd);
    }
    if ((fl & SWP_ZORDER) && win) {
        set_z_order(*win, behind ? behind : HWND_TOP);
        if (is_top_level(*win) && behind == HWND_TOP && win->top_level)
            raise_with_own_windows(*win);
        else if (!is_top_level(*win) && win->visible())
            invalidate(*win, nullptr, true);
    }
    if ((fl & (SWP_SHOW | SWP_HIDE)) && (win = window_from_handle(hwnd)))
        apply_visibility(*win, fl);
    if ((fl & (SWP_MINIMIZE | SWP_RESTORE)) && (win = window_from_handle(hwnd)))
        apply_min_restore(*win, fl);
    if ((fl & SWP_ACTIVATE) && (win = window_from_handle(hwnd)))
        activate(*win);
    return true;
}

display::TopLevel top_level_of(HWND hwnd)
{
    Window* w = window_from_handle(hwnd);
    Window* top = w ? top_level_window(*w) : nullptr;
    return top ? ensure_top_level(*top) : display::NoTopLevel;
}

HWND window_of_top_level(display::TopLevel top_level)
{
    // Needed before the search: windows without a backend window hold the empty value too, and the
    // first of them would match.
    if (!top_level)
        return NULLHANDLE;
    for (Window* w : desktop().children)
        if (w->top_level == top_level)
            return w->handle;
    return NULLHANDLE;
}

void set_role(HWND hwnd, display::Role role)
{
    if (Window* w = window_from_handle(hwnd))
        w->role = role;
}

}

using namespace pm;

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    if (!base::window_thread_only("WinSetWindowPos"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    // The code below dereferences w->parent, so a window without a parent is refused here, as is
    // the object window.
    if (!w || !w->parent || w->handle == HWND_OBJECT) {
        TRACE(Warn, "WinSetWindowPos: bad window %#x", hwnd);
        return FALSE;
    }
    return set_window_pos(*w, hwndInsertBehind, x, y, cx, cy, fl) ? TRUE : FALSE;
}

// hwndInsertBehind answers the sibling just above the window, or HWND_TOP for the topmost.
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp)
{
    Window* w = window_from_handle(hwnd);
    if (!w || !pswp)
        return FALSE;
    *pswp = {};
    pswp->fl = (w->visible() ? SWP_SHOW : SWP_HIDE) | (w->minimized ? SWP_MINIMIZE : 0);
    pswp->cx = w->cx;
    pswp->cy = w->cy;
    pswp->x = w->x;
    pswp->y = w->y;
    pswp->hwnd = hwnd;
    HWND above = WinQueryWindow(hwnd, QW_PREV);
    pswp->hwndInsertBehind = above ? above : HWND_TOP;
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest)
{
    Window* w = hwnd == HWND_DESKTOP ? &desktop() : window_from_handle(hwnd);
    if (!w || !prclDest)
        return FALSE;
    *prclDest = w->rect();
    return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt)
{
    auto origin = [](HWND h, POINTL& out) {
        // Both null and the desktop stand for screen coordinates, with their origin at (0, 0).
        if (h == NULLHANDLE || h == HWND_DESKTOP) {
            out = { 0, 0 };
            return true;
        }
        Window* w = window_from_handle(h);
        if (!w)
            return false;
        out = screen_origin(*w);
        return true;
    };
    POINTL from {}, to {};
    // Both origins are found before a point is changed, so a failed call leaves the array as it
    // was.
    if (!prgptl || cwpt < 0 || !origin(hwndFrom, from) || !origin(hwndTo, to))
        return FALSE;
    for (LONG i = 0; i < cwpt; ++i) {
        // Goes through the screen: adds the source origin and subtracts the target's. From a
        // window at (100, 50) to one at (30, 20), the point (5, 5) becomes (75, 35).
        prgptl[i].x += from.x - to.x;
        prgptl[i].y += from.y - to.y;
    }
    return TRUE;
}
