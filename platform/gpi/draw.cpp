// Colours, the current position, lines, boxes, pattern fills and rectangle fills.
#include "base/window_thread.h"
#include "gpi/bitmaps.h"
#include "gpi/space_state.h"
#include "pm/gpi.h"
#include "pm/win.h"

#include <algorithm>
#include <cairo.h>

using namespace gpi;

namespace gpi {

// The bitmap of the pattern set in force, or nullptr for solid fills.
static Bitmap const* pattern_bitmap(Space const& space)
{
    if (space.pattern_set == LCID_DEFAULT)
        return nullptr;
    // GpiDeleteBitmap leaves bitmap_ids alone, so an id can outlive its bitmap. The handle is then
    // not found, the result is nullptr and the box is filled in the solid foreground colour.
    auto it = space.bitmap_ids.find(space.pattern_set);
    return it == space.bitmap_ids.end() ? nullptr : bitmap_from_handle(it->second);
}

// Tiles the bitmap with its lower-left corner on the window's origin, so neighbouring
// fills and repaints of parts of the window meet without a seam.
static void set_pattern_source(cairo_t* cr, Bitmap const& bitmap)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap.image);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    // The matrix takes window points to image points and turns y over, since the image has its top
    // row first. With cy 8, the pixel centre y = 0.5 lands at 7.5, the bottom image row, and y =
    // 8.5 lands at -0.5, which the repeat brings back to that row.
    cairo_matrix_init(&matrix, 1, 0, 0, -1, 0, bitmap.cy);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// The pixels from a to b, both included, in either order.
static RECTL inclusive_rect(POINTL a, POINTL b)
{
    // The right and top edges of a RECTL are outside it, hence the + 1: (5, 2) and (3, 2) give {
    // 3, 2, 6, 3 }, three pixels in one row. Equal points give one pixel, never an empty
    // rectangle.
    return { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1 };
}

// Four strips one pixel thick, all inside r, so an outline covers no pixel that a fill of the same
// box would not.
static void outline(DrawScope& scope, RECTL const& r)
{
    scope.fill({ r.xLeft, r.yBottom, r.xRight, r.yBottom + 1 });
    scope.fill({ r.xLeft, r.yTop - 1, r.xRight, r.yTop });
    scope.fill({ r.xLeft, r.yBottom, r.xLeft + 1, r.yTop });
    scope.fill({ r.xRight - 1, r.yBottom, r.xRight, r.yTop });
}

static void draw_line(DrawScope& scope, POINTL from, POINTL to)
{
    // Level and upright lines, and single points, are exact pixel rectangles and need no stroke.
    if (from.x == to.x || from.y == to.y) {
        scope.fill(inclusive_rect(from, to));
        return;
    }
    // Through the pixel centres; square caps reach both end pixels.
    cairo_t* cr = scope.cr();
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.5);
    cairo_stroke(cr);
}

}

// Refusing unknown colours here is what lets GpiLine and GpiBox dereference
// foreground_rgb(space->colour) untested. Anything else that sets the colour must keep to that.
BOOL GpiSetColor(HPS hps, LONG lColor)
{
    Space* space = space_from_handle(hps);
    if (!space || !foreground_rgb(lColor))
        return FALSE;
    space->colour = lColor == CLR_DEFAULT ? CLR_NEUTRAL : lColor;
    return TRUE;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor)
{
    Space* space = space_from_handle(hps);
    if (!space || !background_rgb(lColor))
        return FALSE;
    space->back_colour = lColor == CLR_DEFAULT ? CLR_BACKGROUND : lColor;
    return TRUE;
}

LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor)
{
    if (!space_from_handle(hps) || flOptions != 0)
        return GPI_ALTERROR;
    // Blue, 0x0000FF, gives its default entry 1; 0x123456 is not in the table and gives
    // 0x01123456.
    return nearest_index(static_cast<std::uint32_t>(lRgbColor));
}

BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid)
{
    if (!base::window_thread_only("GpiSetBitmapId"))
        return FALSE;
    Space* space = space_from_handle(hps);
    if (!space || !bitmap_from_handle(hbm) || lLcid < 1 || lLcid > 254)
        return FALSE;
    // The handle is stored, not the picture, and looked up at each patterned fill. Giving an id
    // that is already in force another bitmap changes the next box without a new GpiSetPatternSet.
    space->bitmap_ids[lLcid] = hbm;
    return TRUE;
}

BOOL GpiSetPatternSet(HPS hps, LONG lSet)
{
    Space* space = space_from_handle(hps);
    if (!space || (lSet != LCID_DEFAULT && !space->bitmap_ids.count(lSet)))
        return FALSE;
    space->pattern_set = lSet;
    return TRUE;
}

BOOL GpiMove(HPS hps, POINTL const* pptlPoint)
{
    Space* space = space_from_handle(hps);
    if (!space || !pptlPoint)
        return FALSE;
    space->position = *pptlPoint;
    return TRUE;
}

LONG GpiLine(HPS hps, POINTL const* pptlEndPoint)
{
    Space* space = space_from_handle(hps);
    if (!space || !pptlEndPoint)
        return GPI_ERROR;
    if (space->visible) {
        RECTL const bounds = inclusive_rect(space->position, *pptlEndPoint);
        DrawScope scope(space->painter, &bounds);
        scope.set_colour(*foreground_rgb(space->colour));
        draw_line(scope, space->position, *pptlEndPoint);
    }
    // The position moves even when nothing is visible, so that a chain of lines continues from the
    // right point.
    space->position = *pptlEndPoint;
    return GPI_OK;
}

// Rounded corners are not drawn: every box of the program and its controls is square.
LONG GpiBox(HPS hps, LONG lControl, POINTL const* pptlPoint, LONG, LONG)
{
    Space* space = space_from_handle(hps);
    // The three controls are 1, 2 and 3, fill and outline being separate bits, so this range
    // admits just the valid ones.
    if (!space || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL)
        return GPI_ERROR;
    if (space->visible) {
        RECTL box = inclusive_rect(space->position, *pptlPoint);
        DrawScope scope(space->painter, &box);
        if (lControl & DRO_FILL) {
            if (Bitmap const* bitmap = pattern_bitmap(*space))
                set_pattern_source(scope.cr(), *bitmap);
            else
                scope.set_colour(*foreground_rgb(space->colour));
            scope.fill(box);
        }
        // The outline comes after the fill, which would cover it, and sets its colour again
        // because a pattern may be the source by now.
        if (lControl & DRO_OUTLINE) {
            scope.set_colour(*foreground_rgb(space->colour));
            outline(scope, box);
        }
    }
    return GPI_OK;
}

namespace gpi {

void draw_fill(Space& space, RECTL const& rect, std::uint32_t rgb) { space.painter.fill(rect, rgb); }

}

BOOL WinFillRect(HPS hps, RECTL const* prcl, LONG lColor)
{
    Space* space = space_from_handle(hps);
    auto rgb = background_rgb(lColor);
    if (!space || !prcl || !rgb)
        return FALSE;
    if (!space->visible)
        return TRUE;
    // Outside Mode::Off the fill is not drawn here but handed to make_call, with its colour
    // already resolved to RGB.
    if (space->replay.mode == ReplayState::Mode::Off) {
        draw_fill(*space, *prcl, *rgb);
        return TRUE;
    }
    PaintCall call;
    call.rect = *prcl;
    call.back = *rgb;
    make_call(*space, call);
    return TRUE;
}

// Colour bitmaps draw in their own colours, so clrFore and clrBack are not used.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, RECTL const* pwrcSrc, POINTL const* pptlDst, LONG, LONG, ULONG fl)
{
    Space* space = space_from_handle(hpsDst);
    Bitmap const* bitmap = bitmap_from_handle(hbm);
    if (!space || !bitmap || !pptlDst)
        return FALSE;
    RECTL source = pwrcSrc ? *pwrcSrc : RECTL { 0, 0, bitmap->cx, bitmap->cy };
    // Cut before the target is sized: columns 0 to 50 of a bitmap 32 wide become 0 to 32, and an
    // unstretched target is 32 wide too.
    source = { std::max(source.xLeft, 0), std::max(source.yBottom, 0), std::min(source.xRight, bitmap->cx),
        std::min(source.yTop, bitmap->cy) };
    if (source.xRight <= source.xLeft || source.yTop <= source.yBottom)
        return TRUE;
    RECTL target;
    // With DBM_STRETCH the caller must pass two points, read together as a rectangle; otherwise
    // only the first is read.
    if (fl & DBM_STRETCH)
        target = *reinterpret_cast<RECTL const*>(pptlDst);
    else
        target = { pptlDst->x, pptlDst->y, pptlDst->x + source.xRight - source.xLeft,
            pptlDst->y + source.yTop - source.yBottom };
    // An empty target has to leave here, as its width and height are divisors below.
    if (!space->visible || target.xRight <= target.xLeft || target.yTop <= target.yBottom)
        return TRUE;

    // Window (x, y) -> bitmap column sL + (x - dL) * sx and image row cy - (sB + (y - dB) * sy).
    double sx = double(source.xRight - source.xLeft) / (target.xRight - target.xLeft);
    double sy = double(source.yTop - source.yBottom) / (target.yTop - target.yBottom);
    DrawScope scope(space->painter, &target);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap->image);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    // A 16 by 16 bitmap stretched to { 10, 20, 42, 52 } has sx = sy = 0.5. The lower-left pixel
    // centre (10.5, 20.5) maps to column 0.25 and row 15.75, the bottom-left image pixel.
    cairo_matrix_init(
        &matrix, sx, 0, 0, -sy, source.xLeft - target.xLeft * sx, bitmap->cy - source.yBottom + target.yBottom * sy);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(scope.cr(), pattern);
    cairo_pattern_destroy(pattern);
    scope.fill(target);
    return TRUE;
}
