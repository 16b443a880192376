// The headless backend: top-levels as image surfaces in a z-ordered list, a queue of
// injected events, and captures composited the way a screen would show them.
#include "display/headless/headless.h"

#include "base/trace.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace display::headless {

// One top-level and the surface it owns. The stack holds windows through unique pointers, so a
// Window pointer stays good while the stack is reordered and ends with destroy_top_level.
struct HeadlessDriver::Window {
    Window() = default;
    // A copy would share the surface pointer and destroy the surface twice.
    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;
    ~Window()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }

    TopLevel id { NoTopLevel };
    // The specification as created, except that set_title replaces the title in it.
    TopLevelSpec wanted;
    // The current place, in PM coordinates; place and a delivered Moved event change it, while
    // wanted.rect keeps the first one.
    Rect rect;
    bool visible { false };
    bool minimized { false };
    std::optional<Image> icon;
    // Only recorded for info(); it has no effect on the order of the stack.
    bool keep_above { false };
    bool focusable { true };
    int raise_count { 0 };
    int flush_count { 0 };
    // The rectangles of the latest flush alone; each flush replaces them.
    std::vector<Rect> last_damage;
    cairo_surface_t* surface { nullptr };
};

// At least 1 x 1, so that an empty window still has a valid surface to draw on and to measure; a
// negative size would make cairo return an error surface.
static cairo_surface_t* new_surface(int cx, int cy)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(cx, 1), std::max(cy, 1));
}

// The left and bottom edges belong to the rectangle, the right and top ones do not: x 10 with cx 5
// covers 10 to 14. Windows side by side thus never both claim a point, and an empty one claims
// none.
static bool contains(Rect const& rect, Point point)
{
    return point.x >= rect.x && point.x < rect.x + rect.cx && point.y >= rect.y && point.y < rect.y + rect.cy;
}

static Image image_of(cairo_surface_t* surface)
{
    Image image;
    // Drawing cairo still holds back must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    image.cx = cairo_image_surface_get_width(surface);
    image.cy = cairo_image_surface_get_height(surface);
    image.pixels.resize(static_cast<std::size_t>(image.cx) * image.cy);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row, because the stride may be longer than cx * 4 bytes while Image has its
    // rows packed.
    for (int y = 0; y < image.cy; ++y)
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.cx],
            data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(image.cx) * 4);
    return image;
}

// A cairo surface over a copy of the image's pixels; the caller destroys it.
static cairo_surface_t* surface_of(Image const& image)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.cx, image.cy);
    // An error surface has no pixel memory to copy into. It is returned as it is, so the caller
    // must check the status and still destroy it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Reads cx * cy pixels, so the image must hold at least that many; write_png checks this
    // before calling.
    for (int y = 0; y < image.cy; ++y)
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
            &image.pixels[static_cast<std::size_t>(y) * image.cx], static_cast<std::size_t>(image.cx) * 4);
    // Tells cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// If eventfd fails, the descriptor is -1 and the queue works without it; each use checks for that.
// Non-blocking mode keeps a read of a zero counter from hanging.
HeadlessDriver::HeadlessDriver(Size screen, double dpi)
    : m_screen(screen)
    , m_dpi(dpi)
    , m_event_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

HeadlessDriver::~HeadlessDriver()
{
    if (m_event_fd >= 0)
        close(m_event_fd);
}

// Null for an id that is not in the stack; the methods that take an id rely on this to ignore
// windows already destroyed.
HeadlessDriver::Window* HeadlessDriver::find(TopLevel id)
{
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](auto const& w) { return w->id == id; });
    return it == m_stack.end() ? nullptr : it->get();
}

HeadlessDriver::Window const* HeadlessDriver::find(TopLevel id) const
{
    // Casting const away is harmless because the other overload changes nothing.
    return const_cast<HeadlessDriver*>(this)->find(id);
}

// A new window goes on top of the stack, as a newly mapped window does.
TopLevel HeadlessDriver::create_top_level(TopLevelSpec const& wanted)
{
    auto window = std::make_unique<Window>();
    window->id = m_next_id++;
    window->wanted = wanted;
    window->rect = wanted.rect;
    window->surface = new_surface(wanted.rect.cx, wanted.rect.cy);
    // The id is taken out first, as window is null once it has been moved into the stack.
    TopLevel id = window->id;
    m_stack.push_back(std::move(window));
    TRACE(Display, "create %u (%d,%d %dx%d) '%s'", id, wanted.rect.x, wanted.rect.y, wanted.rect.cx, wanted.rect.cy,
        wanted.title.c_str());
    return id;
}

void HeadlessDriver::destroy_top_level(TopLevel id)
{
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](auto const& w) { return w->id == id; });
    if (it == m_stack.end())
        return;
    // Erasing frees the window and its surface, so a surface pointer fetched earlier is no longer
    // valid.
    m_stack.erase(it);
    // Grab and focus must not name a window that is gone. m_pressed_in may keep the id for a
    // while, since pointer_target looks it up before using it.
    if (m_grab == id)
        m_grab = NoTopLevel;
    if (m_focus == id)
        m_focus = NoTopLevel;
}

// Keeps the pixels the old and new sizes share, anchored at the lower-left corner.
void HeadlessDriver::place(TopLevel id, Rect rect)
{
    Window* window = find(id);
    if (!window)
        return;
    // A mere move keeps the surface, so pointers to it stay valid; a new size replaces it and
    // callers must fetch it again.
    bool resized = rect.cx != window->rect.cx || rect.cy != window->rect.cy;
    if (resized) {
        cairo_surface_t* surface = new_surface(rect.cx, rect.cy);
        cairo_t* cr = cairo_create(surface);
        int old_cy = cairo_image_surface_get_height(window->surface);
        // Surface rows count from the top, so keeping the bottom fixed means shifting by the
        // difference in height: from 100 to 120 rows the old picture starts at row 20, from 100 to
        // 80 it starts at -20 and loses its top.
        cairo_set_source_surface(cr, window->surface, 0, cairo_image_surface_get_height(surface) - old_cy);
        // SOURCE copies alpha as well instead of blending; the area the old surface does not cover
        // stays transparent.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(window->surface);
        window->surface = surface;
    }
    window->rect = rect;
}

void HeadlessDriver::show(TopLevel id, bool visible)
{
    if (Window* window = find(id))
        window->visible = visible;
}

// Moves the window to the end of the stack, which is the top. The focus is left alone.
void HeadlessDriver::raise(TopLevel id)
{
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](auto const& w) { return w->id == id; });
    if (it == m_stack.end())
        return;
    // Counted before the rotation, after which the iterator refers to another window. Raising the
    // window already on top counts too.
    ++(*it)->raise_count;
    ++m_raise_count;
    // The windows above move down one place and keep their order: raising B in A B C D gives A C D
    // B.
    std::rotate(it, it + 1, m_stack.end());
}

// Changes the flag without reporting it; minimized_changed is called only for an injected
// Minimized event. restore works the same way.
void HeadlessDriver::minimize(TopLevel id)
{
    if (Window* window = find(id))
        window->minimized = true;
}

void HeadlessDriver::restore(TopLevel id)
{
    if (Window* window = find(id))
        window->minimized = false;
}

void HeadlessDriver::set_title(TopLevel id, std::string const& title)
{
    if (Window* window = find(id))
        window->wanted.title = title;
}

void HeadlessDriver::set_icon(TopLevel id, Image const& icon)
{
    if (Window* window = find(id))
        window->icon = icon;
}

void HeadlessDriver::set_keep_above(TopLevel id, bool above)
{
    if (Window* window = find(id))
        window->keep_above = above;
}

// With no list set, the default of the base class applies: one monitor covering the current
// m_screen.
std::vector<Rect> HeadlessDriver::monitors() const { return m_monitors.empty() ? Driver::monitors() : m_monitors; }

void HeadlessDriver::set_focusable(TopLevel id, bool focusable)
{
    if (Window* window = find(id))
        window->focusable = focusable;
}

// Callers match work areas to monitors by index, so a list of another length is not used and every
// monitor counts as whole.
std::vector<Rect> HeadlessDriver::work_areas() const
{
    return m_work_areas.size() == monitors().size() ? m_work_areas : monitors();
}

// Takes effect at once and queues no Focus event, so focus_changed is not called for it.
void HeadlessDriver::activate(TopLevel id)
{
    if (find(id))
        m_focus = id;
}

// The window keeps ownership, so the caller must not destroy the surface. The pointer lasts until
// place changes the size or the window is destroyed.
cairo_surface_t* HeadlessDriver::surface(TopLevel id)
{
    Window* window = find(id);
    return window ? window->surface : nullptr;
}

// Only records the damage and counts; no pixels are copied. The captures read the surface itself,
// so they show drawing that was never flushed.
void HeadlessDriver::flush(TopLevel id, std::span<Rect const> damage)
{
    Window* window = find(id);
    if (!window)
        return;
    cairo_surface_flush(window->surface);
    ++window->flush_count;
    ++m_flush_count;
    window->last_damage.assign(damage.begin(), damage.end());
}

// An unknown id leaves an earlier grab in force.
void HeadlessDriver::grab_input(TopLevel id)
{
    if (find(id))
        m_grab = id;
}

void HeadlessDriver::release_input() { m_grab = NoTopLevel; }

void HeadlessDriver::set_clipboard_text(std::string const& utf8) { m_clipboard = utf8; }

// The answer goes through the queue, so it comes from dispatch_pending and never from inside this
// call. It holds the text as it was at the request; empty text counts as none.
void HeadlessDriver::request_clipboard_text()
{
    queue(ClipboardAnswer { m_clipboard.empty() ? std::nullopt : std::optional<std::string>(m_clipboard) });
}

// ---- Events -------------------------------------------------------------------------------

// The eventfd counts "queue became non-empty"; it is drained when the queue empties.
void HeadlessDriver::queue(Event event)
{
    // One lock covers the queue and the eventfd counter, so that the two cannot disagree.
    std::lock_guard lock(m_queue_lock);
    m_queue.push_back(std::move(event));
    // Written only when the first event arrives, so a burst of events makes one write, and one
    // read is enough to clear it.
    if (m_queue.size() == 1 && m_event_fd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_event_fd, &one, sizeof one);
    }
}

std::optional<HeadlessDriver::Event> HeadlessDriver::next_event()
{
    // The lock ends with this function, before the event is delivered, so a handler may queue
    // further events without a deadlock.
    std::lock_guard lock(m_queue_lock);
    if (m_queue.empty())
        return std::nullopt;
    Event event = std::move(m_queue.front());
    m_queue.pop_front();
    // The read sets the counter back to zero; without it the descriptor would stay readable and a
    // waiting loop would keep waking for nothing.
    if (m_queue.empty() && m_event_fd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto read_bytes = read(m_event_fd, &count, sizeof count);
    }
    return event;
}

std::size_t HeadlessDriver::pending_events() const
{
    std::lock_guard lock(m_queue_lock);
    return m_queue.size();
}

// The inject functions only queue a copy. Targets are looked up at delivery, so an event for a
// window destroyed in the meantime is dropped.
void HeadlessDriver::inject_pointer(TopLevel id, PointerEvent const& event) { queue(Pointer { id, event }); }
void HeadlessDriver::inject_key(TopLevel id, KeyEvent const& event) { queue(Key { id, event }); }
void HeadlessDriver::inject_drop(TopLevel id, DropEvent const& event) { queue(Drop { id, event }); }
void HeadlessDriver::inject_close(TopLevel id) { queue(Close { id }); }
void HeadlessDriver::inject_minimized(TopLevel id, bool minimized) { queue(Minimized { id, minimized }); }
void HeadlessDriver::inject_moved(TopLevel id, Point position) { queue(Moved { id, position }); }
void HeadlessDriver::inject_focus(TopLevel id, bool focused) { queue(Focus { id, focused }); }
void HeadlessDriver::inject_connection_lost() { queue(ConnectionLost {}); }

// The new screen takes effect at delivery, in order with the other events; until then screen
// queries give the old values.
void HeadlessDriver::inject_screen_change(Size screen, std::vector<Rect> monitors, std::vector<Rect> work_areas)
{
    queue(ScreenChange { screen, std::move(monitors), std::move(work_areas) });
}

// The empty lists replace those set before, so afterwards there is one monitor, the whole new
// screen.
void HeadlessDriver::inject_resolution_change(Size screen, double dpi) { queue(ScreenChange { screen, {}, {}, dpi }); }

// Applies the change at once and reports nothing; deliver uses it and then calls screen_changed
// itself.
void HeadlessDriver::set_screen(Size screen, std::vector<Rect> monitors, std::vector<Rect> work_areas)
{
    m_screen = screen;
    m_monitors = std::move(monitors);
    m_work_areas = std::move(work_areas);
}

// Picks the receiver in order of precedence: the grab, the window holding a pressed button, the
// window named by the event, then whatever lies under the point.
TopLevel HeadlessDriver::pointer_target(TopLevel requested, Point screen) const
{
    if (m_grab != NoTopLevel)
        return m_grab;
    // As on a real server, the window that got a press keeps the pointer until the release.
    if (m_pressed_in != NoTopLevel && find(m_pressed_in))
        return m_pressed_in;
    // An event for a window that is gone reaches nobody, rather than the window now at that place.
    if (requested != NoTopLevel)
        return find(requested) ? requested : NoTopLevel;
    return top_level_at(screen);
}

void HeadlessDriver::track_buttons(TopLevel target, PointerEvent const& event)
{
    // Each button from 1 to 7 has its own bit (button 1 is 2, button 3 is 8); other numbers give
    // no bit and leave the held set as it is.
    unsigned bit = event.button > 0 && event.button < 8 ? 1u << event.button : 0;
    if (event.kind == PointerEvent::Kind::Press) {
        // Only the first button down chooses the window; a second one pressed during the hold does
        // not move it.
        if (m_buttons_held == 0)
            m_pressed_in = target;
        m_buttons_held |= bit;
    } else if (event.kind == PointerEvent::Kind::Release) {
        m_buttons_held &= ~bit;
        // With left and right both held, releasing one keeps the window; the last release lets it
        // go.
        if (m_buttons_held == 0)
            m_pressed_in = NoTopLevel;
    }
}

// Events are taken one at a time, so a handler that runs a nested loop (a menu, a dialog)
// and calls dispatch_pending again sees the rest of the queue in order.
void HeadlessDriver::dispatch_pending(Events& events)
{
    while (auto event = next_event())
        deliver(*event, events);
}

// State is updated before the callback, so that a handler asking the driver sees the new values. A
// handler may also destroy the window, hence no window pointer is used after the call.
void HeadlessDriver::deliver(Event const& event, Events& events)
{
    auto known = [&](TopLevel id) { return find(id) != nullptr; };
    if (auto const* p = std::get_if<Pointer>(&event)) {
        TopLevel target = pointer_target(p->target, p->event.screen);
        // Must follow the choice of target: the last release clears m_pressed_in, yet still has to
        // reach the window that got the press.
        track_buttons(target, p->event);
        if (target)
            events.pointer(target, p->event);
    } else if (auto const* k = std::get_if<Key>(&event)) {
        // The grab comes first, then the window named in the event, then the focus. With none of
        // them, or a window that is gone, the key is dropped.
        TopLevel target = m_grab != NoTopLevel ? m_grab : k->target != NoTopLevel ? k->target : m_focus;
        if (known(target))
            events.key(target, k->event);
    } else if (auto const* d = std::get_if<Drop>(&event)) {
        // A grab does not redirect drops: they go to the named window or the topmost one at the
        // point.
        TopLevel target = d->target != NoTopLevel ? d->target : top_level_at(d->event.screen);
        if (known(target))
            events.drop(target, d->event);
    } else if (auto const* c = std::get_if<Close>(&event)) {
        if (known(c->target))
            events.close_requested(c->target);
    } else if (auto const* m = std::get_if<Minimized>(&event)) {
        if (Window* window = find(m->target)) {
            window->minimized = m->minimized;
            events.minimized_changed(m->target, m->minimized);
        }
    } else if (auto const* mv = std::get_if<Moved>(&event)) {
        if (Window* window = find(mv->target)) {
            window->rect.x = mv->position.x;
            window->rect.y = mv->position.y;
            events.moved(mv->target, mv->position);
        }
    } else if (auto const* f = std::get_if<Focus>(&event)) {
        if (known(f->target)) {
            if (f->focused)
                m_focus = f->target;
            else if (m_focus == f->target)
                m_focus = NoTopLevel;
            events.focus_changed(f->target, f->focused);
        }
    } else if (std::holds_alternative<ConnectionLost>(event)) {
        events.connection_lost();
    } else if (auto const* answer = std::get_if<ClipboardAnswer>(&event)) {
        events.clipboard_text(answer->text);
    } else if (auto const* change = std::get_if<ScreenChange>(&event)) {
        set_screen(change->screen, change->monitors, change->work_areas);
        // Zero or less means the resolution stays as it is.
        if (change->dpi > 0)
            m_dpi = change->dpi;
        events.screen_changed();
    }
}

// ---- State --------------------------------------------------------------------------------

std::vector<TopLevel> HeadlessDriver::top_levels() const
{
    // The order is that of the stack, bottom first.
    std::vector<TopLevel> ids;
    for (auto const& window : m_stack)
        ids.push_back(window->id);
    return ids;
}

// Searches from the top down. Hidden and minimized windows are passed over, so the one beneath
// them is found.
TopLevel HeadlessDriver::top_level_at(Point screen) const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        Window const& window = **it;
        if (window.visible && !window.minimized && contains(window.rect, screen))
            return window.id;
    }
    return NoTopLevel;
}

// A snapshot by value: later changes to the window do not show in it. An unknown id gives nullopt.
std::optional<TopLevelInfo> HeadlessDriver::info(TopLevel id) const
{
    Window const* window = find(id);
    if (!window)
        return std::nullopt;
    TopLevelInfo info;
    info.rect = window->rect;
    info.role = window->wanted.role;
    info.title = window->wanted.title;
    info.visible = window->visible;
    info.minimized = window->minimized;
    info.focused = m_focus == id;
    // Only the icon's size goes in here; icon() gives its pixels.
    if (window->icon)
        info.icon = { window->icon->cx, window->icon->cy };
    info.raise_count = window->raise_count;
    info.flush_count = window->flush_count;
    info.in_window_list = window->wanted.in_window_list;
    info.transient_for = window->wanted.transient_for;
    info.keep_above = window->keep_above;
    info.focusable = window->focusable;
    return info;
}

std::optional<Image> HeadlessDriver::icon(TopLevel id) const
{
    Window const* window = find(id);
    return window ? window->icon : std::nullopt;
}

std::vector<Rect> HeadlessDriver::last_damage(TopLevel id) const
{
    Window const* window = find(id);
    return window ? window->last_damage : std::vector<Rect> {};
}

// Gives the window's own pixels, whether it is hidden, minimized or covered by others.
Image HeadlessDriver::capture(TopLevel id) const
{
    Window const* window = find(id);
    if (!window)
        return {};
    // A window of zero width or height still has a 1 x 1 surface, but no pixels to show.
    if (window->rect.cx <= 0 || window->rect.cy <= 0)
        return {};
    return image_of(window->surface);
}

Image HeadlessDriver::capture_screen() const
{
    cairo_surface_t* screen = new_surface(m_screen.cx, m_screen.cy);
    cairo_t* cr = cairo_create(screen);
    cairo_set_source_rgb(cr, ((desktop_colour >> 16) & 0xFF) / 255.0, ((desktop_colour >> 8) & 0xFF) / 255.0,
        (desktop_colour & 0xFF) / 255.0);
    cairo_paint(cr);
    // Painted from the bottom of the stack up, so that higher windows cover lower ones.
    for (auto const& window : m_stack) {
        if (!window->visible || window->minimized || window->rect.cx <= 0 || window->rect.cy <= 0)
            continue;
        cairo_surface_flush(window->surface);
        // PM y counts up from the bottom of the screen; the image's rows go down from its top.
        int top = m_screen.cy - (window->rect.y + window->rect.cy);
        // On a screen 600 high, a window at y 100 with cy 200 gets top 600 - 300 = 300. The source
        // is shifted by the same amount as the rectangle, so the surface's first pixel falls on
        // the window's corner.
        cairo_set_source_surface(cr, window->surface, window->rect.x, top);
        cairo_rectangle(cr, window->rect.x, top, window->rect.cx, window->rect.cy);
        // Cairo blends by default, so transparent pixels let the windows below or the desktop
        // colour show through.
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    Image image = image_of(screen);
    cairo_surface_destroy(screen);
    return image;
}

bool write_png(Image const& image, std::string const& path)
{
    // Also protects surface_of, which copies cx * cy pixels without checking that they exist.
    if (image.cx <= 0 || image.cy <= 0 || image.pixels.size() < static_cast<std::size_t>(image.cx) * image.cy)
        return false;
    cairo_surface_t* surface = surface_of(image);
    bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
        && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    // Needed on failure too, since cairo returns a surface object even for an error.
    cairo_surface_destroy(surface);
    return written;
}

}
