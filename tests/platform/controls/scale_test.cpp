// The controls on a 192-dpi screen: their marks, the slider's arm and buttons, the spin
// button's arrows and the frame's row at twice their 96-dpi size.
#include "fixture.h"

namespace {

class ControlsAt192 : public ControlsTest {
public:
    ControlsAt192()
        : ControlsTest(192)
    {
    }
};

// A pixel at window coordinates (y up) of a captured top-level.
std::uint32_t at(display::Image const& image, LONG x, LONG y)
{
    return image.pixels[static_cast<size_t>((image.cy - 1 - y) * image.cx + x)] & 0xFFFFFF;
}

// How many pixels from x on along row y have the colour of the first.
LONG run(display::Image const& image, LONG x, LONG y)
{
    LONG n = 0;
    while (x + n < image.cx && at(image, x + n, y) == at(image, x, y))
        ++n;
    return n;
}

constexpr std::uint32_t white = 0xFFFFFF;

TEST_F(ControlsAt192, MarksArmArrowsAndTitleBarGrowWithTheText)
{
    HWND top = plain_window(100, 100, 600, 400);
    auto make = [&](PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, void* data = nullptr) {
        return WinCreateWindow(top, cls, "Label", WS_VISIBLE | style, x, y, cx, cy, top, HWND_TOP, 1, data, nullptr);
    };
    make(WC_BUTTON, BS_AUTOCHECKBOX, 10, 300, 200, 40);
    make(WC_BUTTON, BS_AUTORADIOBUTTON, 10, 250, 200, 40);
    SLDCDATA data { sizeof(SLDCDATA), 10, 0, 0, 0 };
    HWND slider = make(WC_SLIDER, SLS_HORIZONTAL | SLS_BUTTONSLEFT, 0, 0, 520, 160, &data);
    HWND spin = make(WC_SPINBUTTON, SPBS_MASTER | SPBS_NUMERICONLY, 300, 300, 120, 40);
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(0));
    session.pump();
    auto image = session.capture(top);

    // The check box's square (26 pixels, centred in its 40) is white inside its edge, 22 across;
    // the radio button's white disc is as wide through its middle.
    EXPECT_EQ(at(image, 12, 330), white);
    EXPECT_EQ(run(image, 12, 330), 22) << "check box";
    EXPECT_EQ(run(image, 12, 270), 22) << "radio button";

    // Two 40-pixel arrow buttons, a gap of 8 and a 22-pixel arm: 402 pixels of travel.
    MRESULT info
        = WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr);
    EXPECT_EQ(SHORT2FROMMP(info), 402);

    // The arrows are a 26-pixel column: a click 20 pixels from the right edge steps the value.
    session.click(headless::Where(spin, POINTL { 120 - 20, 30 }));
    LONG value = 0;
    WinSendMsg(spin, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    EXPECT_EQ(value, 1);

    HWND client = NULLHANDLE;
    HWND frame = standard_frame(&client, 200, 300, 400, 200);
    EXPECT_EQ(position(WinWindowFromID(frame, FID_TITLEBAR)).cy, 50);
    EXPECT_EQ(position(WinWindowFromID(frame, FID_SYSMENU)).cx, 50);
    EXPECT_EQ(position(client).x, 6) << "the dialog border";
}

}
