// Top-level surfaces. The bar's frame is a layer surface anchored to the top-left corner of
// an output, with no exclusive zone: its margins are its position, so a saved position comes
// back exactly. Menus are xdg popups of their owner's surface (a layer surface, where the
// owner has no surface yet). Dialogs and message boxes are xdg toplevels of a fixed size,
// placed by the compositor.
#include "display/wayland/backend.h"

#include <algorithm>
#include <cairo.h>

namespace display::wayland {

namespace {

    void on_layer_configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->configured(link->handle, serial);
    }

    void on_layer_closed(void* data, zwlr_layer_surface_v1*)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->close_requested(link->handle);
    }

    zwlr_layer_surface_v1_listener const layer_listener = { on_layer_configure, on_layer_closed };

    void on_xdg_configure(void* data, xdg_surface*, std::uint32_t serial)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->configured(link->handle, serial);
    }

    xdg_surface_listener const xdg_listener = { on_xdg_configure };

    void on_toplevel_configure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) { }

    void on_toplevel_close(void* data, xdg_toplevel*)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->close_requested(link->handle);
    }

    void on_toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) { }
    void on_toplevel_capabilities(void*, xdg_toplevel*, wl_array*) { }

    xdg_toplevel_listener const toplevel_listener
        = { on_toplevel_configure, on_toplevel_close, on_toplevel_bounds, on_toplevel_capabilities };

    void on_popup_configure(void* data, xdg_popup*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->popup_placed(link->handle, { x, y });
    }

    void on_popup_done(void* data, xdg_popup*)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->popup_dismissed(link->handle);
    }

    void on_popup_repositioned(void*, xdg_popup*, std::uint32_t) { }

    xdg_popup_listener const popup_listener = { on_popup_configure, on_popup_done, on_popup_repositioned };

    // Far from every window: where a press that dismisses a menu is said to have been.
    constexpr Point nowhere { -30000, -30000 };

}

TopLevel Backend::create_top_level(TopLevelSpec const& wanted)
{
    if (m_lost)
        return NoTopLevel;
    TopLevel const handle = m_next_handle++;
    TopWindow& window = m_windows[handle];
    window.link = std::make_unique<Link>(Link { this, handle });
    window.role = wanted.role;
    window.rect = wanted.rect;
    window.rect.cx = std::max(1, wanted.rect.cx);
    window.rect.cy = std::max(1, wanted.rect.cy);
    window.owner = wanted.transient_for;
    window.title = wanted.title;
    if (!make_surface(window, window.rect.cx, window.rect.cy)) {
        m_windows.erase(handle);
        return NoTopLevel;
    }
    return handle;
}

void Backend::destroy_top_level(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    if (m_grab == handle)
        m_grab = NoTopLevel;
    if (m_pointer_focus == handle)
        m_pointer_focus = NoTopLevel;
    if (m_keyboard_focus == handle) {
        m_keyboard_focus = NoTopLevel;
        stop_repeat();
    }
    drop_role(*window);
    free_buffers(*window);
    if (window->surface)
        cairo_surface_destroy(window->surface);
    m_windows.erase(handle);
    wl_display_flush(m_display);
}

// The surface and its role, made when the window is shown: the first commit carries no
// buffer, and the compositor's configure says when one may be attached.
void Backend::make_role(TopWindow& window)
{
    window.wl = wl_compositor_create_surface(m_compositor);
    make_scaler(window);
    TopWindow* owner = lookup(window.owner);
    if (window.role == Role::Popup && m_wm_base && owner && owner->wl)
        make_popup(window, *owner);
    else if (window.role == Role::Frame || window.role == Role::Popup || !m_wm_base) {
        Output const* output = output_for(window.rect);
        window.output = output ? output->output : nullptr;
        window.layer = zwlr_layer_shell_v1_get_layer_surface(m_layer_shell, window.wl, window.output, layer_of(window),
            window.role == Role::Popup ? "orvel-menu" : "orvel");
        zwlr_layer_surface_v1_add_listener(window.layer, &layer_listener, window.link.get());
        zwlr_layer_surface_v1_set_anchor(
            window.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_exclusive_zone(window.layer, 0);
    } else {
        window.xdg = xdg_wm_base_get_xdg_surface(m_wm_base, window.wl);
        xdg_surface_add_listener(window.xdg, &xdg_listener, window.link.get());
        window.toplevel = xdg_surface_get_toplevel(window.xdg);
        xdg_toplevel_add_listener(window.toplevel, &toplevel_listener, window.link.get());
        xdg_toplevel_set_app_id(window.toplevel, "orvel");
        xdg_toplevel_set_title(window.toplevel, window.title.c_str());
        if (owner && owner->toplevel)
            xdg_toplevel_set_parent(window.toplevel, owner->toplevel);
    }
    window.properties_dirty = true;
    send_properties(window);
    wl_surface_commit(window.wl);
    window.role_made = true;
    window.configured = false;
    window.attached = false;
}

// A menu is an xdg popup of its owner's surface, at its offset from the owner; the
// compositor keeps it on the output and says where it went. It takes the seat's grab, so a
// press anywhere else dismisses it as on X.
void Backend::make_popup(TopWindow& window, TopWindow& owner)
{
    window.xdg = xdg_wm_base_get_xdg_surface(m_wm_base, window.wl);
    xdg_surface_add_listener(window.xdg, &xdg_listener, window.link.get());
    xdg_positioner* positioner = xdg_wm_base_create_positioner(m_wm_base);
    Point const at = layout_origin(window.rect);
    Size const size = logical_size(window);
    xdg_positioner_set_size(positioner, size.cx, size.cy);
    xdg_positioner_set_anchor_rect(positioner, 0, 0, 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_offset(positioner, at.x - owner.origin.x, at.y - owner.origin.y);
    xdg_positioner_set_constraint_adjustment(
        positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    window.popup = xdg_surface_get_popup(window.xdg, owner.layer ? nullptr : owner.xdg, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(window.popup, &popup_listener, window.link.get());
    if (owner.layer)
        zwlr_layer_surface_v1_get_popup(owner.layer, window.popup);
    if (m_seat && m_last_serial)
        xdg_popup_grab(window.popup, m_seat, m_last_serial);
    window.parent_origin = owner.origin;
    window.origin = at;
}

void Backend::popup_placed(TopLevel handle, Point offset)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    Point const at { window->parent_origin.x + offset.x, window->parent_origin.y + offset.y };
    window->origin = at;
    Point const wanted = layout_origin(window->rect);
    if (at.x == wanted.x && at.y == wanted.y)
        return;
    window->rect.x = to_pm(at.x);
    window->rect.y = screen_size().cy - to_pm(at.y) - window->rect.cy;
    if (m_events)
        m_events->moved(handle, { window->rect.x, window->rect.y });
}

// The compositor took the menu away (a press elsewhere): the menu hears of a press outside it.
void Backend::popup_dismissed(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window || !m_events)
        return;
    drop_role(*window);
    PointerEvent event;
    event.kind = PointerEvent::Kind::Press;
    event.button = 1;
    event.screen = nowhere;
    m_events->pointer(input_target(handle), event);
    event.kind = PointerEvent::Kind::Release;
    m_events->pointer(input_target(handle), event);
}

void Backend::drop_role(TopWindow& window)
{
    if (window.frame) {
        wl_callback_destroy(window.frame);
        window.frame = nullptr;
    }
    if (window.popup)
        xdg_popup_destroy(window.popup);
    window.popup = nullptr;
    if (window.toplevel)
        xdg_toplevel_destroy(window.toplevel);
    if (window.xdg)
        xdg_surface_destroy(window.xdg);
    if (window.layer)
        zwlr_layer_surface_v1_destroy(window.layer);
    drop_scaler(window);
    if (window.wl)
        wl_surface_destroy(window.wl);
    window.toplevel = nullptr;
    window.xdg = nullptr;
    window.layer = nullptr;
    window.wl = nullptr;
    window.role_made = window.configured = window.attached = window.ack_pending = false;
    // The compositor lets go of every buffer with the surface.
    window.front = nullptr;
    for (Buffer& buffer : window.buffers) {
        buffer.busy = false;
        buffer.stale = { Rect { 0, 0, buffer.cx, buffer.cy } };
    }
}

bool Backend::moved_to_other_output(TopWindow const& window) const
{
    Output const* output = output_for(window.rect);
    return output && output->output != window.output;
}

std::uint32_t Backend::layer_of(TopWindow const& window) const
{
    if (window.role == Role::Popup || window.keep_above)
        return ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
    return ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

// The keyboard comes to the frame when it is clicked (on demand), never to a menu: the
// frame hands a menu its keys while the menu holds the grab.
std::uint32_t Backend::interactivity_of(TopWindow const& window) const
{
    if (window.role == Role::Popup || !window.focusable)
        return ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    return m_layer_shell_version >= 4 ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                      : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
}

// Size, margins, layer and keyboard: double-buffered state that the next commit applies.
void Backend::send_properties(TopWindow& window)
{
    if (!window.properties_dirty)
        return;
    window.properties_dirty = false;
    if (window.layer) {
        Output const* output = nullptr;
        for (Output const& o : m_outputs) {
            if (o.output == window.output)
                output = &o;
        }
        Point const origin = layout_origin(window.rect);
        Point const base = output ? Point { output->layout.x, output->layout.y } : Point {};
        Size const size = logical_size(window);
        zwlr_layer_surface_v1_set_size(
            window.layer, static_cast<std::uint32_t>(size.cx), static_cast<std::uint32_t>(size.cy));
        zwlr_layer_surface_v1_set_margin(window.layer, origin.y - base.y, 0, 0, origin.x - base.x);
        zwlr_layer_surface_v1_set_keyboard_interactivity(window.layer, interactivity_of(window));
        if (m_layer_shell_version >= 2)
            zwlr_layer_surface_v1_set_layer(window.layer, layer_of(window));
        window.origin = origin;
    } else if (window.toplevel) {
        Size const size = logical_size(window);
        xdg_toplevel_set_min_size(window.toplevel, size.cx, size.cy);
        xdg_toplevel_set_max_size(window.toplevel, size.cx, size.cy);
        window.origin = layout_origin(window.rect);
    }
}

void Backend::configured(TopLevel handle, std::uint32_t serial)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    window->configure_serial = serial;
    window->ack_pending = true;
    window->configured = true;
}

void Backend::close_requested(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    if (window->layer && window->role == Role::Popup) {
        // A menu's output went away: it is gone, and the core closes it at the next click.
        drop_role(*window);
        return;
    }
    if (window->layer) {
        // The frame's output went away: it comes back on another at once.
        drop_role(*window);
        if (window->shown)
            make_role(*window);
        return;
    }
    if (m_events)
        m_events->close_requested(handle);
}

void Backend::place(TopLevel handle, Rect rect)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    rect.cx = std::max(1, rect.cx);
    rect.cy = std::max(1, rect.cy);
    bool const resized = rect.cx != window->rect.cx || rect.cy != window->rect.cy;
    if (!resized && rect.x == window->rect.x && rect.y == window->rect.y)
        return;
    window->rect = rect;
    if (resized)
        make_surface(*window, rect.cx, rect.cy);
    window->properties_dirty = true;
}

void Backend::show(TopLevel handle, bool visible)
{
    TopWindow* window = lookup(handle);
    if (!window || window->shown == visible)
        return;
    window->shown = visible;
    if (visible)
        make_role(*window);
    else
        drop_role(*window);
    wl_display_flush(m_display);
}

// A layer surface cannot be minimised, and nothing would bring it back: the bar says at once
// that it stays. A toplevel asks the compositor, which says nothing back; the window is
// restored when it next gets the keyboard or the pointer.
void Backend::minimize(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    if (window->toplevel) {
        xdg_toplevel_set_minimized(window->toplevel);
        window->minimized = true;
    } else {
        m_not_minimized.push_back(handle);
    }
}

void Backend::restore(TopLevel handle)
{
    if (TopWindow* window = lookup(handle))
        window->minimized = false;
}

// Input on a window the core took for minimised: the compositor brought it back.
void Backend::came_back(TopLevel handle)
{
    TopWindow* window = lookup(handle);
    if (!window || !window->minimized)
        return;
    window->minimized = false;
    if (m_events)
        m_events->minimized_changed(handle, false);
}

void Backend::set_title(TopLevel handle, std::string const& title)
{
    TopWindow* window = lookup(handle);
    if (!window)
        return;
    window->title = title;
    if (window->toplevel)
        xdg_toplevel_set_title(window->toplevel, title.c_str());
}

void Backend::set_keep_above(TopLevel handle, bool above)
{
    TopWindow* window = lookup(handle);
    if (!window || window->keep_above == above)
        return;
    window->keep_above = above;
    window->properties_dirty = true;
}

void Backend::set_focusable(TopLevel handle, bool focusable)
{
    TopWindow* window = lookup(handle);
    if (!window || window->focusable == focusable)
        return;
    window->focusable = focusable;
    window->properties_dirty = true;
}

}
