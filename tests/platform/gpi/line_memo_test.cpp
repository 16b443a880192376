// Lines copied from the line memo, whole or but for some columns, and opaque fills written
// straight into the surface leave exactly the pixels that drawing them through cairo leaves.
#include "canvas.h"
#include "gpi/colours.h"
#include "gpi/line_memo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum class Way { Copied, Partly, Drawn };

struct Step {
    LONG back;
    LONG fore;
    char const* text;
    ULONG flags;
    bool half_visible; // only the left half of the window is visible
    Way expected;
};

constexpr int width = 240;
constexpr int height = 24;

gpi::Target target_of(Canvas const& canvas, bool half_visible)
{
    gpi::Target target = canvas.whole();
    if (half_visible)
        target.clip = { RECTL { 0, 0, width / 2, 10 }, RECTL { 0, 10, width / 2, height } };
    return target;
}

// The bar's paint: the window filled, then its line in a rectangle short of the right edge.
void paint(Canvas& canvas, Step const& step)
{
    HPS hps = canvas.space(target_of(canvas, step.half_visible));
    RECTL all { 0, 0, width, height };
    WinFillRect(hps, &all, step.back);
    RECTL rect { 0, 0, width - 20, height };
    WinDrawText(hps, -1, step.text, &rect, step.fore, step.back, step.flags);
}

Way way_of(gpi::LineMemoCounts before, gpi::LineMemoCounts after)
{
    if (after.copied > before.copied)
        return Way::Copied;
    if (after.partly > before.partly)
        return Way::Partly;
    return Way::Drawn;
}

void expect_same_as_drawn(std::vector<Step> const& steps, cairo_format_t format)
{
    // Through the memo, as the bar paints.
    gpi::clear_line_memo();
    Canvas memo(width, height, Canvas::unused_colour, format);
    std::vector<std::vector<std::uint32_t>> seen;
    for (Step const& step : steps) {
        auto counts = gpi::line_memo_counts();
        paint(memo, step);
        EXPECT_EQ(static_cast<int>(way_of(counts, gpi::line_memo_counts())), static_cast<int>(step.expected))
            << '"' << step.text << "\" step " << seen.size();
        seen.push_back(memo.pixels());
    }
    // Each line drawn afresh: nothing remembered.
    Canvas plain(width, height, Canvas::unused_colour, format);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        gpi::clear_line_memo();
        paint(plain, steps[i]);
        EXPECT_EQ(gpi::line_memo_counts().drawn, 1);
        auto expected = plain.pixels();
        int differing = 0;
        for (std::size_t p = 0; p < expected.size(); ++p)
            differing += expected[p] != seen[i][p];
        EXPECT_EQ(differing, 0) << '"' << steps[i].text << "\" step " << i;
    }
    gpi::clear_line_memo();
}

constexpr ULONG bar = DT_LEFT | DT_VCENTER;

TEST(LineMemo, CopiedLinesMatchDrawnOnes)
{
    std::vector<Step> const steps = {
        { CLR_BACKGROUND, CLR_RED, " 12:34 VMem: 4096.0M ", bar, false, Way::Drawn },
        { CLR_BACKGROUND, CLR_RED, " 12:34 VMem: 4096.0M ", bar, false, Way::Copied },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4096.0M ", bar, false, Way::Partly },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4096.0M ", bar, false, Way::Copied },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", bar, false, Way::Partly },
        { CLR_BACKGROUND, CLR_RED, " 9:59 VMem: 4095.9M ", bar, false, Way::Drawn }, // glyphs move
        { CLR_PALEGRAY, CLR_RED, " 9:59 VMem: 4095.9M ", bar, false, Way::Drawn }, // other background
        { CLR_BACKGROUND, CLR_BLUE, " 9:59 VMem: 4095.9M ", bar, false, Way::Drawn }, // other colour
        { CLR_BACKGROUND, CLR_RED, " 9:59 VMem: 4095.9M ", bar, false, Way::Copied },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", bar, false, Way::Copied }, // still remembered
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", DT_CENTER | DT_VCENTER, false, Way::Drawn },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", DT_CENTER | DT_VCENTER, false, Way::Copied },
        { CLR_BACKGROUND, CLR_RED, "~Close ~Menu", bar | DT_MNEMONIC, false, Way::Drawn },
        { CLR_BACKGROUND, CLR_RED, "~Close ~Menu", bar | DT_MNEMONIC, false, Way::Copied },
        { CLR_BACKGROUND, CLR_RED, "~Clase ~Menu", bar | DT_MNEMONIC, false, Way::Drawn }, // underlined: whole
    };
    expect_same_as_drawn(steps, CAIRO_FORMAT_ARGB32);
    expect_same_as_drawn(steps, CAIRO_FORMAT_RGB24);
}

TEST(LineMemo, PartlyVisibleLinesAreCopiedOnlyWhereTheyShow)
{
    std::vector<Step> const steps = {
        { CLR_BACKGROUND, CLR_RED, " 12:34 C: 1024.0M Swap: 0.0M ", bar, false, Way::Drawn },
        { CLR_BACKGROUND, CLR_RED, " 12:34 C: 1024.0M Swap: 0.0M ", bar, true, Way::Copied },
        { CLR_BACKGROUND, CLR_RED, " 12:36 C: 1024.0M Swap: 0.0M ", bar, true, Way::Partly },
        // Half of the line was not drawn, so the memo still holds the old one.
        { CLR_BACKGROUND, CLR_RED, " 12:36 C: 1024.0M Swap: 0.0M ", bar, false, Way::Partly },
        { CLR_BACKGROUND, CLR_RED, " 12:36 C: 1024.0M Swap: 0.0M ", bar, false, Way::Copied },
        // Drawn where half of it is hidden: not remembered.
        { CLR_BACKGROUND, CLR_GREEN, " 12:36 C: 1024.0M Swap: 0.0M ", bar, true, Way::Drawn },
        { CLR_BACKGROUND, CLR_GREEN, " 12:36 C: 1024.0M Swap: 0.0M ", bar, true, Way::Drawn },
    };
    expect_same_as_drawn(steps, CAIRO_FORMAT_RGB24);
}

TEST(LineMemo, ALineOverOtherPixelsIsDrawn)
{
    gpi::clear_line_memo();
    Canvas canvas(width, height, 0xFFFFFF);
    HPS hps = canvas.space();
    RECTL rect { 0, 0, width - 20, height };
    WinDrawText(hps, -1, " 12:34 ", &rect, CLR_RED, CLR_BACKGROUND, bar);
    // The same line again over itself: its pixels are not the ones it was drawn over.
    WinDrawText(hps, -1, " 12:34 ", &rect, CLR_RED, CLR_BACKGROUND, bar);
    EXPECT_EQ(gpi::line_memo_counts().drawn, 2);
    EXPECT_EQ(gpi::line_memo_counts().copied, 0);
    gpi::clear_line_memo();
}

// Opaque fills go straight into the pixels; cairo must have made the same ones.
TEST(DirectFill, MatchesCairoForEveryTableColourInBothFormats)
{
    for (cairo_format_t format : { CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24 }) {
        for (LONG index = CLR_BACKGROUND; index <= CLR_PALEGRAY; ++index) {
            Canvas direct(30, 20, Canvas::unused_colour, format);
            Canvas drawn(30, 20, Canvas::unused_colour, format);
            gpi::Target target = direct.whole();
            target.clip = { RECTL { 0, 0, 12, 20 }, RECTL { 12, 5, 30, 20 } };
            RECTL rect { 3, 2, 27, 18 };
            WinFillRect(direct.space(target), &rect, index);

            cairo_t* cr = cairo_create(drawn.surface());
            std::uint32_t rgb = *gpi::index_rgb(index);
            cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
            // Surface rows count from the top: window rows 2..4 (x 12..26) stay hidden.
            cairo_rectangle(cr, 3, 2, 9, 16);
            cairo_rectangle(cr, 12, 2, 15, 13);
            cairo_fill(cr);
            cairo_destroy(cr);
            EXPECT_EQ(direct.pixels(), drawn.pixels()) << "colour " << index << " format " << format;
        }
    }
}

}
