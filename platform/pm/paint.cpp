// Invalid regions, WM_PAINT and the presentation spaces that windows paint with. A space
// draws into its top-level's surface, clipped to the window's visible part: what its
// ancestors, its visible children and the visible siblings above it leave; a control that
// says what it shows (pm/content.h) is clipped to that, and hides only that. What spaces drew
// is collected per top-level window and flushed to the backend once, when the loop finds
// nothing more to do, so a dialog of forty controls reaches the screen whole.
#include "base/trace.h"
#include "base/window_thread.h"
#include "gpi/space.h"
#include "pm/content.h"
#include "pm/ctls.h"
#include "pm/internal.h"
#include "pm/pm.h"
#include "pm/region.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace pm {

namespace {

    struct Space {
        HPS hps;
        HWND window;
        HWND top_level;
        POINTL origin; // the window's in the top-level
    };

    // Few at a time (a paint, a WinGetPS inside it): a list keeps its room between paints.
    std::vector<Space>& spaces()
    {
        static std::vector<Space> s_spaces;
        return s_spaces;
    }

    std::vector<Space>::iterator find_space(HPS hps)
    {
        return std::find_if(spaces().begin(), spaces().end(), [hps](Space const& s) { return s.hps == hps; });
    }

    // Damage waiting for the next flush, per top-level window, in its coordinates.
    std::map<HWND, region::Rects>& pending_damage()
    {
        static std::map<HWND, region::Rects> s_damage;
        return s_damage;
    }

    // Past this many pieces a flush sends their bounds.
    constexpr std::size_t max_damage_pieces = 32;

    // The part of a window that hides what lies below it, in its own coordinates.
    std::optional<RECTL> hiding_part(Window const& w)
    {
        if (!w.visible() || w.destroying || is_see_through(w))
            return std::nullopt;
        return w.content ? region::intersect(*w.content, w.rect()) : w.rect();
    }

    // Removes part from rects, all of which lie within bounds: a part outside them (a child
    // beside the invalid part of its parent) costs no new list.
    void cut(region::Rects& rects, RECTL const& bounds, RECTL const& part)
    {
        if (!region::is_empty(region::intersect(bounds, part)))
            region::subtract(rects, part);
    }

    // Removes from rects (window coordinates of window, within bounds) the visible siblings
    // above the window and above each of its ancestors below the top-level.
    void subtract_siblings_above(Window& window, RECTL const& bounds, region::Rects& rects)
    {
        POINTL origin = origin_in_top_level(window);
        for (Window* level = &window; level->parent && !is_top_level(*level); level = level->parent) {
            POINTL base = origin_in_top_level(*level->parent);
            for (Window* s : level->parent->children) {
                if (s == level)
                    break;
                auto part = hiding_part(*s);
                if (!part)
                    continue;
                LONG x = base.x + s->x - origin.x, y = base.y + s->y - origin.y;
                cut(rects, bounds, region::offset(*part, x, y));
            }
        }
    }

    // Some window may have an invalid region that the search for a paint finds: set where a
    // region grows or a style may show a window, cleared by a search that finds none. The idle
    // bar's looks for a paint cost 12,220 instructions a minute with it, 16,880 without.
    bool g_paint_may_be_due = true;

    Window* first_invalid(Window& w)
    {
        if (!w.visible() || w.destroying)
            return nullptr;
        if (!w.invalid.empty()) {
            region::clip(w.invalid, w.rect());
            if (!w.invalid.empty())
                return &w;
        }
        for (Window* c : w.children)
            if (Window* found = first_invalid(*c))
                return found;
        return nullptr;
    }

    // What each window's last paint drew, so that a paint drawing the same again draws nothing.
    std::map<HWND, std::shared_ptr<gpi::PaintMemo>>& paint_memos()
    {
        static std::map<HWND, std::shared_ptr<gpi::PaintMemo>> s_memos;
        return s_memos;
    }

    // Past this many, the memos of windows that have gone are forgotten.
    constexpr std::size_t memo_limit = 64;

    gpi::PaintMemo* memo_for(HWND hwnd)
    {
        auto& memos = paint_memos();
        if (memos.size() >= memo_limit && !memos.count(hwnd))
            std::erase_if(memos, [](auto const& entry) { return !window_from_handle(entry.first); });
        auto& memo = memos[hwnd];
        if (!memo)
            memo = gpi::new_paint_memo();
        return memo.get();
    }

    HPS make_space(Window& w, region::Rects clip, gpi::PaintMemo* memo = nullptr)
    {
        gpi::Target target;
        Window* top = top_level_window(w);
        if (top && driver()) {
            target.surface = driver()->surface(ensure_top_level(*top));
            target.surface_cy = top->cy;
        }
        target.origin = origin_in_top_level(w);
        target.size = { w.cx, w.cy };
        target.clip = std::move(clip);
        target.font = font_of(w);
        POINTL const origin = target.origin;
        HPS hps = gpi::create_space(std::move(target), memo);
        if (!hps)
            return NULLHANDLE;
        spaces().push_back(Space { hps, w.handle, top ? top->handle : NULLHANDLE, origin });
        return hps;
    }

    // Pieces stacked one on another with the same sides become one: the clip of a window
    // beside a child is cut into bands, and each band would go to the screen on its own.
    void join_stacked(region::Rects& rects)
    {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                RECTL& a = rects[i];
                RECTL const& b = rects[j];
                if (a.xLeft != b.xLeft || a.xRight != b.xRight || (a.yTop != b.yBottom && b.yTop != a.yBottom))
                    continue;
                a.yBottom = std::min(a.yBottom, b.yBottom);
                a.yTop = std::max(a.yTop, b.yTop);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                j = i; // a grew: look at the others again
            }
        }
    }

    BOOL give_back(HPS hps)
    {
        auto it = find_space(hps);
        if (it == spaces().end()) {
            TRACE(Warn, "unknown presentation space %#x given back", hps);
            return FALSE;
        }
        Space const space = *it;
        spaces().erase(it);
        gpi::Changes const changed = gpi::space_changes(hps);
        std::vector<RECTL> const& clip = gpi::space_clip(hps);
        if (!space.top_level || clip.empty() || changed.empty()) {
            gpi::destroy_space(hps);
            return TRUE;
        }
        // The clip's pieces do not overlap, and neither do the changes: nor do these.
        region::Rects pieces;
        for (RECTL const& part : clip) {
            for (RECTL const& c : changed) {
                RECTL const r = region::intersect(part, c);
                if (!region::is_empty(r))
                    pieces.push_back(region::offset(r, space.origin.x, space.origin.y));
            }
        }
        gpi::destroy_space(hps);
        join_stacked(pieces);
        auto& damage = pending_damage()[space.top_level];
        if (damage.empty()) {
            damage = std::move(pieces);
            return TRUE;
        }
        for (RECTL const& r : pieces)
            region::add(damage, r);
        return TRUE;
    }

}

bool is_see_through(Window const& w)
{
    return w.window_class && w.window_class->name == WC_STATIC && (w.style & 0xFF) == SS_GROUPBOX;
}

bool passes_clicks_at(Window const& w, POINTL p)
{
    if (is_see_through(w))
        return true;
    bool is_static = w.window_class && w.window_class->name == WC_STATIC;
    return is_static && w.content
        && !(p.x >= w.content->xLeft && p.x < w.content->xRight && p.y >= w.content->yBottom && p.y < w.content->yTop);
}

void set_content(Window& w, std::optional<RECTL> content, LONG leading)
{
    w.content_leading = leading;
    auto before = w.content;
    if (before && content && std::memcmp(&*before, &*content, sizeof(RECTL)) == 0)
        return;
    w.content = content;
    // What the window showed before and shows now is painted again, by it and by what lies below.
    RECTL area = w.rect();
    if (before && content)
        area = region::intersect(region::bounds({ *before, *content }), w.rect());
    if (!w.parent || region::is_empty(area))
        return;
    RECTL in_parent = region::offset(area, w.x, w.y);
    invalidate(*w.parent, &in_parent, true);
}

void invalidate(Window& window, RECTL const* r, bool include_children)
{
    RECTL area = region::intersect(r ? *r : window.rect(), window.rect());
    if (region::is_empty(area))
        return;
    region::add(window.invalid, area);
    g_paint_may_be_due = true;
    if (!include_children)
        return;
    for (Window* c : window.children) {
        RECTL child_area = region::offset(area, -c->x, -c->y);
        invalidate(*c, &child_area, true);
    }
}

std::vector<RECTL> visible_region(Window& window) { return visible_region(window, window.rect()); }

std::vector<RECTL> visible_region(Window& window, RECTL const& within)
{
    if (!is_showing(window) || !top_level_window(window))
        return {};
    POINTL origin = origin_in_top_level(window);
    RECTL r = window.content ? region::intersect(*window.content, window.rect()) : window.rect();
    r = region::intersect(r, within);
    for (Window* a = window.parent; a && !is_top_level(window); a = a->parent) {
        POINTL ao = origin_in_top_level(*a);
        r = region::intersect(
            r, { ao.x - origin.x, ao.y - origin.y, ao.x - origin.x + a->cx, ao.y - origin.y + a->cy });
        if (is_top_level(*a))
            break;
    }
    if (region::is_empty(r))
        return {};
    region::Rects rects { r };
    for (Window* c : window.children)
        if (auto part = hiding_part(*c))
            cut(rects, r, region::offset(*part, c->x, c->y));
    subtract_siblings_above(window, r, rects);
    return rects;
}

void flush_damage()
{
    if (pending_damage().empty())
        return;
    auto pending = std::move(pending_damage());
    pending_damage().clear();
    for (auto& [handle, rects] : pending) {
        Window* top = window_from_handle(handle);
        if (!top || !top->top_level || rects.empty() || !driver())
            continue;
        if (rects.size() > max_damage_pieces)
            rects = { region::bounds(rects) };
        std::vector<display::Rect> damage;
        for (auto const& r : rects)
            damage.push_back({ r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom });
        driver()->flush(top->top_level, damage);
    }
}

// Parents are painted before their children.
bool take_paint(QMSG& out, Filter const& filter)
{
    if (!g_paint_may_be_due)
        return false;
    bool found = false;
    for (Window* top : desktop().children) {
        Window* w = first_invalid(*top);
        found = found || w;
        if (!w || !filter.accepts(w->handle, WM_PAINT))
            continue;
        out = {};
        out.hwnd = w->handle;
        out.msg = WM_PAINT;
        return true;
    }
    g_paint_may_be_due = found;
    return false;
}

void paint_may_be_due() { g_paint_may_be_due = true; }

void reset_paint()
{
    g_paint_may_be_due = true;
    pending_damage().clear();
    paint_memos().clear();
    for (Space const& space : spaces())
        gpi::destroy_space(space.hps);
    spaces().clear();
}

}

using namespace pm;

BOOL WinInvalidateRect(HWND hwnd, RECTL const* prcl, BOOL fIncludeChildren)
{
    if (!base::window_thread_only("WinInvalidateRect"))
        return FALSE;
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
        for (Window* top : desktop().children)
            invalidate(*top, nullptr, true);
        return TRUE;
    }
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent)
        return FALSE;
    invalidate(*w, prcl, fIncludeChildren);
    return TRUE;
}

static void validate(Window& w, RECTL const& r, bool include_children)
{
    region::subtract(w.invalid, r);
    if (include_children)
        for (Window* c : w.children)
            validate(*c, region::offset(r, -c->x, -c->y), true);
}

BOOL WinValidateRect(HWND hwnd, RECTL const* prcl, BOOL fIncludeChildren)
{
    if (!base::window_thread_only("WinValidateRect"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent)
        return FALSE;
    validate(*w, prcl ? *prcl : w->rect(), fIncludeChildren);
    return TRUE;
}

// Paints now: the space covers what is invalid and visible, and all of it becomes valid.
// A space given in hps is not reused; a new one is always made.
HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint)
{
    if (!base::window_thread_only("WinBeginPaint"))
        return NULLHANDLE;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent) {
        TRACE(Warn, "WinBeginPaint: bad window %#x", hwnd);
        return NULLHANDLE;
    }
    // Only the invalid part is worked out: children and siblings that lie outside it (the
    // bar's mail button) leave it whole. The bar invalidates one rectangle at a time, which is
    // then the clip's bounds.
    auto clip = visible_region(*w, region::bounds(w->invalid));
    if (w->invalid.size() > 1)
        clip = region::intersect(clip, w->invalid);
    w->invalid.clear();
    if (prclPaint)
        *prclPaint = region::bounds(clip);
    return make_space(*w, std::move(clip), memo_for(hwnd));
}

// The caret, where it shows in the window, is drawn over what the window painted.
BOOL WinEndPaint(HPS hps)
{
    if (!base::window_thread_only("WinEndPaint"))
        return FALSE;
    if (auto it = find_space(hps); it != spaces().end())
        draw_caret(it->window, hps);
    return give_back(hps);
}

HPS WinGetPS(HWND hwnd)
{
    if (!base::window_thread_only("WinGetPS"))
        return NULLHANDLE;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent) {
        TRACE(Warn, "WinGetPS: bad window %#x", hwnd);
        return NULLHANDLE;
    }
    return make_space(*w, visible_region(*w));
}

BOOL WinReleasePS(HPS hps)
{
    if (!base::window_thread_only("WinReleasePS"))
        return FALSE;
    return give_back(hps);
}

bool pm::set_content(HWND hwnd, RECTL const* content, LONG leading)
{
    Window* w = window_from_handle(hwnd);
    if (!w)
        return false;
    set_content(*w, content ? std::optional<RECTL>(*content) : std::nullopt, leading);
    return true;
}
