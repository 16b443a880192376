// Drawing contexts kept per surface. Under a borrower's saved state the kept context carries
// the matrix and clip of the last space it served, so a space over the same part of the
// surface sets nothing up; whatever a space changes is undone by the restore.
#include "gpi/contexts.h"

#include <algorithm>
#include <cairo.h>
#include <vector>

namespace gpi {

namespace {

    // What of a target a context's matrix and clip depend on.
    struct Setup {
        int surface_cy { 0 };
        POINTL origin {};
        SIZEL size {};
        std::vector<RECTL> clip;
    };

    struct Kept {
        cairo_surface_t* surface { nullptr };
        cairo_t* cr { nullptr };
        unsigned held { 0 }; // references to the surface that the context itself holds
        bool lent { false };
        bool ready { false }; // setup is in force
        Setup setup;
    };

    // One for each surface drawn on while it lives: a handful.
    struct Table {
        std::vector<Kept> kept;
        ~Table()
        {
            for (Kept& k : kept)
                cairo_destroy(k.cr);
        }
    };
    Table s_table;

    bool same_rect(RECTL const& a, RECTL const& b)
    {
        return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
    }

    bool same_setup(Setup const& s, Target const& t)
    {
        return s.surface_cy == t.surface_cy && s.origin.x == t.origin.x && s.origin.y == t.origin.y
            && s.size.cx == t.size.cx && s.size.cy == t.size.cy
            && std::equal(s.clip.begin(), s.clip.end(), t.clip.begin(), t.clip.end(), same_rect);
    }

    // One clip of the visible parts, each cut to the window.
    void set_up(cairo_t* cr, Target const& target)
    {
        cairo_reset_clip(cr);
        // Window point (x, y) is device (origin.x + x, surface_cy - origin.y - y), so pixel row y
        // of the window lands on surface row surface_cy - 1 - (origin.y + y).
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 1, 0, 0, -1, target.origin.x, target.surface_cy - target.origin.y);
        cairo_set_matrix(cr, &matrix);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_new_path(cr);
        for (RECTL const& r : target.clip) {
            LONG const left = std::max<LONG>(r.xLeft, 0);
            LONG const bottom = std::max<LONG>(r.yBottom, 0);
            LONG const right = std::min(r.xRight, target.size.cx);
            LONG const top = std::min(r.yTop, target.size.cy);
            if (right > left && top > bottom)
                cairo_rectangle(cr, left, bottom, right - left, top - bottom);
        }
        cairo_clip(cr);
    }

    // A kept context that alone holds its surface: the surface's owner has let it go.
    void drop_unowned()
    {
        std::erase_if(s_table.kept, [](Kept const& k) {
            if (k.lent || cairo_surface_get_reference_count(k.surface) > k.held)
                return false;
            cairo_destroy(k.cr);
            return true;
        });
    }

    Kept* keep(cairo_surface_t* surface)
    {
        unsigned const before = cairo_surface_get_reference_count(surface);
        cairo_t* cr = cairo_create(surface);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr);
            return nullptr;
        }
        s_table.kept.push_back({ surface, cr, cairo_surface_get_reference_count(surface) - before });
        return &s_table.kept.back();
    }

}

cairo_t* borrow_context(Target const& target)
{
    drop_unowned();
    auto it = std::find_if(
        s_table.kept.begin(), s_table.kept.end(), [&](Kept const& k) { return k.surface == target.surface; });
    Kept* kept = it == s_table.kept.end() ? keep(target.surface) : &*it;
    if (!kept || kept->lent) {
        // Another space over the surface is open (a window and its child): one of its own.
        cairo_t* cr = cairo_create(target.surface);
        set_up(cr, target);
        return cr;
    }
    if (!kept->ready || !same_setup(kept->setup, target)) {
        set_up(kept->cr, target);
        kept->setup = { target.surface_cy, target.origin, target.size, target.clip };
        kept->ready = true;
    }
    cairo_save(kept->cr);
    kept->lent = true;
    return kept->cr;
}

void give_back_context(cairo_t* cr)
{
    auto it = std::find_if(s_table.kept.begin(), s_table.kept.end(), [&](Kept const& k) { return k.cr == cr; });
    if (it == s_table.kept.end()) {
        cairo_surface_flush(cairo_get_target(cr));
        cairo_destroy(cr);
        return;
    }
    cairo_new_path(cr);
    cairo_restore(cr);
    cairo_surface_flush(it->surface);
    it->lent = false;
    // An error sticks to a context: the next space gets a new one.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        s_table.kept.erase(it);
    }
    drop_unowned();
}

}
