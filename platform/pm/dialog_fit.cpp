// Fitting a new dialog's controls to what they show. Templates are laid out in dialog units
// for the font they were written with; a wider font makes texts longer than their controls.
// Each rule keeps every control clear of what the others show, and inside the dialog:
//   1. A check box, radio button or text that its control cuts is widened to its text, as
//      far as the room beside it is free.
//   2. A text that runs into another control moves up or down, by less than half a line, to
//      the nearest place where it is clear.
//   3. Failing that, the controls it runs into on its right give way: they move right, with
//      the controls of their class that stand in one column with them, and narrow where
//      their old right edge is no longer free (controls narrowed to less than half stay);
//      then the text is widened into the room they left.
//   4. A picture whose control runs under other controls shrinks to the largest part of it
//      left free (the picture is then fitted into it).
// Contents may overlap by the room for accents at their top, as lines of text do. Nothing
// changes the order of the controls, so tab order, groups and mnemonics stay as they were.
#include "pm/ctls.h"
#include "pm/internal.h"
#include "pm/region.h"

#include <algorithm>
#include <map>
#include <vector>

namespace pm {

namespace {

    constexpr LONG clearance = 3; // pixels kept between a moved or widened control and the next

    bool is_class(Window const& w, PCSZ name) { return w.window_class && w.window_class->name == name; }
    ULONG static_kind(Window const& w) { return w.style & 0xFF; }
    bool is_group_box(Window const& w) { return is_class(w, WC_STATIC) && static_kind(w) == SS_GROUPBOX; }
    bool is_text(Window const& w) { return is_class(w, WC_STATIC) && static_kind(w) <= SS_TEXT && w.content; }
    bool is_picture(Window const& w)
    {
        return is_class(w, WC_STATIC) && (static_kind(w) == SS_ICON || static_kind(w) == SS_BITMAP);
    }
    bool is_mark_button(Window const& w)
    {
        ULONG primary = w.style & BS_PRIMARYSTYLES;
        return is_class(w, WC_BUTTON) && !(w.style & BS_BITMAP) && primary >= BS_CHECKBOX
            && primary <= BS_AUTORADIOBUTTON && w.content;
    }

    RECTL frame_of(Window const& w) { return { w.x, w.y, w.x + w.cx, w.y + w.cy }; }
    bool overlap(RECTL const& a, RECTL const& b) { return !region::is_empty(region::intersect(a, b)); }
    bool inside(RECTL const& r, RECTL const& room)
    {
        return r.xLeft >= room.xLeft && r.xRight <= room.xRight && r.yBottom >= room.yBottom && r.yTop <= room.yTop;
    }

    // What the control shows in its parent's coordinates, without the room for accents.
    RECTL content_in_parent(Window const& w, bool whole_content = false)
    {
        RECTL c = whole_content ? *w.content : region::intersect(*w.content, w.rect());
        c.yTop = std::max(c.yBottom, c.yTop - w.content_leading);
        return region::offset(c, w.x, w.y);
    }

    // What another control shows, as the rectangles a fitted control must stay clear of: a group
    // box its frame and title, a control that says what it draws that, any other its rectangle.
    std::vector<RECTL> shapes_of(Window const& w, LONG text_height)
    {
        if (!w.visible() || w.destroying)
            return {};
        RECTL f = frame_of(w);
        if (is_group_box(w))
            return { { f.xLeft, f.yBottom, f.xLeft + 2, f.yTop }, { f.xRight - 2, f.yBottom, f.xRight, f.yTop },
                { f.xLeft, f.yBottom, f.xRight, f.yBottom + 2 },
                { f.xLeft, f.yTop - text_height - 1, f.xRight, f.yTop } };
        if (w.content)
            return { content_in_parent(w) };
        return { f };
    }

    struct Fitter {
        Window& dialog;
        LONG text_height;
        RECTL room;

        // The shapes of every visible control but those skipped.
        std::vector<RECTL> obstacles(std::vector<Window const*> const& skip) const
        {
            std::vector<RECTL> all;
            for (Window const* c : dialog.children) {
                if (std::find(skip.begin(), skip.end(), c) != skip.end())
                    continue;
                for (RECTL const& r : shapes_of(*c, text_height))
                    if (!region::is_empty(r))
                        all.push_back(r);
            }
            return all;
        }

        bool clear(RECTL const& r, std::vector<RECTL> const& others) const
        {
            return inside(r, room)
                && std::none_of(others.begin(), others.end(), [&](RECTL const& o) { return overlap(r, o); });
        }

        void place(Window& w, LONG x, LONG y, LONG cx, LONG cy)
        {
            if (x != w.x || y != w.y || cx != w.cx || cy != w.cy)
                set_window_pos(w, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
        }

        // Rule 1. The right edge goes as far as the text wants and the band of its content is free.
        void widen(Window& w)
        {
            RECTL want = content_in_parent(w, true);
            RECTL f = frame_of(w);
            if (want.xRight <= f.xRight && want.xLeft >= f.xLeft)
                return;
            auto others = obstacles({ &w });
            LONG right = std::min(std::max(want.xRight, f.xRight), room.xRight);
            LONG left = std::max(std::min(want.xLeft, f.xLeft), room.xLeft);
            for (RECTL const& o : others) {
                if (o.yBottom >= want.yTop || o.yTop <= want.yBottom)
                    continue;
                if (o.xRight > f.xRight && o.xLeft < right)
                    right = std::max(f.xRight, std::min(right, o.xLeft - clearance));
                if (o.xLeft < f.xLeft && o.xRight > left)
                    left = std::min(f.xLeft, std::max(left, o.xRight + clearance));
            }
            if (is_class(w, WC_STATIC) && (w.style & DT_CENTER)) {
                LONG grow = std::min(f.xLeft - left, right - f.xRight);
                left = f.xLeft - grow;
                right = f.xRight + grow;
            } else if (is_class(w, WC_STATIC) && (w.style & DT_RIGHT)) {
                right = f.xRight;
            } else {
                left = f.xLeft;
            }
            place(w, left, w.y, right - left, w.cy);
        }

        // Rule 2.
        bool move_up_or_down(Window& w, std::vector<RECTL> const& others)
        {
            RECTL shape = content_in_parent(w);
            for (LONG step = 1; step < text_height / 2; ++step)
                for (LONG dy : { step, -step })
                    if (clear(region::offset(shape, 0, dy), others)) {
                        place(w, w.x, w.y + dy, w.cx, w.cy);
                        return true;
                    }
            return false;
        }

        // Rule 3: how far each control the text runs into on its right must move.
        bool push_right(Window& text)
        {
            RECTL shape = content_in_parent(text, true);
            std::map<Window*, LONG> pushes;
            for (Window* c : dialog.children) {
                if (c == &text)
                    continue;
                for (RECTL const& o : shapes_of(*c, text_height)) {
                    if (!overlap(shape, o))
                        continue;
                    if (o.xLeft <= shape.xLeft || is_group_box(*c))
                        return false;
                    pushes[c] = std::max(pushes[c], shape.xRight + clearance - o.xLeft);
                }
            }
            std::vector<Window*> column;
            LONG push = 0;
            for (auto [pushed, by] : pushes) {
                push = std::max(push, by);
                for (Window* c : dialog.children)
                    if (c->visible() && c->x == pushed->x && c->window_class == pushed->window_class
                        && std::find(column.begin(), column.end(), c) == column.end())
                        column.push_back(c);
            }
            return !column.empty() && move_column(column, push);
        }

        bool move_column(std::vector<Window*> const& column, LONG push)
        {
            std::vector<Window const*> skip(column.begin(), column.end());
            auto others = obstacles(skip);
            std::vector<RECTL> placed;
            for (Window* c : column) {
                RECTL f = region::offset(frame_of(*c), push, 0);
                f.xRight = std::min(f.xRight, room.xRight);
                for (RECTL const& o : others)
                    if (overlap(f, o) && o.xLeft >= f.xLeft)
                        f.xRight = std::min(f.xRight, o.xLeft - clearance);
                if ((f.xRight - f.xLeft) * 2 < c->cx || !clear(f, others))
                    return false;
                placed.push_back(f);
            }
            for (std::size_t i = 0; i < column.size(); ++i)
                place(
                    *column[i], placed[i].xLeft, placed[i].yBottom, placed[i].xRight - placed[i].xLeft, column[i]->cy);
            return true;
        }

        void clear_text(Window& w)
        {
            auto others = obstacles({ &w });
            if (clear(content_in_parent(w), others) || move_up_or_down(w, others))
                return;
            if (push_right(w))
                widen(w);
        }

        // Rule 4: the pieces of the control that no other control's shape touches.
        void shrink_picture(Window& w)
        {
            RECTL f = frame_of(w);
            auto others = obstacles({ &w });
            std::vector<RECTL> pieces { f };
            bool cut = false;
            for (RECTL o : others) {
                if (!overlap(f, o))
                    continue;
                cut = true;
                o = { o.xLeft - clearance, o.yBottom - clearance, o.xRight + clearance, o.yTop + clearance };
                std::vector<RECTL> next;
                for (RECTL const& p : pieces) {
                    if (!overlap(p, o)) {
                        next.push_back(p);
                        continue;
                    }
                    for (RECTL const& part : { RECTL { p.xLeft, p.yBottom, p.xRight, std::min(p.yTop, o.yBottom) },
                             RECTL { p.xLeft, std::max(p.yBottom, o.yTop), p.xRight, p.yTop },
                             RECTL { p.xLeft, p.yBottom, std::min(p.xRight, o.xLeft), p.yTop },
                             RECTL { std::max(p.xLeft, o.xRight), p.yBottom, p.xRight, p.yTop } })
                        if (!region::is_empty(part))
                            next.push_back(part);
                }
                pieces = std::move(next);
            }
            if (!cut || pieces.empty())
                return;
            auto score = [](RECTL const& r) {
                LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
                return std::pair { std::min(cx, cy), cx * cy };
            };
            RECTL best = *std::max_element(
                pieces.begin(), pieces.end(), [&](RECTL const& a, RECTL const& b) { return score(a) < score(b); });
            place(w, best.xLeft, best.yBottom, best.xRight - best.xLeft, best.yTop - best.yBottom);
        }
    };

    RECTL room_of(Window& dialog)
    {
        RECTL room = dialog.rect();
        if (dialog.is_frame && dialog.frame_flags)
            WinCalcFrameRect(dialog.handle, &room, TRUE);
        return room;
    }

}

void fit_controls(Window& dialog, LONG text_height)
{
    Fitter fitter { dialog, text_height, room_of(dialog) };
    // By handle: a control's own answer to being placed could destroy windows.
    std::vector<HWND> controls;
    for (Window* c : dialog.children)
        controls.push_back(c->handle);
    auto each = [&](bool (*wanted)(Window const&), void (Fitter::*rule)(Window&)) {
        for (HWND handle : controls)
            if (Window* c = window_from_handle(handle); c && c->parent == &dialog && c->visible() && wanted(*c))
                (fitter.*rule)(*c);
    };
    each([](Window const& c) { return is_mark_button(c) || is_text(c); }, &Fitter::widen);
    each(is_text, &Fitter::clear_text);
    each(is_picture, &Fitter::shrink_picture);
}

}
