// A top-level surface of its own for drawing tests: spaces over it and pixels read back in
// PM coordinates (origin at the lower left).
#pragma once

#include "gpi/space.h"
#include "pm/gpi.h"
#include "pm/win.h"

#include <cairo.h>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

class Canvas {
public:
    // A surface cx x cy filled with an opaque colour that the colour table lacks.
    Canvas(int cx, int cy, std::uint32_t fill = unused_colour, cairo_format_t format = CAIRO_FORMAT_ARGB32)
        : m_cx(cx)
        , m_cy(cy)
        , m_surface(cairo_image_surface_create(format, cx, cy))
    {
        cairo_t* cr = cairo_create(m_surface);
        cairo_set_source_rgb(cr, ((fill >> 16) & 0xFF) / 255.0, ((fill >> 8) & 0xFF) / 255.0, (fill & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    ~Canvas()
    {
        for (HPS hps : m_spaces)
            gpi::destroy_space(hps);
        cairo_surface_destroy(m_surface);
    }
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // A target for a window covering the whole surface, visible everywhere.
    gpi::Target whole(char const* font = "9.WarpSans Bold") const
    {
        gpi::Target target;
        target.surface = m_surface;
        target.surface_cy = m_cy;
        target.size = { m_cx, m_cy };
        target.clip = { RECTL { 0, 0, m_cx, m_cy } };
        target.font = font;
        return target;
    }

    HPS space(gpi::Target const& target)
    {
        HPS hps = gpi::create_space(target);
        m_spaces.push_back(hps);
        return hps;
    }
    HPS space() { return space(whole()); }

    // The surface pixel at PM point (x, y) of the surface, as 0xAARRGGBB.
    std::uint32_t at(int x, int y) const
    {
        cairo_surface_flush(m_surface);
        auto const* row = cairo_image_surface_get_data(m_surface)
            + static_cast<std::ptrdiff_t>(m_cy - 1 - y) * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<std::uint32_t const*>(row)[x];
    }

    // Every pixel, top row first.
    std::vector<std::uint32_t> pixels() const
    {
        std::vector<std::uint32_t> out;
        for (int y = m_cy - 1; y >= 0; --y)
            for (int x = 0; x < m_cx; ++x)
                out.push_back(at(x, y));
        return out;
    }

    int cx() const { return m_cx; }
    int cy() const { return m_cy; }
    cairo_surface_t* surface() const { return m_surface; }

    static constexpr std::uint32_t unused_colour = 0x123456;

private:
    int m_cx;
    int m_cy;
    cairo_surface_t* m_surface;
    std::vector<HPS> m_spaces;
};
