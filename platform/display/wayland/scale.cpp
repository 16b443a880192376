// The scale. PM pixels are output pixels: the core draws at the display's resolution (96 dpi
// times the scale), as it does on X at a higher Xft.dpi, and only this backend speaks the
// compositor's logical coordinates. A whole scale goes to the surface as its buffer scale;
// a fractional one (fractional-scale's preferred scale, else the output's pixels over its
// logical size) through a viewport whose destination is the logical size, the buffer being
// that size times the scale rounded up. Either way the compositor shows the buffer's pixels
// one to one, so text is as sharp as at scale 1.
#include "base/trace.h"
#include "display/wayland/backend.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numeric>

namespace display::wayland {

namespace {

    void on_preferred_scale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120)
    {
        auto* link = static_cast<Link*>(data);
        link->backend->preferred_scale(link->handle, scale120);
    }

    wp_fractional_scale_v1_listener const fractional_listener = { on_preferred_scale };

    bool sideways(int transform) { return transform & 1; } // 90 and 270 degrees, flipped or not

    int ceil_div(int a, int b) { return (a + b - 1) / b; }

    constexpr int most120 = 120 * 8;

}

// An output's scale in 120ths.
int Backend::scale120_of(Output const& output) const
{
    int scale120 = output.scale * 120;
    if (m_viewporter && output.preferred120 > 0)
        scale120 = output.preferred120;
    else if (m_viewporter && output.logical_known && output.mode_cx > 0 && output.mode_cy > 0) {
        // The longer side: the one that rounding to whole logical pixels disturbs least.
        int const pixels_cx = sideways(output.transform) ? output.mode_cy : output.mode_cx;
        int const pixels_cy = sideways(output.transform) ? output.mode_cx : output.mode_cy;
        double const ratio = output.layout.cx >= output.layout.cy ? double(pixels_cx) / std::max(1, output.layout.cx)
                                                                  : double(pixels_cy) / std::max(1, output.layout.cy);
        scale120 = static_cast<int>(std::lround(ratio * 120.0));
    }
    return std::clamp(scale120, 30, most120);
}

// The drawing scale: the largest of the outputs'. PM coordinates are one space and the core
// draws at one resolution, so one scale serves every surface; the largest keeps text sharp
// on the output that asks most of it (a surface on another is scaled down there), and the
// same outputs give the same scale at every start, so that a saved position means the same.
void Backend::update_scale()
{
    int scale120 = 0;
    for (Output const& output : m_outputs)
        scale120 = std::max(scale120, scale120_of(output));
    if (scale120 == 0)
        scale120 = 120;
    if (scale120 == m_scale120)
        return;
    TRACE(Display, "wayland: scale %d/120, was %d/120\n", scale120, m_scale120);
    m_scale120 = scale120;
    // Every buffer is made anew at the new size; the core, told with the screen's change,
    // draws every window again at the new resolution.
    for (auto& [handle, window] : m_windows) {
        free_buffers(window);
        if (window.surface) {
            window.damage = { Rect {
                0, 0, cairo_image_surface_get_width(window.surface), cairo_image_surface_get_height(window.surface) } };
        }
        window.properties_dirty = true;
    }
}

void Backend::preferred_scale(TopLevel handle, std::uint32_t scale120)
{
    TopWindow* window = lookup(handle);
    if (!window || scale120 == 0)
        return;
    wl_output* on = window->output;
    if (!on) {
        Output const* output = output_for(window->rect);
        on = output ? output->output : nullptr;
    }
    for (Output& output : m_outputs) {
        if (output.output == on && output.preferred120 != static_cast<int>(scale120)) {
            output.preferred120 = static_cast<int>(scale120);
            output_changed();
        }
    }
}

int Backend::to_pm(int logical) const { return static_cast<int>(std::lround(logical * m_scale120 / 120.0)); }

// A PM coordinate in the layout, on the nearest logical pixel that falls on a whole output
// pixel where those are a few logical pixels apart (every other one at 1.5).
int Backend::to_layout(int pm) const
{
    int const step = pixel_step();
    return static_cast<int>(std::lround(pm * 120.0 / m_scale120 / step)) * step;
}

// How many logical pixels apart the ones on whole output pixels are, where that is few.
int Backend::pixel_step() const
{
    int const step = 120 / std::gcd(m_scale120, 120);
    return step <= 8 ? step : 1;
}

// An output in PM pixels, top-down: its own pixels where it has the drawing scale.
Rect Backend::pm_extent(Output const& output) const
{
    Rect r { to_pm(output.layout.x), to_pm(output.layout.y), to_pm(output.layout.cx), to_pm(output.layout.cy) };
    if (scale120_of(output) == m_scale120 && output.mode_cx > 0 && output.mode_cy > 0) {
        r.cx = sideways(output.transform) ? output.mode_cy : output.mode_cx;
        r.cy = sideways(output.transform) ? output.mode_cx : output.mode_cy;
    }
    return r;
}

// The window's size in logical pixels: rounded up, so that all it draws is shown, and to
// whole output pixels at the scale (an even size at 1.5): a compositor that shows a buffer
// on a fraction of a pixel more or less than its own size resamples it, and text goes soft.
Size Backend::logical_size(TopWindow const& window) const
{
    int const step = pixel_step();
    auto logical = [&](int pm) { return ceil_div(ceil_div(pm * 120, m_scale120), step) * step; };
    return { logical(window.rect.cx), logical(window.rect.cy) };
}

// The buffer's: the logical size at the scale, rounded up. It is at least the window's own;
// the rows and columns beyond it repeat its last ones.
Size Backend::buffer_size(TopWindow const& window) const
{
    Size const logical = logical_size(window);
    return { ceil_div(logical.cx * m_scale120, 120), ceil_div(logical.cy * m_scale120, 120) };
}

void Backend::make_scaler(TopWindow& window)
{
    if (m_viewporter)
        window.viewport = wp_viewporter_get_viewport(m_viewporter, window.wl);
    if (m_fractional_manager) {
        window.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(m_fractional_manager, window.wl);
        wp_fractional_scale_v1_add_listener(window.fractional, &fractional_listener, window.link.get());
    }
}

void Backend::drop_scaler(TopWindow& window)
{
    if (window.fractional)
        wp_fractional_scale_v1_destroy(window.fractional);
    if (window.viewport)
        wp_viewport_destroy(window.viewport);
    window.fractional = nullptr;
    window.viewport = nullptr;
}

// With the buffer about to be attached: how the compositor maps it to logical pixels.
void Backend::send_scale(TopWindow& window, Buffer const& buffer)
{
    bool const whole = m_scale120 % 120 == 0;
    if (wl_surface_get_version(window.wl) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        wl_surface_set_buffer_scale(window.wl, whole ? m_scale120 / 120 : 1);
    if (!window.viewport)
        return;
    if (whole || buffer.cx <= 0)
        wp_viewport_set_destination(window.viewport, -1, -1);
    else {
        Size const logical = logical_size(window);
        wp_viewport_set_destination(window.viewport, logical.cx, logical.cy);
    }
}

}
