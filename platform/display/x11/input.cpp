// Pointer, keyboard and focus events, turned into PM terms: screen coordinates from the
// bottom-left, PM's button numbers, VK_ codes, and the server's timestamps.
#include "display/x11/backend.h"
#include "pm/win.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace display::x11 {

namespace {

    unsigned modifiers_of(unsigned state)
    {
        unsigned modifiers = 0;
        if (state & ShiftMask)
            modifiers |= ModShift;
        if (state & ControlMask)
            modifiers |= ModCtrl;
        if (state & Mod1Mask)
            modifiers |= ModAlt;
        return modifiers;
    }

    // X counts left, middle, right; PM counts left, right, middle. Wheel steps are not buttons.
    int pm_button(unsigned x_button)
    {
        switch (x_button) {
        case Button1:
            return 1;
        case Button2:
            return 3;
        case Button3:
            return 2;
        default:
            return 0;
        }
    }

    struct KeyMapping {
        KeySym keysym;
        USHORT vkey;
    };

    // clang-format off
// keysym               VK_ code
constexpr KeyMapping virtual_keys[] = {
    { XK_Escape,        VK_ESC },
    { XK_Return,        VK_NEWLINE },
    { XK_KP_Enter,      VK_ENTER },
    { XK_Tab,           VK_TAB },
    { XK_ISO_Left_Tab,  VK_BACKTAB },
    { XK_BackSpace,     VK_BACKSPACE },
    { XK_space,         VK_SPACE },
    { XK_Left,          VK_LEFT },
    { XK_KP_Left,       VK_LEFT },
    { XK_Right,         VK_RIGHT },
    { XK_KP_Right,      VK_RIGHT },
    { XK_Up,            VK_UP },
    { XK_KP_Up,         VK_UP },
    { XK_Down,          VK_DOWN },
    { XK_KP_Down,       VK_DOWN },
    { XK_Home,          VK_HOME },
    { XK_KP_Home,       VK_HOME },
    { XK_End,           VK_END },
    { XK_KP_End,        VK_END },
    { XK_Page_Up,       VK_PAGEUP },
    { XK_KP_Page_Up,    VK_PAGEUP },
    { XK_Page_Down,     VK_PAGEDOWN },
    { XK_KP_Page_Down,  VK_PAGEDOWN },
    { XK_Insert,        VK_INSERT },
    { XK_KP_Insert,     VK_INSERT },
    { XK_Delete,        VK_DELETE },
    { XK_KP_Delete,     VK_DELETE },
    { XK_Menu,          VK_MENU },
    { XK_Shift_L,       VK_SHIFT },
    { XK_Shift_R,       VK_SHIFT },
    { XK_Control_L,     VK_CTRL },
    { XK_Control_R,     VK_CTRL },
    { XK_Alt_L,         VK_ALT },
    { XK_Alt_R,         VK_ALT },
    { XK_Meta_L,        VK_ALT },
    { XK_Meta_R,        VK_ALT },
};
    // clang-format on

    USHORT virtual_key(KeySym keysym)
    {
        if (keysym >= XK_F1 && keysym <= XK_F10)
            return static_cast<USHORT>(VK_F1 + (keysym - XK_F1));
        for (auto const& mapping : virtual_keys) {
            if (mapping.keysym == keysym)
                return mapping.vkey;
        }
        return 0;
    }

    // The character a keysym stands for: Latin-1 keysyms are their own code points, Unicode
    // keysyms carry theirs, and a few function keys make control characters.
    // FIXME: other legacy keysyms (Latin-2 to 4, Greek, Cyrillic) make no character yet.
    char32_t character(KeySym keysym)
    {
        if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
            return static_cast<char32_t>(keysym);
        if ((keysym & 0xff000000) == 0x01000000)
            return static_cast<char32_t>(keysym & 0x00ffffff);
        switch (keysym) {
        case XK_EuroSign: // a legacy keysym that common layouts (AltGr+E) still send
            return U'\u20ac';
        case XK_Return:
        case XK_KP_Enter:
            return U'\r';
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return U'\t';
        case XK_BackSpace:
            return U'\b';
        case XK_Escape:
            return 0x1b;
        default:
            return 0;
        }
    }

}

// PM's y runs upward from the screen's bottom row.
Point Backend::pm_point(int x_root, int y_root) const { return { x_root, screen_size().cy - 1 - y_root }; }

// While a window holds the grab, every event is its own, whichever window X names.
TopLevel Backend::input_target(TopLevel handle) const { return m_grab != NoTopLevel ? m_grab : handle; }

void Backend::handle_button(TopLevel handle, TopWindow& window, XButtonEvent const& event, Events& events)
{
    m_last_time = event.time;
    int const button = pm_button(event.button);
    if (button == 0)
        return;
    bool const press = event.type == ButtonPress;
    // A click gives the bar the focus, unless the window manager already did, or the window
    // takes none (it is disabled while a dialog of its own runs).
    if (press && !window.focused && window.focusable && m_grab == NoTopLevel && window.role != Role::Popup)
        XSetInputFocus(m_display, window.xid, RevertToParent, event.time);
    PointerEvent pointer;
    pointer.kind = press ? PointerEvent::Kind::Press : PointerEvent::Kind::Release;
    pointer.button = button;
    pointer.screen = pm_point(event.x_root, event.y_root);
    pointer.time_ms = static_cast<std::uint32_t>(event.time);
    pointer.modifiers = modifiers_of(event.state);
    events.pointer(input_target(handle), pointer);
}

void Backend::handle_motion(TopLevel handle, XMotionEvent const& event, Events& events)
{
    PointerEvent pointer;
    pointer.kind = PointerEvent::Kind::Move;
    pointer.screen = pm_point(event.x_root, event.y_root);
    pointer.time_ms = static_cast<std::uint32_t>(event.time);
    pointer.modifiers = modifiers_of(event.state);
    events.pointer(input_target(handle), pointer);
}

void Backend::handle_crossing(TopLevel handle, XCrossingEvent const& event, Events& events)
{
    // While a button is held the window keeps the pointer (a drag), so it has not left.
    unsigned const buttons = Button1Mask | Button2Mask | Button3Mask;
    if (event.mode != NotifyNormal || m_grab != NoTopLevel || (event.state & buttons))
        return;
    PointerEvent pointer;
    pointer.kind = PointerEvent::Kind::Leave;
    pointer.screen = pm_point(event.x_root, event.y_root);
    pointer.time_ms = static_cast<std::uint32_t>(event.time);
    pointer.modifiers = modifiers_of(event.state);
    events.pointer(handle, pointer);
}

void Backend::handle_key(TopLevel handle, XKeyEvent& event, Events& events)
{
    m_last_time = event.time;
    char buffer[16];
    KeySym keysym = NoSymbol;
    XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
    KeyEvent key;
    key.down = event.type == KeyPress;
    key.vkey = virtual_key(keysym);
    key.ch = character(keysym);
    key.modifiers = modifiers_of(event.state);
    key.time_ms = static_cast<std::uint32_t>(event.time);
    if (key.vkey == 0 && key.ch == 0)
        return;
    events.key(input_target(handle), key);
}

void Backend::handle_focus(TopLevel handle, TopWindow& window, XFocusChangeEvent const& event, Events& events)
{
    // A grab moves the focus only for its duration; the pointer and inferior details
    // are not changes of the window's own focus.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyPointer
        || event.detail == NotifyInferior)
        return;
    bool const focused = event.type == FocusIn;
    if (window.focused == focused)
        return;
    window.focused = focused;
    events.focus_changed(handle, focused);
}

// The input hint tells a window manager too: one that honours it gives the window no focus
// when it is clicked. The core hands on a focus that comes all the same.
void Backend::set_focusable(TopLevel handle, bool focusable)
{
    TopWindow* window = lookup(handle);
    if (!window || window->focusable == focusable)
        return;
    window->focusable = focusable;
    if (window->role == Role::Popup || m_lost)
        return;
    XWMHints hints {};
    hints.flags = InputHint | StateHint;
    hints.input = focusable ? True : False;
    hints.initial_state = NormalState;
    XSetWMHints(m_display, window->xid, &hints);
    XFlush(m_display);
}

void Backend::grab_input(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    m_grab = handle;
    // Even when another client holds the server's grab, our own windows' events go to
    // the grabbing window (input_target), so a menu still works inside the program.
    unsigned const mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    XGrabPointer(m_display, window->xid, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(m_display, window->xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(m_display);
    wake_if_events_queued();
}

void Backend::release_input()
{
    if (m_grab == NoTopLevel)
        return;
    m_grab = NoTopLevel;
    if (m_lost)
        return;
    XUngrabPointer(m_display, CurrentTime);
    XUngrabKeyboard(m_display, CurrentTime);
    XFlush(m_display);
}

}
