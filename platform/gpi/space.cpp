// Presentation spaces: handles, creation over a target surface, the clip, the resolution.
#include "base/trace.h"
#include "gpi/contexts.h"
#include "gpi/space_state.h"

#include <cairo.h>
#include <unordered_map>

namespace gpi {

// Space handles carry a tag in their top byte so that a window or bitmap handle passed by
// mistake is not taken for a space; numbers are never reused.
static constexpr HPS s_tag = 0x53000000;
static HPS s_next = 1;
static std::unordered_map<HPS, std::unique_ptr<Space>> s_spaces;
static double s_dpi = 96;

Space* space_from_handle(HPS hps)
{
    auto it = s_spaces.find(hps);
    if (it == s_spaces.end()) {
        TRACE(Warn, "bad presentation space %#x", hps);
        return nullptr;
    }
    return it->second.get();
}

static void add_rect(cairo_t* cr, RECTL const& r)
{
    if (r.xRight > r.xLeft && r.yTop > r.yBottom)
        cairo_rectangle(cr, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

static bool can_draw(Target const& target)
{
    return target.surface && !target.clip.empty() && target.size.cx > 0 && target.size.cy > 0;
}

cairo_t* context(Space& space)
{
    touch_pixels(space);
    if (!space.cr)
        space.cr = borrow_context(space.target);
    return space.cr;
}

std::shared_ptr<PaintMemo> new_paint_memo() { return std::make_shared<PaintMemo>(); }

HPS create_space(Target const& target, PaintMemo* memo)
{
    auto space = std::make_unique<Space>();
    space->target = target;
    // Held for the space's life, as a context would hold it: a window resized while it paints
    // gets a new surface, and the space keeps drawing into the old one.
    if (target.surface)
        cairo_surface_reference(target.surface);
    space->visible = can_draw(target);
    begin_replay(*space, memo);
    HPS hps = s_tag | (s_next++ & 0x00FFFFFF);
    s_spaces.emplace(hps, std::move(space));
    return hps;
}

bool destroy_space(HPS hps)
{
    auto it = s_spaces.find(hps);
    if (it == s_spaces.end())
        return false;
    end_replay(*it->second);
    if (it->second->cr)
        give_back_context(it->second->cr);
    if (it->second->target.surface)
        cairo_surface_destroy(it->second->target.surface);
    s_spaces.erase(it);
    return true;
}

SpaceChanges space_changes(HPS hps)
{
    auto it = s_spaces.find(hps);
    return it == s_spaces.end() ? SpaceChanges {} : end_replay(*it->second);
}

bool is_space(HPS hps) { return s_spaces.count(hps) != 0; }

void set_dpi(double value)
{
    if (value <= 0 || value == s_dpi)
        return;
    s_dpi = value;
    clear_font_cache();
}

double dpi() { return s_dpi; }

std::optional<std::uint32_t> foreground_rgb(LONG index)
{
    return index == CLR_DEFAULT ? std::optional<std::uint32_t>(0x000000) : index_rgb(index);
}

std::optional<std::uint32_t> background_rgb(LONG index)
{
    return index == CLR_DEFAULT ? std::optional<std::uint32_t>(table_rgb(CLR_BACKGROUND)) : index_rgb(index);
}

DrawScope::DrawScope(Space& space)
    : m_cr(context(space))
{
    cairo_save(m_cr);
}

DrawScope::~DrawScope()
{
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
    add_rect(m_cr, rect);
    cairo_fill(m_cr);
}

void DrawScope::to_device(double x, double y, double& dx, double& dy) const
{
    dx = x;
    dy = y;
    cairo_user_to_device(m_cr, &dx, &dy);
}

}
