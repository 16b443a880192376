// Presentation spaces: handles, creation over a target surface, the resolution.
#include "base/trace.h"
#include "gpi/space_state.h"

#include <algorithm>
#include <cairo.h>
#include <vector>

namespace gpi {

// Space handles carry a tag in their top byte so that a window or bitmap handle passed by
// mistake is not taken for a space; numbers are never reused.
static constexpr HPS s_tag = 0x53000000;
static HPS s_next = 1;
// Few live at a time (a paint, a space taken inside it): a list keeps its room between paints.
static std::vector<std::pair<HPS, std::unique_ptr<Space>>> s_spaces;
static double s_dpi = 96;

static auto find(HPS hps)
{
    return std::find_if(s_spaces.begin(), s_spaces.end(), [hps](auto const& entry) { return entry.first == hps; });
}

static void* s_spare = nullptr;

void* Space::operator new(std::size_t size)
{
    if (void* p = s_spare) {
        s_spare = nullptr;
        return p;
    }
    return ::operator new(size);
}

void Space::operator delete(void* p, std::size_t)
{
    if (!s_spare)
        s_spare = p;
    else
        ::operator delete(p); // unsized: clang declares the sized form only with -fsized-deallocation
}

Space* space_from_handle(HPS hps)
{
    auto it = find(hps);
    if (it == s_spaces.end()) {
        TRACE(Warn, "bad presentation space %#x", hps);
        return nullptr;
    }
    return it->second.get();
}

std::shared_ptr<PaintMemo> new_paint_memo() { return std::make_shared<PaintMemo>(); }

HPS create_space(Target target, PaintMemo* memo)
{
    // Held for the space's life, as a context would hold it: a window resized while it paints
    // gets a new surface, and the space keeps drawing into the old one.
    if (target.surface)
        cairo_surface_reference(target.surface);
    auto space = std::make_unique<Space>(std::move(target));
    Space* s = space.get();
    s->painter.before_write = [s] { before_write(*s); };
    begin_replay(*s, memo);
    HPS hps = s_tag | (s_next++ & 0x00FFFFFF);
    s_spaces.emplace_back(hps, std::move(space));
    return hps;
}

bool destroy_space(HPS hps)
{
    auto it = find(hps);
    if (it == s_spaces.end())
        return false;
    end_replay(*it->second);
    cairo_surface_t* surface = it->second->target.surface;
    std::unique_ptr<Space> gone = std::move(it->second);
    *it = std::move(s_spaces.back());
    s_spaces.pop_back();
    gone.reset();
    if (surface)
        cairo_surface_destroy(surface);
    return true;
}

Changes space_changes(HPS hps)
{
    auto it = find(hps);
    if (it == s_spaces.end())
        return {};
    end_replay(*it->second);
    return it->second->painter.changed();
}

bool is_space(HPS hps) { return find(hps) != s_spaces.end(); }

std::vector<RECTL> const& space_clip(HPS hps)
{
    static std::vector<RECTL> const s_none;
    auto it = find(hps);
    return it == s_spaces.end() ? s_none : it->second->target.clip;
}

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

}
