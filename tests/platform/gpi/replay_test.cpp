// A paint replayed against the window's last one leaves exactly the pixels that drawing it
// whole leaves, in both pixel formats and where part of the window is hidden; and it says
// what it changed: nothing, the columns of the glyphs that changed (far-apart ones as spans of
// their own), or the whole paint.
#include "canvas.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// All means the bounds of the change span the full window width; a change that is narrower but not
// empty counts as Columns.
enum class Changed { Nothing, Columns, All };

// One paint and what it must report. The expected value holds only relative to the step before it,
// because the memo compares a paint with the last one.
struct Step {
    LONG back;
    LONG fore;
    char const* text;
    ULONG flags;
    bool half_visible; // only the left half of the window is visible
    Changed expected;
    bool scribble_first { false }; // another space draws into the window before the paint
};

constexpr int width = 240;
constexpr int height = 24;

// The half-visible clip is two rectangles stacked at row 10 (columns 0 to 120, rows 0 to 10 and 10
// to 24), so the painted line has to come out right across a clip made of several pieces.
gpi::Target target_of(Canvas const& canvas, bool half_visible)
{
    gpi::Target target = canvas.whole();
    if (half_visible)
        target.clip = { RECTL { 0, 0, width / 2, 10 }, RECTL { 0, 10, width / 2, height } };
    return target;
}

// The bar's paint: the window filled, then its line in a rectangle short of the right edge.
gpi::Changes paint(Canvas& canvas, Step const& step, gpi::PaintMemo* memo)
{
    // The other space draws on the same canvas but is not given the memo. Its 5 x 5 corner makes
    // the window differ from the last remembered paint, so even an identical step has to be
    // painted whole again. It is destroyed before the paint's own space is created.
    if (step.scribble_first) {
        HPS other = gpi::create_space(canvas.whole());
        RECTL corner { 0, 0, 5, 5 };
        WinFillRect(other, &corner, CLR_GREEN);
        gpi::destroy_space(other);
    }
    // With a null memo there is no earlier paint to compare against, which is how the reference
    // canvas gets drawn whole every time.
    HPS hps = gpi::create_space(target_of(canvas, step.half_visible), memo);
    RECTL all { 0, 0, width, height };
    WinFillRect(hps, &all, step.back);
    RECTL rect { 0, 0, width - 20, height };
    WinDrawText(hps, -1, step.text, &rect, step.fore, step.back, step.flags);
    // The changes are asked for through the space's handle, so they have to be fetched before the
    // space is destroyed.
    gpi::Changes changed = gpi::space_changes(hps);
    gpi::destroy_space(hps);
    return changed;
}

// The text rectangle ends 20 short of the right edge, at column 220, so changed glyphs alone
// cannot give bounds of 240; only the fill reaches that far. A whole paint under the half-visible
// clip is also expected to report all 240 columns, not the 120 that show.
Changed kind_of(gpi::Changes const& changes)
{
    if (changes.empty())
        return Changed::Nothing;
    RECTL const r = changes.bounds();
    return r.xRight - r.xLeft == width ? Changed::All : Changed::Columns;
}

// Adds up the spans without the gaps between them: spans 30 to 40 and 150 to 160 give 20, where
// their bounds would give 130.
LONG columns_written(gpi::Changes const& changes)
{
    LONG sum = 0;
    for (RECTL const& r : changes)
        sum += r.xRight - r.xLeft;
    return sum;
}

// Paints the same steps on two canvases, one with a memo kept across the steps and one without,
// and compares every pixel after each step. Neither canvas is cleared in between, so a wrong pixel
// left by one step also shows in the later ones that don't paint over it.
void expect_same_as_drawn(std::vector<Step> const& steps, cairo_format_t format)
{
    auto memo = gpi::new_paint_memo();
    Canvas replayed(width, height, Canvas::unused_colour, format);
    Canvas drawn(width, height, Canvas::unused_colour, format);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step const& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " \"" + step.text + "\" format " + std::to_string(format));
        gpi::Changes const changed = paint(replayed, step, memo.get());
        EXPECT_EQ(static_cast<int>(kind_of(changed)), static_cast<int>(step.expected));
        // The limit is 80 of 240 columns. It fails a replay that joins far-apart glyphs into one
        // long span, which the bounds alone would not reveal.
        if (kind_of(changed) == Changed::Columns) {
            EXPECT_LT(columns_written(changed), width / 3);
        }
        paint(drawn, step, nullptr);
        auto const expected = drawn.pixels();
        auto const seen = replayed.pixels();
        int differing = 0;
        for (std::size_t p = 0; p < expected.size(); ++p)
            differing += expected[p] != seen[p];
        EXPECT_EQ(differing, 0);
    }
}

constexpr ULONG bar = DT_LEFT | DT_VCENTER;
constexpr ULONG centred = DT_CENTER | DT_VCENTER;

TEST(Replay, ReplayedPaintsMatchDrawnOnes)
{
    // The order matters, since each row is judged against the one above: 12:34 to 12:35 changes
    // one glyph and gives Columns, and the same row again gives Nothing. A row added or moved can
    // change what the next one must expect.
    std::vector<Step> const steps = {
        { CLR_BACKGROUND, CLR_RED, " 12:34 VMem: 4096.0M ", bar, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED, " 12:34 VMem: 4096.0M ", bar, false, Changed::Nothing },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4096.0M ", bar, false, Changed::Columns },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4096.0M ", bar, false, Changed::Nothing },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", bar, false, Changed::Columns },
        { CLR_BACKGROUND, CLR_RED, " 12:36 VMem: 4095.8M ", bar, false, Changed::Columns }, // far apart
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", bar, false, Changed::Columns },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9MW", bar, false, Changed::Columns }, // wider last glyph
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4W95.9MW", bar, false, Changed::All }, // a wider glyph
        { CLR_BACKGROUND, CLR_RED, " 9:59 VMem: 4095.9M ", bar, false, Changed::All }, // glyphs move
        { CLR_PALEGRAY, CLR_RED, " 9:59 VMem: 4095.9M ", bar, false, Changed::All }, // other background
        { CLR_PALEGRAY, CLR_BLUE, " 9:59 VMem: 4095.9M ", bar, false, Changed::All }, // other colour
        { CLR_PALEGRAY, CLR_BLUE, " 9:59 VMem: 4095.9M ", bar, false, Changed::All, true }, // drawn over
        { CLR_PALEGRAY, CLR_BLUE, " 9:59 VMem: 4095.9M ", bar, false, Changed::Nothing },
        { CLR_BACKGROUND, CLR_RED, " 12:35 VMem: 4095.9M ", centred, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED, " 12:36 VMem: 4095.9M ", centred, false, Changed::Columns },
        { CLR_BACKGROUND, CLR_RED, " 12:36 VMem: 4095.9MW", centred, false, Changed::All }, // the line moves
        { CLR_BACKGROUND, CLR_RED,
            " 12:36 Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x82\xac",
            bar, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED,
            " 12:37 Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x82\xac",
            bar, false, Changed::Columns },
        { CLR_BACKGROUND, CLR_RED, " 1:36 V: 4095.8M 7 ", bar, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED, " 2:37 V: 3095.9M 8 ", bar, false, Changed::Columns }, // five places
        { CLR_BACKGROUND, CLR_RED, "~Close ~Menu", bar | DT_MNEMONIC, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED, "~Close ~Menu", bar | DT_MNEMONIC, false, Changed::Nothing },
        { CLR_BACKGROUND, CLR_RED, "~Clase ~Menu", bar | DT_MNEMONIC, false, Changed::All }, // underlined: whole
    };
    // Each call starts with a new memo and new canvases, so the first row is a whole paint in both
    // formats.
    expect_same_as_drawn(steps, CAIRO_FORMAT_ARGB32);
    expect_same_as_drawn(steps, CAIRO_FORMAT_RGB24);
}

TEST(Replay, PartlyVisibleWindowsReplayOnlyAgainstTheSameClip)
{
    // While the clip hides the right half, paints don't reach it and it keeps older pixels. A
    // paint that sees the whole window again therefore can't be reduced to changed columns, even
    // where the text is nearly the same.
    std::vector<Step> const steps = {
        { CLR_BACKGROUND, CLR_RED, " 12:34 C: 1024.0M Swap: 0.0M ", bar, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED, " 12:34 C: 1024.0M Swap: 0.0M ", bar, true, Changed::All }, // other clip
        { CLR_BACKGROUND, CLR_RED, " 12:34 C: 1024.0M Swap: 0.0M ", bar, true, Changed::Nothing },
        { CLR_BACKGROUND, CLR_RED, " 12:36 C: 1024.0M Swap: 0.0M ", bar, true, Changed::Columns },
        { CLR_BACKGROUND, CLR_RED, " 12:37 C: 1024.0M Swap: 0.1M ", bar, true, Changed::Columns }, // two spans
        { CLR_BACKGROUND, CLR_RED, " 12:36 C: 1024.0M Swap: 0.0M ", bar, false, Changed::All },
        { CLR_BACKGROUND, CLR_RED, " 12:37 C: 1024.0M Swap: 0.0M ", bar, false, Changed::Columns },
    };
    expect_same_as_drawn(steps, CAIRO_FORMAT_RGB24);
}

}
