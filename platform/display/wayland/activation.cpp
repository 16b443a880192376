// Activation: a client cannot raise its own windows, but it may ask the compositor to
// activate one with a token made from the input event that the request answers. That is how
// a modal dialog comes back above the owner that a click raised over it. The compositor
// decides: it may raise and focus the window, or only mark it as wanting attention.
#include "display/wayland/backend.h"

namespace display::wayland {

namespace {

    void on_done(void* data, xdg_activation_token_v1* token, char const* name)
    {
        static_cast<Backend*>(data)->activation_token(token, name);
    }

    xdg_activation_token_v1_listener const token_listener = { on_done };

}

// Only a toplevel can be activated: a layer surface takes the keyboard when it is clicked,
// and a window with the keyboard has nothing to ask.
void Backend::activate(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!m_activation || !window || !window->toplevel || handle == m_keyboard_focus)
        return;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(m_activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, this);
    if (m_seat && m_last_serial)
        xdg_activation_token_v1_set_serial(token, m_last_serial, m_seat);
    if (TopWindow* focus = lookup(m_keyboard_focus); focus && focus->wl)
        xdg_activation_token_v1_set_surface(token, focus->wl);
    xdg_activation_token_v1_commit(token);
    m_activations[token] = handle;
    wl_display_flush(m_display);
}

void Backend::activation_token(xdg_activation_token_v1* token, char const* name)
{
    auto const asked = m_activations.find(token);
    TopWindow* window = asked == m_activations.end() ? nullptr : lookup(asked->second);
    if (window && window->wl && window->toplevel)
        xdg_activation_v1_activate(m_activation, name, window->wl);
    if (asked != m_activations.end())
        m_activations.erase(asked);
    xdg_activation_token_v1_destroy(token);
}

void Backend::drop_activations()
{
    for (auto const& [token, handle] : m_activations)
        xdg_activation_token_v1_destroy(token);
    m_activations.clear();
}

}
