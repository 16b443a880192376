// What the bar looks like: pixels at chosen points of the plain and the patterned bar, and
// of the bar with its title bar. Each picture is also written out for a person to look at.
#include "bar/app.h"

namespace {

using BarPicture = App;

// Colours are 0xRRGGBB, blue in the low byte.
constexpr std::uint32_t Green = 0x00FF00;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t DarkBlue = 0x000080;
constexpr std::uint32_t White = 0xFFFFFF;

// Pixels of a rectangle of the frame, in frame coordinates.
struct Area {
    // x and y are the lower left corner, since window coordinates grow upwards.
    LONG x, y, cx, cy;
};

// An area of the client, turned into frame coordinates.
Area client_area(LONG x, LONG y, LONG cx, LONG cy)
{
    POINTL p { x, y };
    // Only the corner is mapped, in place; the size is the same in both windows.
    WinMapWindowPoints(hwndMain, WinQueryWindow(hwndMain, QW_PARENT), &p, 1);
    return { p.x, p.y, cx, cy };
}

int count(display::Image const& image, Area a, std::uint32_t rgb)
{
    int n = 0;
    // The far edges are exclusive, so neighbouring areas share no pixel and an area of zero width
    // or height counts 0.
    for (LONG y = a.y; y < a.y + a.cy; ++y)
        for (LONG x = a.x; x < a.x + a.cx; ++x)
            n += App::pixel(image, x, y) == rgb;
    return n;
}

bool greyish(std::uint32_t rgb)
{
    // Each channel is tested by itself against 180 to 230 inclusive: 0xCCCCCC is 204 in all three
    // and passes, while pure green fails on its zero channels.
    for (int shift : { 0, 8, 16 }) {
        int v = (rgb >> shift) & 0xFF;
        if (v < 180 || v > 230)
            return false;
    }
    return true;
}

// The button's strip, less the button: the columns at its right and the rows below it.
std::vector<POINTL> strip_margin()
{
    RECTL c {};
    WinQueryWindowRect(hwndMain, &c);
    SWP button {};
    WinQueryWindowPos(hwndButton, &button);
    std::vector<POINTL> points;
    // The strip is the client's last 17 columns. xRight and yTop lie one past the last pixel, so
    // both loops stop before them.
    for (LONG y = 0; y < c.yTop; ++y)
        for (LONG x = c.xRight - 17; x < c.xRight; ++x) {
            bool on_button = x >= button.x && x < button.x + button.cx && y >= button.y && y < button.y + button.cy;
            if (!on_button)
                points.push_back({ x, y });
        }
    return points;
}

TEST_F(BarPicture, PlainGreenOnBlackWithTheEnvelope)
{
    run({ [&] {
        ASSERT_TRUE(session.capture_png(frame(), artifacts_dir() + "/bar-plain.png"));
        auto image = capture();
        RECTL c = client_rect();
        EXPECT_GT(count(image, client_area(0, 0, c.xRight - 17, c.yTop), Green), 100) << "the text";
        EXPECT_EQ(client_pixel(1, 1), Black) << "a gap left of the first character";
        // ASSERT leaves the lambda at the first wrong pixel, so a bad strip gives one message, not
        // hundreds.
        for (POINTL p : strip_margin())
            ASSERT_EQ(client_pixel(p.x, p.y), Black) << "strip at " << p.x << ", " << p.y;
        SWP button {};
        WinQueryWindowPos(hwndButton, &button);
        Area envelope = client_area(button.x, button.y, button.cx, button.cy);
        // Exact counts pin the drawing of the envelope: a change to the bitmap or to the button's
        // size has to change 56 and 52 here too.
        EXPECT_EQ(count(image, envelope, DarkBlue), 56) << "outline and flap";
        EXPECT_EQ(client_pixel(button.x, button.y), DarkBlue) << "the outline's corner";
        EXPECT_EQ(count(image, envelope, 0xCCCCCC), 52) << "the body: no new mail";
    } });
}

TEST_F(BarPicture, PatternFillsTheWholeClient)
{
    // Set before run, so that the bar already starts with the pattern.
    settings.fShowBackground = 1;
    run({ [&] {
        ASSERT_TRUE(session.capture_png(frame(), artifacts_dir() + "/bar-pattern.png"));
        auto image = capture();
        RECTL c = client_rect();
        EXPECT_GT(count(image, client_area(0, 0, c.xRight - 17, c.yTop), Green), 100) << "the text";
        EXPECT_TRUE(greyish(client_pixel(1, 1))) << std::hex << client_pixel(1, 1);
        int exact = 0;
        for (POINTL p : strip_margin()) {
            std::uint32_t rgb = client_pixel(p.x, p.y);
            ASSERT_TRUE(greyish(rgb)) << "strip at " << p.x << ", " << p.y << ": " << std::hex << rgb;
            exact += rgb == 0xCCCCCC;
        }
        // The pattern has other greys as well, so only more than half of the margin must be
        // exactly 0xCCCCCC; greyish above bounds the rest.
        EXPECT_GT(exact, static_cast<int>(strip_margin().size()) / 2) << "mostly the bar's grey";
        // This covers the strip and the button too, so the envelope may not contain black either.
        EXPECT_EQ(count(image, client_area(0, 0, c.xRight, c.yTop), Black), 0) << "no plain background left";
    } });
}

TEST_F(BarPicture, TitleBarReadsTheTitle)
{
    settings.fHideFrameCtls = 0;
    run({ [&] {
        ASSERT_TRUE(session.capture_png(frame(), artifacts_dir() + "/bar-titlebar.png"));
        auto image = capture();
        HWND title = WinWindowFromID(frame(), FID_TITLEBAR);
        // The position query below needs a real window, so the step ends here if the title bar is
        // absent.
        ASSERT_TRUE(title);
        SWP t {};
        WinQueryWindowPos(title, &t);
        Area bar { t.x, t.y, t.cx, t.cy };
        int blue = count(image, bar, DarkBlue);
        int white = count(image, bar, White);
        // The letters cover part of the bar, hence more than half and not all of it.
        EXPECT_GT(blue, t.cx * t.cy / 2) << "the active title bar's colour";
        EXPECT_GT(white, 30) << "the title's letters";
        RECTL c = client_rect();
        EXPECT_GT(count(image, client_area(0, 0, c.xRight - 17, c.yTop), Green), 100) << "the text below it";
    } });
}

// At 144 and 192 dpi the envelope grows from the resource's pixels, the reserve at the right
// follows the button, the text still fits beside it, and the title bar's row holds its title.
TEST_F(BarPicture, EnvelopeAndFrameGrowWithTheResolution)
{
    struct Case {
        double dpi;
        LONG cx, cy; // the envelope
        int outline, body; // its dark blue and grey pixels
        LONG row; // the title bar's row
    };
    // 56 outline and 52 body pixels at 96 dpi, four times each at 192; at 144 every other row
    // and column doubled.
    Case const cases[] = { { 144, 21, 15, 129, 117, 38 }, { 192, 28, 20, 224, 208, 50 } };
    settings.fHideFrameCtls = 0;
    for (auto const& c : cases) {
        session.set_dpi(c.dpi);
        run({ [&] {
            ASSERT_TRUE(session.capture_png(frame(), artifacts_dir() + "/bar-" + std::to_string(int(c.dpi)) + ".png"));
            auto image = capture();
            SWP button {};
            WinQueryWindowPos(hwndButton, &button);
            EXPECT_EQ(button.cx, c.cx) << c.dpi;
            EXPECT_EQ(button.cy, c.cy) << c.dpi;
            EXPECT_EQ(xWidth, 3 + c.cx) << c.dpi;
            Area envelope = client_area(button.x, button.y, button.cx, button.cy);
            EXPECT_EQ(count(image, envelope, DarkBlue), c.outline) << c.dpi;
            EXPECT_EQ(count(image, envelope, 0xCCCCCC), c.body) << c.dpi;

            RECTL rc = client_rect();
            EXPECT_GE(button.y, 0) << c.dpi;
            EXPECT_LE(button.y + button.cy, rc.yTop) << c.dpi;
            HPS hps = WinGetPS(hwndMain);
            POINTL box[TXTBOX_COUNT] {};
            GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(szBar)), szBar, TXTBOX_COUNT, box);
            WinReleasePS(hps);
            EXPECT_GE(rc.xRight - xWidth, box[TXTBOX_BOTTOMRIGHT].x) << "the text fits at " << c.dpi;

            SWP title {};
            WinQueryWindowPos(WinWindowFromID(frame(), FID_TITLEBAR), &title);
            EXPECT_EQ(title.cy, c.row) << c.dpi;
            EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR), c.row) << c.dpi;
        } });
    }
}

}
