// Spaces over one surface share its drawing context: what one space set up or changed never
// reaches the next, spaces open at once keep their own clips, and a surface its owner let go
// is freed once the spaces over it are gone.
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// A window on a 40 x 20 surface: origin, size and visible parts in window coordinates.
struct Window {
    POINTL origin { 0, 0 };
    SIZEL size { 40, 20 };
    std::vector<RECTL> clip { { 0, 0, 40, 20 } };
};

HPS space_on(Canvas& canvas, Window const& window)
{
    gpi::Target target = canvas.whole();
    target.origin = window.origin;
    target.size = window.size;
    target.clip = window.clip;
    return canvas.space(target);
}

// Text and a slanted line, both drawn through cairo, in the space's colours and clip.
void scribble(HPS hps, LONG colour)
{
    ASSERT_TRUE(GpiSetColor(hps, colour));
    POINTL at { 1, 4 };
    ASSERT_EQ(GpiCharStringAt(hps, &at, 8, "12:34:56"), GPI_OK);
    POINTL from { 0, 0 };
    POINTL to { 39, 19 };
    ASSERT_TRUE(GpiMove(hps, &from));
    ASSERT_EQ(GpiLine(hps, &to), GPI_OK);
}

void clear(Canvas& canvas)
{
    RECTL all { 0, 0, canvas.cx(), canvas.cy() };
    HPS hps = canvas.space();
    ASSERT_TRUE(WinFillRect(hps, &all, CLR_WHITE));
    gpi::destroy_space(hps);
}

TEST(SharedContext, APaintLeavesNoClipMatrixOrColourToTheNext)
{
    struct Case {
        char const* what;
        Window first;
        Window second;
    } const cases[] = {
        { "a small window, then the whole surface", { { 5, 3 }, { 10, 10 }, { { 0, 0, 4, 10 } } }, {} },
        { "the whole surface, then a small window", {},
            { { 5, 3 }, { 20, 12 }, { { 2, 0, 20, 6 }, { 0, 8, 9, 12 } } } },
        { "the same window twice", {}, {} },
        { "the same place, a wider clip", { { 3, 2 }, { 30, 15 }, { { 0, 0, 12, 15 } } },
            { { 3, 2 }, { 30, 15 }, { { 0, 0, 30, 15 } } } },
    };
    for (Case const& c : cases) {
        Canvas after(40, 20);
        HPS first = space_on(after, c.first);
        scribble(first, CLR_BLUE);
        gpi::destroy_space(first);
        clear(after);
        scribble(space_on(after, c.second), CLR_RED);

        Canvas alone(40, 20);
        clear(alone);
        scribble(space_on(alone, c.second), CLR_RED);
        EXPECT_EQ(after.pixels(), alone.pixels()) << c.what;
    }
}

TEST(SharedContext, SpacesOpenAtOnceKeepTheirOwnClips)
{
    Window const left { { 0, 0 }, { 40, 20 }, { { 0, 0, 20, 20 } } };
    Window const right { { 2, 1 }, { 38, 19 }, { { 18, 0, 38, 19 } } };
    Window const small { { 10, 5 }, { 5, 5 }, { { 0, 0, 5, 5 } } };
    for (bool left_ends_first : { true, false }) {
        Canvas both(40, 20);
        clear(both);
        HPS a = space_on(both, left);
        HPS b = space_on(both, right);
        scribble(a, CLR_RED);
        scribble(b, CLR_BLUE);
        scribble(a, CLR_DARKGREEN);
        gpi::destroy_space(left_ends_first ? a : b);
        // A third space while one is still open, then the other one draws again.
        scribble(space_on(both, small), CLR_PINK);
        scribble(left_ends_first ? b : a, CLR_YELLOW);

        Canvas apart(40, 20);
        clear(apart);
        struct Step {
            Window const& window;
            LONG colour;
        } const steps[] = { { left, CLR_RED }, { right, CLR_BLUE }, { left, CLR_DARKGREEN }, { small, CLR_PINK },
            { left_ends_first ? right : left, CLR_YELLOW } };
        for (Step const& step : steps) {
            HPS alone = space_on(apart, step.window);
            scribble(alone, step.colour);
            gpi::destroy_space(alone);
        }
        EXPECT_EQ(both.pixels(), apart.pixels()) << (left_ends_first ? "left" : "right") << " space ended first";
    }
}

TEST(SharedContext, AReplacedSurfaceTakesDrawingUntilItsSpaceEndsAndIsThenFreed)
{
    // The owner's surface, as a window system makes one and replaces it when the window is resized.
    static cairo_user_data_key_t freed_key;
    bool freed = false;
    cairo_surface_t* old_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    cairo_surface_set_user_data(old_surface, &freed_key, &freed, [](void* flag) { *static_cast<bool*>(flag) = true; });
    cairo_t* cr = cairo_create(old_surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    Canvas reference(40, 20);
    gpi::Target target = reference.whole();
    target.surface = old_surface;
    HPS open = gpi::create_space(target);
    scribble(open, CLR_RED);

    Canvas replacement(40, 20);
    cairo_surface_t* reader = cairo_surface_reference(old_surface);
    cairo_surface_destroy(old_surface); // the owner's reference
    scribble(open, CLR_BLUE);
    HPS other = replacement.space();
    scribble(other, CLR_RED);
    gpi::destroy_space(other);
    gpi::destroy_space(open);
    EXPECT_FALSE(freed);

    clear(reference);
    HPS drawn = reference.space();
    scribble(drawn, CLR_RED);
    scribble(drawn, CLR_BLUE);
    cairo_surface_flush(reader);
    auto const* old_pixels = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(reader));
    std::vector<std::uint32_t> old_rows;
    for (int row = 0; row < 20; ++row)
        for (int x = 0; x < 40; ++x)
            old_rows.push_back(old_pixels[row * cairo_image_surface_get_stride(reader) / 4 + x]);
    EXPECT_EQ(old_rows, reference.pixels()) << "the open space drew into the surface it began on";
    cairo_surface_destroy(reader);

    scribble(replacement.space(), CLR_RED); // the next paint lets the old surface go
    EXPECT_TRUE(freed);
}

}
