// Statics: a picture too large for its window is shrunk into it, and a text shows only its
// box, so that what it no longer covers after a change is the parent's again.
#include "fixture.h"

#include <cstdint>

namespace {

class StaticTest : public ControlsTest {
public:
    StaticTest() { top = plain_window(100, 100, 200, 80); }

    // The box around every pixel of the window's capture that is not pale grey, in PM terms.
    RECTL drawn_box(HWND hwnd) const
    {
        auto image = session.capture(top);
        SWP swp {};
        WinQueryWindowPos(hwnd, &swp);
        RECTL box { swp.cx, swp.cy, -1, -1 };
        for (LONG y = 0; y < image.cy; ++y)
            for (LONG x = 0; x < image.cx; ++x) {
                std::uint32_t pixel
                    = image.pixels[static_cast<std::size_t>(image.cy - 1 - y) * image.cx + x] & 0xFFFFFF;
                if (pixel == 0xCCCCCC)
                    continue;
                box = { std::min(box.xLeft, x - swp.x), std::min(box.yBottom, y - swp.y),
                    std::max(box.xRight, x - swp.x + 1), std::max(box.yTop, y - swp.y + 1) };
            }
        return box;
    }

    HWND top { NULLHANDLE };
};

TEST_F(StaticTest, APictureLargerThanItsWindowIsShrunkIntoItsMiddle)
{
    struct Case {
        LONG cx, cy;
        RECTL drawn;
    } const cases[] = {
        { 20, 30, { 0, 5, 20, 25 } }, // the 40 x 40 icon at half its size
        { 60, 50, { 10, 5, 50, 45 } }, // room enough: its own size
    };
    for (auto const& c : cases) {
        HWND icon = WinCreateWindow(
            top, WC_STATIC, "#1", WS_VISIBLE | SS_ICON, 30, 10, c.cx, c.cy, top, HWND_TOP, 5, nullptr, nullptr);
        session.pump();
        RECTL box = drawn_box(icon);
        EXPECT_EQ(box.xLeft, c.drawn.xLeft) << c.cx << " x " << c.cy;
        EXPECT_EQ(box.yBottom, c.drawn.yBottom) << c.cx << " x " << c.cy;
        EXPECT_EQ(box.xRight, c.drawn.xRight) << c.cx << " x " << c.cy;
        EXPECT_EQ(box.yTop, c.drawn.yTop) << c.cx << " x " << c.cy;
        WinDestroyWindow(icon);
        session.pump();
    }
}

TEST_F(StaticTest, ATextThatGetsShorterLeavesNothingBehind)
{
    HWND text = WinCreateWindow(top, WC_STATIC, "A rather long text", WS_VISIBLE | SS_TEXT, 10, 10, 180, 20, top,
        HWND_TOP, 5, nullptr, nullptr);
    session.pump();
    LONG const long_right = drawn_box(text).xRight;
    WinSetWindowText(text, "A");
    session.pump();
    RECTL box = drawn_box(text);
    EXPECT_GT(long_right, 80);
    EXPECT_LT(box.xRight, 15) << "the old text's pixels are the parent's again";
}

}
