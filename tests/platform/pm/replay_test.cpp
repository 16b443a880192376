// A paint that draws what the window's last paint drew leaves the pixels alone and sends
// nothing; one whose line changed in a few glyphs sends those columns, far-apart ones as
// pieces of their own; the pixels are always those of a paint drawn whole.
#include "pm/gpi.h"
#include "pm_fixture.h"

#include <string>

namespace {

// Holds what one paint of the test window shows: a line of text and its two colours. A test stores
// a look in g_look, invalidates the window and pumps; LookWndProc then draws that look through
// paint_look. The flush count and the damage tell how much was sent. In the stepped test a second
// window gets the same drawing directly, and its pixels serve as the reference.
struct Look {
    std::string text;
    LONG back;
    LONG fore;
};

// The window procedure takes the look from here when WM_PAINT arrives, so it must be set before
// the pump.
Look g_look;

// The bar's paint: the window filled, then its line short of the right edge.
void paint_look(HPS hps)
{
    RECTL all { 0, 0, 240, 20 };
    WinFillRect(hps, &all, g_look.back);
    // The text stops at 220 of 240, so the last 20 columns come from the fill alone.
    RECTL text { 0, 0, 220, 20 };
    WinDrawText(hps, -1, g_look.text.c_str(), &text, g_look.fore, g_look.back, DT_LEFT | DT_VCENTER);
}

MRESULT LookWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    paint_look(hps);
    WinEndPaint(hps);
    return nullptr;
}

class ReplayTest : public PmTest {
public:
    // The base constructor has already run, so hab is valid here.
    ReplayTest() { WinRegisterClass(hab, "test.look", LookWndProc, 0, 0); }

    HWND make(LONG y) { return child(HWND_DESKTOP, 0, y, 240, 20, 1, "test.look"); }
};

// How much a step should send: no flush, a part narrower than half the window, or the full width.
enum class Sent { Nothing, Columns, All };

TEST_F(ReplayTest, SamePaintSendsNothingAndChangedGlyphsOnlyTheirColumns)
{
    struct Step {
        Look look;
        Sent sent;
    };
    Step const steps[] = {
        { { " 12:34:56 VMem: 4096.0M ", CLR_BACKGROUND, CLR_RED }, Sent::All },
        { { " 12:34:56 VMem: 4096.0M ", CLR_BACKGROUND, CLR_RED }, Sent::Nothing },
        { { " 12:34:57 VMem: 4096.0M ", CLR_BACKGROUND, CLR_RED }, Sent::Columns },
        { { " 12:34:58 VMem: 4095.9M ", CLR_BACKGROUND, CLR_RED }, Sent::Columns },
        { { " 12:34:58 VMem: 4095.9M ", CLR_BACKGROUND, CLR_RED }, Sent::Nothing },
        { { " 9:59:00 VMem: 4095.9M ", CLR_BACKGROUND, CLR_RED }, Sent::All }, // glyphs move
        { { " 9:59:00 VMem: 4095.9M ", CLR_PALEGRAY, CLR_RED }, Sent::All }, // other background
        { { " 9:59:00 VMem: 4095.9M ", CLR_PALEGRAY, CLR_BLUE }, Sent::All }, // other colour
        { { " 9:59:01 VMem: 4095.9M ", CLR_PALEGRAY, CLR_BLUE }, Sent::Columns },
    };
    HWND bar = make(0);
    HWND reference = make(100);
    session.pump();
    int step_number = 0;
    for (Step const& step : steps) {
        SCOPED_TRACE("step " + std::to_string(step_number++) + " \"" + step.look.text + '"');
        g_look = step.look;
        int const flushes = session.info(bar)->flush_count;
        WinInvalidateRect(bar, nullptr, FALSE);
        session.pump();
        if (step.sent == Sent::Nothing) {
            EXPECT_EQ(session.info(bar)->flush_count, flushes);
        } else {
            ASSERT_EQ(session.info(bar)->flush_count, flushes + 1);
            auto damage = session.driver()->last_damage(session.top_level(bar));
            ASSERT_GE(damage.size(), 1u);
            ASSERT_LE(damage.size(), step.sent == Sent::All ? 1u : 4u);
            int columns = 0;
            for (auto const& piece : damage) {
                EXPECT_GT(piece.cx, 0);
                EXPECT_EQ(piece.cy, 20);
                columns += piece.cx;
            }
            if (step.sent == Sent::All)
                EXPECT_EQ(columns, 240);
            else
                EXPECT_LT(columns, 40); // the seconds and the figure, not what lies between
        }
        // The same look drawn whole in a space that remembers nothing.
        HPS hps = WinGetPS(reference);
        paint_look(hps);
        WinReleasePS(hps);
        EXPECT_EQ(session.capture(bar).pixels, session.capture(reference).pixels);
    }
}

TEST_F(ReplayTest, OtherDrawingInBetweenMakesThePaintDrawAgain)
{
    g_look = { " 12:34 ", CLR_BACKGROUND, CLR_RED };
    HWND bar = make(0);
    session.pump();
    HPS hps = WinGetPS(bar);
    RECTL corner { 0, 0, 5, 5 };
    // Drawn outside WM_PAINT. The next paint has the same look as the last, but the window no
    // longer shows it, so it may not be skipped.
    WinFillRect(hps, &corner, CLR_GREEN);
    WinReleasePS(hps);
    // Flushes the corner first, so the count read next grows only through the repaint.
    session.pump();
    int const flushes = session.info(bar)->flush_count;
    WinInvalidateRect(bar, nullptr, FALSE);
    session.pump();
    EXPECT_EQ(session.info(bar)->flush_count, flushes + 1);
    auto image = session.capture(bar);
    // The corner was filled at the bottom left, which is the first pixel of the image's last row.
    EXPECT_EQ(image.pixels[static_cast<std::size_t>(image.cy - 1) * image.cx], 0xFFFFFFFFu)
        << "the green corner is painted over";
}

}
