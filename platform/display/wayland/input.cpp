// The seat: pointer and keyboard events turned into PM terms. Positions are surface-local on
// Wayland; each surface's layout position (the one last committed) makes them screen
// coordinates from the bottom-left. Keys are read through the compositor's keymap, and
// repeat at the rate and delay it asks for.
#include "base/trace.h"
#include "display/wayland/backend.h"
#include "pm/win.h"

#include <cmath>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace display::wayland {

namespace {

    // One row of the lookup from keysym to PM code. Several keysyms may share a code, as both
    // Shift keys do, so the table can be read in this direction only.
    struct KeyMapping {
        xkb_keysym_t keysym;
        USHORT vkey;
    };

    // clang-format off
// keysym                     VK_ code
constexpr KeyMapping virtual_keys[] = {
    { XKB_KEY_Escape,        VK_ESC },
    { XKB_KEY_Return,        VK_NEWLINE },
    { XKB_KEY_KP_Enter,      VK_ENTER },
    { XKB_KEY_Tab,           VK_TAB },
    { XKB_KEY_ISO_Left_Tab,  VK_BACKTAB },
    { XKB_KEY_BackSpace,     VK_BACKSPACE },
    { XKB_KEY_space,         VK_SPACE },
    { XKB_KEY_Left,          VK_LEFT },
    { XKB_KEY_KP_Left,       VK_LEFT },
    { XKB_KEY_Right,         VK_RIGHT },
    { XKB_KEY_KP_Right,      VK_RIGHT },
    { XKB_KEY_Up,            VK_UP },
    { XKB_KEY_KP_Up,         VK_UP },
    { XKB_KEY_Down,          VK_DOWN },
    { XKB_KEY_KP_Down,       VK_DOWN },
    { XKB_KEY_Home,          VK_HOME },
    { XKB_KEY_KP_Home,       VK_HOME },
    { XKB_KEY_End,           VK_END },
    { XKB_KEY_KP_End,        VK_END },
    { XKB_KEY_Page_Up,       VK_PAGEUP },
    { XKB_KEY_KP_Page_Up,    VK_PAGEUP },
    { XKB_KEY_Page_Down,     VK_PAGEDOWN },
    { XKB_KEY_KP_Page_Down,  VK_PAGEDOWN },
    { XKB_KEY_Insert,        VK_INSERT },
    { XKB_KEY_KP_Insert,     VK_INSERT },
    { XKB_KEY_Delete,        VK_DELETE },
    { XKB_KEY_KP_Delete,     VK_DELETE },
    { XKB_KEY_Menu,          VK_MENU },
    { XKB_KEY_Shift_L,       VK_SHIFT },
    { XKB_KEY_Shift_R,       VK_SHIFT },
    { XKB_KEY_Control_L,     VK_CTRL },
    { XKB_KEY_Control_R,     VK_CTRL },
    { XKB_KEY_Alt_L,         VK_ALT },
    { XKB_KEY_Alt_R,         VK_ALT },
    { XKB_KEY_Meta_L,        VK_ALT },
    { XKB_KEY_Meta_R,        VK_ALT },
};
    // clang-format on

    USHORT virtual_key(xkb_keysym_t keysym)
    {
        // The keysyms F1 to F10 are consecutive, so the distance from F1 carries over: F4 is VK_F1
        // + 3. F11 and above are not in the table either and end as 0.
        if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F10)
            return static_cast<USHORT>(VK_F1 + (keysym - XKB_KEY_F1));
        for (auto const& mapping : virtual_keys) {
            if (mapping.keysym == keysym)
                return mapping.vkey;
        }
        // Letters and digits end here: they have no virtual key and reach the window by their
        // character. emit_key drops a key only when the character is 0 as well.
        return 0;
    }

    // The character of the keysym itself, as Ctrl leaves it (Ctrl+C is 'c' with Ctrl held);
    // Delete makes none, the reverse tab and keypad Enter make their plain keys' characters.
    char32_t character(xkb_keysym_t keysym)
    {
        if (keysym == XKB_KEY_ISO_Left_Tab)
            return U'\t';
        if (keysym == XKB_KEY_KP_Enter)
            return U'\r';
        char32_t const ch = xkb_keysym_to_utf32(keysym);
        // Delete still reaches the window, through its VK_DELETE from the table; only its control
        // character is suppressed.
        return ch == 0x7f ? 0 : ch;
    }

    // Linux counts left, right, middle as PM does.
    int pm_button(std::uint32_t code)
    {
        switch (code) {
        case BTN_LEFT:
            return 1;
        case BTN_RIGHT:
            return 2;
        case BTN_MIDDLE:
            return 3;
        default:
            // Side buttons and the like give 0, which pointer_button takes as a button to ignore.
            return 0;
        }
    }

    // The pointer is the `this` that was handed over with each listener, so the backend must stay
    // at its address while the seat, pointer or keyboard can still send events.
    Backend* backend_of(void* data) { return static_cast<Backend*>(data); }

    void on_capabilities(void* data, wl_seat*, std::uint32_t capabilities)
    {
        backend_of(data)->seat_capabilities(capabilities);
    }
    void on_seat_name(void*, wl_seat*, char const*) { }
    // libwayland keeps the address of a listener and does not copy it, so these tables have static
    // lifetime.
    wl_seat_listener const seat_listener = { on_capabilities, on_seat_name };

    void on_enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
    {
        // The arrow comes first and does not depend on the surface: pointer_enter returns early
        // for a surface without a window, but the cursor is set by then. The request needs the
        // serial of this very enter.
        backend_of(data)->set_arrow(serial);
        backend_of(data)->pointer_enter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
    void on_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) { backend_of(data)->pointer_leave(); }
    void on_motion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y)
    {
        backend_of(data)->pointer_motion(time, wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
    void on_button(
        void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state)
    {
        backend_of(data)->pointer_button(serial, time, button, state);
    }
    // The empty handlers have to exist: libwayland aborts when an event arrives whose entry in the
    // listener is null.
    void on_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { }
    void on_frame(void*, wl_pointer*) { }
    void on_axis_source(void*, wl_pointer*, std::uint32_t) { }
    void on_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) { }
    void on_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) { }
    void on_axis_value120(void*, wl_pointer*, std::uint32_t, std::int32_t) { }

    // The entries go by position, in the protocol's order of events. Two with the same signature,
    // such as on_axis_discrete and on_axis_value120, could be swapped without a complaint from the
    // compiler.
    wl_pointer_listener const pointer_listener = { on_enter, on_leave, on_motion, on_button, on_axis, on_frame,
        on_axis_source, on_axis_stop, on_axis_discrete, on_axis_value120 };

    void on_keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size)
    {
        // The descriptor now belongs to keyboard_keymap, which closes it on every path.
        backend_of(data)->keyboard_keymap(format, fd, size);
    }
    // The array lists the keys already held when the focus comes. It is not used, so those keys
    // produce no press in the newly focused window.
    void on_key_enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
    {
        backend_of(data)->keyboard_enter(surface);
    }
    void on_key_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { backend_of(data)->keyboard_leave(); }
    void on_key(
        void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state)
    {
        backend_of(data)->keyboard_key(serial, time, key, state);
    }
    void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
        std::uint32_t locked, std::uint32_t group)
    {
        backend_of(data)->keyboard_modifiers(depressed, latched, locked, group);
    }
    void on_repeat_info(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay)
    {
        backend_of(data)->keyboard_repeat_info(rate, delay);
    }

    wl_keyboard_listener const keyboard_listener
        = { on_keymap, on_key_enter, on_key_leave, on_key, on_modifiers, on_repeat_info };

}

// The compositor shows whatever cursor the pointer had before it came: the arrow, from the
// cursor theme (or the library's own, where no theme is installed), at the whole scale at
// or above the drawing's.
void Backend::set_arrow(std::uint32_t serial)
{
    // The scale is kept in 120ths and rounded up to a whole number: 120 gives 1, 150 gives 2 (269
    // / 120), 240 gives 2.
    int const scale = (m_scale120 + 119) / 120;
    // A theme is loaded for one size, so a changed scale needs a new one. The cursor surface does
    // not depend on the size and is kept.
    if (m_cursor_theme && m_cursor_scale != scale) {
        wl_cursor_theme_destroy(m_cursor_theme);
        m_cursor_theme = nullptr;
    }
    if (!m_cursor_theme) {
        // A null name asks for the default theme. The size is in buffer pixels: 24 at scale 1, 48
        // at scale 2.
        m_cursor_theme = wl_cursor_theme_load(nullptr, 24 * scale, m_shm);
        m_cursor_scale = scale;
        if (m_cursor_theme && !m_cursor_surface)
            m_cursor_surface = wl_compositor_create_surface(m_compositor);
    }
    wl_cursor* cursor = m_cursor_theme ? wl_cursor_theme_get_cursor(m_cursor_theme, "left_ptr") : nullptr;
    if (!cursor || cursor->image_count == 0 || !m_cursor_surface)
        return;
    // Only the first image is shown, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the cursor theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer)
        return;
    // A theme without the size may give another, which a scale must divide.
    int const buffer_scale = image->width % scale == 0 && image->height % scale == 0 ? scale : 1;
    // The hotspot is given in surface units, not buffer pixels: 8 in a 48-pixel image at scale 2
    // becomes 4.
    wl_pointer_set_cursor(m_pointer, serial, m_cursor_surface,
        static_cast<std::int32_t>(image->hotspot_x) / buffer_scale,
        static_cast<std::int32_t>(image->hotspot_y) / buffer_scale);
    // Scale, buffer and damage are pending state that the commit below applies together, so the
    // compositor does not see the new image at the old scale.
    wl_surface_set_buffer_scale(m_cursor_surface, buffer_scale);
    wl_surface_attach(m_cursor_surface, buffer, 0, 0);
    // This request counts damage in buffer pixels, which is why the image size is not divided
    // here.
    wl_surface_damage_buffer(
        m_cursor_surface, 0, 0, static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
    wl_surface_commit(m_cursor_surface);
}

// Release came with version 3 of the seat; before it, the proxy alone goes.
void Backend::release_pointer()
{
    if (m_pointer && wl_pointer_get_version(m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(m_pointer);
    else if (m_pointer)
        wl_pointer_destroy(m_pointer);
    // With null here a second call does nothing, and seat_capabilities can take a new pointer when
    // one is plugged in.
    m_pointer = nullptr;
}

// Works as release_pointer does. The keyboard focus, the keymap and its state are left alone, for
// the next keyboard to go on with.
void Backend::release_keyboard()
{
    if (m_keyboard && wl_keyboard_get_version(m_keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(m_keyboard);
    else if (m_keyboard)
        wl_keyboard_destroy(m_keyboard);
    m_keyboard = nullptr;
}

void Backend::listen_to_seat() { wl_seat_add_listener(m_seat, &seat_listener, this); }

// The seat sends its whole present set, not what changed. Comparing it with the proxies held turns
// it into arrivals and removals, and a repeated set does nothing.
void Backend::seat_capabilities(std::uint32_t capabilities)
{
    bool const pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    bool const keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &pointer_listener, this);
    } else if (!pointer && m_pointer) {
        release_pointer();
        m_pointer_focus = NoTopLevel;
    }
    if (keyboard && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &keyboard_listener, this);
    } else if (!keyboard && m_keyboard) {
        // A keyboard unplugged is no change of focus: the next one's enter comes to the
        // same window, and a menu that holds the keys stays open meanwhile.
        release_keyboard();
        // The release of a key held at the unplugging will not come from this keyboard, so its
        // repeat would otherwise run on.
        stop_repeat();
    }
}

// PM's y runs upward from the screen's bottom row.
Point Backend::pm_point(TopLevel handle, double x, double y)
{
    // An unknown window is no error: its origin counts as 0,0.
    TopWindow* window = lookup(handle);
    // While a button is held the compositor keeps the surface where it was at the press
    // (wlroots' compositors do), so a surface that the drag moves reports from there.
    Point const origin = m_buttons && m_pressed_on == handle ? m_press_origin : window ? window->origin : Point {};
    double const scale = m_scale120 / 120.0;
    // Origin 100,50 and position 10.5,20 at scale 1.5 give 165,105; on a screen 1080 high the
    // result is 165,974. Floor matters left of or above the origin: -0.5 becomes -1, where a plain
    // cast would give 0.
    int const px = static_cast<int>(std::floor((origin.x + x) * scale));
    int const py = static_cast<int>(std::floor((origin.y + y) * scale));
    return { px, screen_size().cy - 1 - py };
}

unsigned Backend::modifiers() const
{
    // Until a keymap has come there is no state to ask, and no modifier counts as held.
    if (!m_xkb_state)
        return 0;
    unsigned modifiers = 0;
    // The call returns -1 for a modifier that the keymap lacks, so the test is for more than 0,
    // not for nonzero. Effective covers held, latched and locked modifiers alike.
    if (xkb_state_mod_name_is_active(m_xkb_state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= ModShift;
    if (xkb_state_mod_name_is_active(m_xkb_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= ModCtrl;
    if (xkb_state_mod_name_is_active(m_xkb_state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= ModAlt;
    return modifiers;
}

void Backend::pointer_enter(wl_surface* surface, double x, double y)
{
    m_pointer_focus = handle_of(surface);
    if (m_pointer_focus == NoTopLevel || !m_events)
        return;
    came_back(m_pointer_focus);
    PointerEvent event;
    // The position is kept because button and leave events bring none of their own; pointer_button
    // and pointer_leave report this one.
    event.screen = m_pointer_at = pm_point(m_pointer_focus, x, y);
    event.modifiers = modifiers();
    m_events->pointer(input_target(m_pointer_focus), event);
}

void Backend::pointer_leave()
{
    // The focus is cleared even when no Leave is sent below, so the old window is remembered
    // first.
    TopLevel const left = m_pointer_focus;
    m_pointer_focus = NoTopLevel;
    // While a button is held or a window holds the grab, the pointer has not left.
    if (left == NoTopLevel || m_buttons || m_grab != NoTopLevel || !m_events)
        return;
    PointerEvent event;
    event.kind = PointerEvent::Kind::Leave;
    event.screen = m_pointer_at;
    event.modifiers = modifiers();
    // The Leave goes to the window that was left itself, not through input_target as the other
    // pointer events do.
    m_events->pointer(left, event);
}

void Backend::pointer_motion(std::uint32_t time, double x, double y)
{
    if (m_pointer_focus == NoTopLevel || !m_events)
        return;
    PointerEvent event;
    event.screen = m_pointer_at = pm_point(m_pointer_focus, x, y);
    event.time_ms = time;
    event.modifiers = modifiers();
    m_events->pointer(input_target(m_pointer_focus), event);
}

void Backend::pointer_button(std::uint32_t serial, std::uint32_t time, std::uint32_t code, std::uint32_t state)
{
    // The serial is kept before the early return, so even a button that PM does not know updates
    // it.
    m_last_serial = serial;
    int const button = pm_button(code);
    if (button == 0 || !m_events)
        return;
    bool const press = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // Buttons 1 to 3 use the bits 2, 4 and 8; bit 0 stays unused.
    unsigned const bit = 1u << button;
    // Only the first button of a chord fixes the window and its origin. A second one pressed in
    // mid-drag must not replace them, as pm_point measures from that origin until all buttons are
    // up.
    if (press && !m_buttons) {
        TopWindow* window = lookup(m_pointer_focus);
        m_pressed_on = m_pointer_focus;
        m_press_origin = window ? window->origin : Point {};
    }
    // With left and right held the mask is 6; releasing left leaves 4, so the drag goes on. The
    // mask is updated before the check for a target, so a release that no window gets is still
    // counted.
    m_buttons = press ? m_buttons | bit : m_buttons & ~bit;
    TopLevel const target = input_target(m_pointer_focus);
    TRACE(Display, "wayland: button %d %s on %u at %d,%d\n", button, press ? "down" : "up", target, m_pointer_at.x,
        m_pointer_at.y);
    if (target == NoTopLevel)
        return;
    PointerEvent event;
    event.kind = press ? PointerEvent::Kind::Press : PointerEvent::Kind::Release;
    event.button = button;
    event.screen = m_pointer_at;
    event.time_ms = time;
    event.modifiers = modifiers();
    m_events->pointer(target, event);
}

void Backend::keyboard_keymap(std::uint32_t format, int fd, std::uint32_t size)
{
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // The mapping is private because compositors may share one read-only keymap among clients, for
    // which a shared mapping can fail.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives its descriptor, so it can be closed before the text is read and whether
    // or not mmap succeeded.
    close(fd);
    if (text == MAP_FAILED)
        return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(
        m_xkb, static_cast<char const*>(text), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // The old keymap and state are let go only after the new text has compiled; with a bad one the
    // keyboard goes on as before.
    if (!keymap)
        return;
    if (m_xkb_state)
        xkb_state_unref(m_xkb_state);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    // The new state starts with no modifiers and the first layout, until keyboard_modifiers brings
    // the current ones.
    m_xkb_state = xkb_state_new(keymap);
}

void Backend::keyboard_enter(wl_surface* surface)
{
    m_keyboard_focus = handle_of(surface);
    if (m_keyboard_focus == NoTopLevel || !m_events)
        return;
    came_back(m_keyboard_focus);
    m_events->focus_changed(m_keyboard_focus, true);
}

void Backend::keyboard_leave()
{
    // The release of a held key will not come to this window any more, so the repeat has to end
    // with the focus.
    stop_repeat();
    TopLevel const left = m_keyboard_focus;
    m_keyboard_focus = NoTopLevel;
    if (left != NoTopLevel && m_events)
        m_events->focus_changed(left, false);
}

void Backend::keyboard_key(std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state)
{
    m_last_serial = serial;
    bool const down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    emit_key(key, down, time);
    // XKB keycodes are the kernel's plus 8: the A key, 30, is looked up as 38. A repeating key
    // takes the timer over from the one before; a key that does not repeat, usually Shift, leaves
    // it running.
    if (down && m_keymap && xkb_keymap_key_repeats(m_keymap, key + 8))
        arm_repeat(key, time);
    else if (!down && key == m_repeat_key)
        stop_repeat();
}

// Serves both real key events and repeat_due. The keysym is looked up anew on each call, so a
// Shift pressed during a repeat changes the characters that follow.
void Backend::emit_key(std::uint32_t key, bool down, std::uint32_t time)
{
    if (!m_xkb_state || !m_events)
        return;
    xkb_keysym_t const keysym = xkb_state_key_get_one_sym(m_xkb_state, key + 8);
    KeyEvent event;
    event.down = down;
    event.vkey = virtual_key(keysym);
    event.ch = character(keysym);
    event.modifiers = modifiers();
    event.time_ms = time;
    TopLevel const target = input_target(m_keyboard_focus);
    if ((event.vkey == 0 && event.ch == 0) || target == NoTopLevel)
        return;
    m_events->key(target, event);
}

void Backend::keyboard_modifiers(
    std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
{
    // The compositor sends one effective layout, which goes in as the locked one; the two zeros
    // are the held and latched layouts.
    if (m_xkb_state)
        xkb_state_update_mask(m_xkb_state, depressed, latched, locked, 0, 0, group);
}

void Backend::keyboard_repeat_info(std::int32_t rate, std::int32_t delay)
{
    // A timer already running keeps its old schedule; the new values count from the next
    // arm_repeat.
    m_repeat_rate = rate;
    m_repeat_delay = delay;
}

void Backend::arm_repeat(std::uint32_t key, std::uint32_t time)
{
    // This also keeps the division below from dividing by zero.
    if (m_repeat_rate <= 0)
        return; // the compositor asks for no repeat
    m_repeat_key = key;
    m_repeat_time = time;
    auto const to_timespec = [](long ms) { return timespec { ms / 1000, (ms % 1000) * 1000000 }; };
    itimerspec schedule {};
    // A first expiry of zero would disarm the timer, so a delay of 0 becomes 1 ms.
    schedule.it_value = to_timespec(std::max(1, m_repeat_delay));
    // A rate of 25 a second gives 40 ms. Above 1000 the division gives 0, which would make the
    // timer fire only once, hence the minimum of 1.
    schedule.it_interval = to_timespec(std::max(1L, 1000L / m_repeat_rate));
    timerfd_settime(m_repeat_timer, 0, &schedule, nullptr);
}

void Backend::stop_repeat()
{
    // Zero stands for no key. It is set even without a timer, because repeat_due goes by it.
    m_repeat_key = 0;
    if (m_repeat_timer < 0)
        return;
    itimerspec disarmed {};
    // An all-zero schedule disarms the timer.
    timerfd_settime(m_repeat_timer, 0, &disarmed, nullptr);
}

void Backend::repeat_due()
{
    // An expiry may already be waiting in the event loop when the key is released; the cleared key
    // makes it do nothing.
    if (m_repeat_key == 0)
        return;
    // The time is counted on from the press, not read from a clock: at 25 a second each call adds
    // 40. The minimum of 1 covers a rate that became 0 after the timer was armed.
    m_repeat_time += static_cast<std::uint32_t>(1000 / std::max(1, m_repeat_rate));
    // Repeats are further presses with no release between them; the one release comes when the key
    // goes up.
    emit_key(m_repeat_key, true, m_repeat_time);
}

}
