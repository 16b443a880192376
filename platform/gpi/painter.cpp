// The painter: writes pixels directly where the result is known exactly, through cairo
// elsewhere, and notes every write.
#include "gpi/painter.h"

#include "gpi/colours.h"
#include "gpi/contexts.h"
#include "gpi/fonts.h"
#include "gpi/glyph_images.h"

#include <algorithm>

namespace gpi {

namespace {

    // cairo tells user data apart by this key's address; its contents are not used.
    cairo_user_data_key_t s_mark_key;
    std::uint64_t s_next_serial = 0;

    // Made at the first request and then found again on the surface, so painters that follow one
    // another on a surface go on with the same count. cairo deletes it along with the surface.
    SurfaceMark* mark_of(cairo_surface_t* surface)
    {
        if (!surface)
            return nullptr;
        auto* mark = static_cast<SurfaceMark*>(cairo_surface_get_user_data(surface, &s_mark_key));
        if (!mark) {
            mark = new SurfaceMark { ++s_next_serial, 0 };
            if (cairo_surface_set_user_data(
                    surface, &s_mark_key, mark, [](void* p) { delete static_cast<SurfaceMark*>(p); })
                != CAIRO_STATUS_SUCCESS) {
                // After a failed call cairo has not taken the mark over, so it is still ours to
                // delete.
                delete mark;
                return nullptr;
            }
        }
        return mark;
    }

    // Rectangles that do not meet give left >= right or bottom >= top, not a zero rectangle.
    RECTL intersect(RECTL const& a, RECTL const& b)
    {
        return { std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop) };
    }

    // Coverage larger than this many pixels is composited by cairo, whose compositor does
    // several pixels at once; below it, setting cairo up costs more than the pixels.
    constexpr long blend_limit = 1024;

    // One list for all painters, so its contents last only until the next fill or glyph drawing.
    std::vector<PixelRect>& scratch_pieces()
    {
        static std::vector<PixelRect> s_pieces;
        return s_pieces;
    }

}

// The target is held by reference and must outlive the painter. m_pixels is declared before
// m_direct, so its defaults are set before pixel_surface() fills it in.
Painter::Painter(Target const& target)
    : m_target(target)
    , m_mark(mark_of(target.surface))
    , m_direct(pixel_surface(target.surface, m_pixels))
{
}

Painter::~Painter()
{
    if (m_cr)
        give_back_context(m_cr);
}

void Painter::note(RECTL const* bounds)
{
    // First, because the watcher may draw held calls that belong underneath this write.
    if (before_write)
        before_write();
    if (m_mark)
        ++m_mark->writes;
    RECTL const window { 0, 0, m_target.size.cx, m_target.size.cy };
    m_changed.add(bounds ? intersect(*bounds, window) : window);
}

cairo_t* Painter::context()
{
    if (!m_cr)
        m_cr = borrow_context(m_target);
    return m_cr;
}

void Painter::fill(RECTL const& rect, std::uint32_t rgb)
{
    // The scope does the noting here; a note before it would count the write twice.
    if (!m_direct) {
        DrawScope scope(*this, &rect);
        scope.set_colour(rgb);
        scope.fill(rect);
        return;
    }
    note(&rect);
    // Fetched only after note(): what the watcher draws may refill the same list.
    auto& pieces = scratch_pieces();
    visible_pieces(m_target, rect, pieces);
    if (pieces.empty())
        return;
    // Drawing that cairo still holds back must land before the pixels are written behind its back.
    cairo_surface_flush(m_pixels.surface);
    std::uint32_t const pixel = opaque_pixel(m_pixels.format, rgb);
    for (PixelRect const& p : pieces) {
        fill_pixels(m_pixels, p, pixel);
        mark_written(m_pixels, p);
    }
}

std::vector<cairo_glyph_t>& Painter::glyph_buffer()
{
    static std::vector<cairo_glyph_t> s_glyphs;
    return s_glyphs;
}

void Painter::show_glyphs(
    Font const& font, std::vector<cairo_glyph_t> const& glyphs, std::uint32_t rgb, RECTL const& clip)
{
    if (glyphs.empty())
        return;
    if (m_direct) {
        auto& pieces = scratch_pieces();
        visible_pieces(m_target, clip, pieces);
        if (pieces.empty())
            return;
        // The box around all pieces: columns 0-9 and 20-29 give x 0, cx 30. The right and bottom
        // edges are taken before x and y move, as cx and cy count from the old corner.
        PixelRect area = pieces.front();
        for (PixelRect const& p : pieces) {
            int const right = std::max(area.x + area.cx, p.x + p.cx);
            int const bottom = std::max(area.y + area.cy, p.y + p.cy);
            area.x = std::min(area.x, p.x);
            area.y = std::min(area.y, p.y);
            area.cx = right - area.x;
            area.cy = bottom - area.y;
        }
        static Coverage s_coverage;
        if (glyph_coverage(font, glyphs.data(), glyphs.size(), area, s_coverage)) {
            // 64 x 16 is 1024 pixels and is blended here; 65 x 16 goes to cairo.
            if (s_coverage.rect.area() <= blend_limit) {
                blend(pieces, s_coverage, rgb);
            } else {
                DrawScope scope(*this, &clip);
                mask(scope, s_coverage, rgb);
            }
            return;
        }
    }
    // The scope notes the write again, which the watcher has seen already.
    DrawScope scope(*this, &clip);
    cairo_t* cr = scope.cr();
    // The glyphs are in device coordinates, not the scope's y-up window units. The clip set by the
    // scope stays where it was.
    cairo_identity_matrix(cr);
    scope.set_colour(rgb);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

void Painter::blend(std::vector<PixelRect> const& pieces, Coverage const& coverage, std::uint32_t rgb)
{
    cairo_surface_flush(m_pixels.surface);
    for (PixelRect const& p : pieces) {
        // The coverage may span gaps between pieces, which must stay untouched.
        PixelRect const written = intersect(p, coverage.rect);
        if (written.empty())
            continue;
        blend_coverage(m_pixels, coverage, written, rgb);
        mark_written(m_pixels, written);
    }
}

void Painter::mask(DrawScope& scope, Coverage const& coverage, std::uint32_t rgb)
{
    cairo_t* cr = scope.cr();
    cairo_identity_matrix(cr);
    scope.set_colour(rgb);
    // Wraps the coverage bytes without copying them, so they must stay in place until the mask is
    // drawn; cairo only reads them, hence the cast.
    cairo_surface_t* mask = cairo_image_surface_create_for_data(const_cast<unsigned char*>(coverage.values.data()),
        CAIRO_FORMAT_A8, coverage.rect.cx, coverage.rect.cy, coverage.stride);
    cairo_mask_surface(cr, mask, coverage.rect.x, coverage.rect.y);
    cairo_surface_destroy(mask);
}

DrawScope::DrawScope(Painter& painter, RECTL const* bounds)
{
    // Noted before the context is touched, so that the watcher's own drawing is over before this
    // state is saved.
    painter.note(bounds);
    m_cr = painter.context();
    cairo_save(m_cr);
    // What the call draws outside its bounds would go unnoted: it is clipped away.
    if (bounds) {
        // An inverted rectangle becomes an empty one, which clips everything away.
        cairo_rectangle(m_cr, bounds->xLeft, bounds->yBottom, std::max(0, bounds->xRight - bounds->xLeft),
            std::max(0, bounds->yTop - bounds->yBottom));
        cairo_clip(m_cr);
    }
}

DrawScope::~DrawScope()
{
    // The path is not part of what cairo_restore() brings back, so a leftover would leak into the
    // next drawing call.
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
}

void DrawScope::set_colour(std::uint32_t rgb)
{
    Rgb c = to_cairo(rgb);
    cairo_set_source_rgb(m_cr, c.r, c.g, c.b);
}

void DrawScope::fill(RECTL const& rect)
{
    cairo_new_path(m_cr);
    // cairo would accept a negative width and fill the mirrored area; an empty path fills nothing.
    if (rect.xRight > rect.xLeft && rect.yTop > rect.yBottom)
        cairo_rectangle(m_cr, rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
    cairo_fill(m_cr);
}

}
