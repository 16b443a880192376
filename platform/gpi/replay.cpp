// Replaying a window's last paint: calls matched against the memo, held back, drawn whole or
// cut to the columns one changed line reaches.
#include "gpi/replay.h"

#include "gpi/space_state.h"

#include <algorithm>

namespace gpi {

namespace {

    bool same_rects(std::vector<RECTL> const& a, std::vector<RECTL> const& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](RECTL const& x, RECTL const& y) {
            return x.xLeft == y.xLeft && x.yBottom == y.yBottom && x.xRight == y.xRight && x.yTop == y.yTop;
        });
    }

    bool contains(RECTL const& outer, RECTL const& inner)
    {
        return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom && outer.xRight >= inner.xRight
            && outer.yTop >= inner.yTop;
    }

    void run_call(Space& space, PaintCall const& call, RECTL const* columns)
    {
        ReplayState& r = space.replay;
        bool const was = r.in_call;
        r.in_call = true;
        if (call.kind == PaintCall::Kind::Fill) {
            if (!columns) {
                draw_fill(space, call.rect, call.back);
            } else {
                RECTL part { std::max(call.rect.xLeft, columns->xLeft), std::max(call.rect.yBottom, columns->yBottom),
                    std::min(call.rect.xRight, columns->xRight), std::min(call.rect.yTop, columns->yTop) };
                if (part.xRight > part.xLeft && part.yTop > part.yBottom)
                    draw_fill(space, part, call.back);
            }
        } else {
            draw_text(space, call, columns);
        }
        r.in_call = was;
    }

    // The call cut to each span. The spans do not overlap, so each pixel sees the calls in
    // their order, as a whole paint would.
    void run_in_columns(Space& space, PaintCall const& call)
    {
        ReplayState& r = space.replay;
        if (call.kind == PaintCall::Kind::Text) {
            bool const was = r.in_call;
            r.in_call = true;
            draw_text_spans(space, call, r.columns);
            r.in_call = was;
            return;
        }
        for (RECTL const& span : r.columns)
            run_call(space, call, &span);
    }

    // Leaving Matching or Columns: this paint's calls so far, kept in last, start its own list.
    void take_matched(ReplayState& r)
    {
        r.mode = ReplayState::Mode::Drawing;
        auto const end = r.last.begin() + static_cast<std::ptrdiff_t>(r.matched);
        r.calls.assign(std::make_move_iterator(r.last.begin()), std::make_move_iterator(end));
    }

    // Draws the calls held back so far, as the paint would have drawn them.
    void catch_up(Space& space)
    {
        ReplayState& r = space.replay;
        for (std::size_t i = 0; i < r.matched; ++i)
            run_call(space, r.last[i], nullptr);
        take_matched(r);
    }

    // Draws every call of the paint so far, whole, call last (if any) too. Exact after Columns:
    // the fill that covers the columns makes them what they would have been before anything
    // else draws there.
    void redraw_all(Space& space, PaintCall const* call)
    {
        ReplayState& r = space.replay;
        take_matched(r);
        if (call)
            r.calls.push_back(*call);
        for (PaintCall const& c : r.calls)
            run_call(space, c, nullptr);
    }

    // A text call that differs from the last paint's only in glyphs that stay in place: the
    // columns they reach are drawn again, when a fill before it covers them.
    bool enter_columns(Space& space, PaintCall const& call)
    {
        ReplayState& r = space.replay;
        PaintCall const& was = r.last[r.matched];
        if (call.kind != PaintCall::Kind::Text || !was.same_but_text(call))
            return false;
        Changes columns;
        if (!changed_text_columns(was, call, columns))
            return false;
        if (columns.empty()) {
            r.last[r.matched++] = call; // the same glyphs: nothing to draw
            return true;
        }
        for (RECTL const& span : columns) {
            bool covered = false;
            for (std::size_t i = 0; i < r.matched && !covered; ++i)
                covered = r.last[i].kind == PaintCall::Kind::Fill && contains(r.last[i].rect, span);
            if (!covered)
                return false;
        }
        r.mode = ReplayState::Mode::Columns;
        r.columns = columns;
        for (std::size_t i = 0; i < r.matched; ++i)
            run_in_columns(space, r.last[i]);
        run_in_columns(space, call);
        r.last[r.matched++] = call;
        return true;
    }

}

bool PaintCall::same_but_text(PaintCall const& o) const
{
    return kind == o.kind && rect.xLeft == o.rect.xLeft && rect.yBottom == o.rect.yBottom
        && rect.xRight == o.rect.xRight && rect.yTop == o.rect.yTop && fore == o.fore && back == o.back
        && flags == o.flags && font == o.font;
}

void begin_replay(Space& space, PaintMemo* memo)
{
    ReplayState& r = space.replay;
    r = {};
    if (!memo)
        return;
    if (!space.visible) {
        memo->valid = false;
        return;
    }
    r.memo = memo;
    Target const& t = space.target;
    SurfaceMark const* mark = space.painter.mark();
    bool const same = memo->valid && mark && memo->surface == mark->serial && memo->writes == mark->writes
        && memo->origin.x == t.origin.x && memo->origin.y == t.origin.y && memo->size.cx == t.size.cx
        && memo->size.cy == t.size.cy && memo->font == t.font && same_rects(memo->clip, t.clip);
    if (same) {
        r.last = std::move(memo->calls);
        r.mode = ReplayState::Mode::Matching;
        r.same_target = true;
    } else {
        r.mode = ReplayState::Mode::Drawing;
    }
    memo->valid = false;
    memo->calls.clear();
}

void make_call(Space& space, PaintCall const& call)
{
    ReplayState& r = space.replay;
    bool const next_matches = r.matched < r.last.size() && call == r.last[r.matched];
    switch (r.mode) {
    case ReplayState::Mode::Off:
        run_call(space, call, nullptr);
        return;
    case ReplayState::Mode::Matching:
        if (next_matches) {
            ++r.matched; // the memo's call stands for it: nothing is copied
            return;
        }
        if (r.matched < r.last.size() && enter_columns(space, call))
            return;
        catch_up(space);
        break;
    case ReplayState::Mode::Columns:
        if (next_matches) {
            run_in_columns(space, call);
            ++r.matched;
            return;
        }
        redraw_all(space, &call);
        return;
    case ReplayState::Mode::Drawing:
        break;
    }
    run_call(space, call, nullptr);
    r.calls.push_back(call);
}

void before_write(Space& space)
{
    ReplayState& r = space.replay;
    if (r.in_call)
        return;
    r.complete = false;
    if (r.mode == ReplayState::Mode::Matching)
        catch_up(space);
    else if (r.mode == ReplayState::Mode::Columns)
        redraw_all(space, nullptr);
}

void end_replay(Space& space)
{
    ReplayState& r = space.replay;
    if (r.mode == ReplayState::Mode::Off)
        return; // never begun, or ended already
    bool const all_matched = r.matched == r.last.size();
    if (r.mode == ReplayState::Mode::Matching) {
        if (!all_matched || r.last.empty())
            catch_up(space);
        else
            r.calls = std::move(r.last);
    } else if (r.mode == ReplayState::Mode::Columns) {
        if (!all_matched)
            redraw_all(space, nullptr);
        else
            r.calls = std::move(r.last);
    }
    if (PaintMemo* memo = r.memo) {
        Target const& t = space.target;
        SurfaceMark const* mark = space.painter.mark();
        memo->valid = r.complete && mark;
        memo->surface = mark ? mark->serial : 0;
        memo->writes = mark ? mark->writes : 0;
        memo->origin = t.origin;
        memo->size = t.size;
        if (!r.same_target) {
            memo->clip = t.clip;
            memo->font = t.font;
        }
        memo->calls = std::move(r.calls);
    }
    r = {}; // the space may still draw until it is destroyed, at once
}

}
