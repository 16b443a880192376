// Buttons: the bitmap button's picture and control data, and push-button clicks.
#include "fixture.h"
#include "gpi/space.h"

#include <vector>

namespace {

// The test compares every pixel of the 14 by 10 bitmap with the window, so a border drawn over it
// would show up as mismatches. BS_NOPOINTERFOCUS is what the end of that test relies on, where a
// click must leave the focus on the top window.
constexpr ULONG mail_button_style = BS_PUSHBUTTON | BS_BITMAP | BS_NOPOINTERFOCUS | BS_NOBORDER;

// The presentation parameters of the bar's mail button: one colour index, 12 bytes of attributes.
struct ColourIndexParams {
    // Counts the bytes that follow this field: id, cbValue and value at 4 bytes each make 12. It
    // has to change if another attribute is added.
    ULONG cb { 12 };
    ULONG id { PP_FOREGROUNDCOLORINDEX };
    // The size of value alone, not of the whole attribute.
    ULONG cbValue { 4 };
    LONG value { CLR_PALEGRAY };
};

// The window's pixels at rect (window coordinates of hwnd's top-level) against a bitmap's.
void expect_shows_bitmap(headless::Session& session, HWND top, LONG x, LONG y, HBITMAP hbm, char const* context)
{
    int cx = 0, cy = 0;
    std::vector<std::uint32_t> bits;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(gpi::bitmap_pixels(hbm, cx, cy, bits)) << context;
    auto image = session.capture(top);
    // Mismatches are counted and reported once, so a wrong picture gives one failure and not up to
    // 140 for a 14 by 10 bitmap.
    int mismatches = 0;
    for (int row = 0; row < cy; ++row) {
        for (int col = 0; col < cx; ++col) {
            // y counts up from the window's bottom, while the rows of the capture and of the
            // bitmap both start at the top. With image.cy 30, y 10 and cy 10, bitmap row 0 is
            // window row 19 and so image row 10; bitmap row 9 is image row 19.
            int image_row = image.cy - 1 - (y + cy - 1 - row);
            auto shown = image.pixels[static_cast<size_t>(image_row * image.cx + x + col)];
            if (shown != bits[static_cast<size_t>(row * cx + col)])
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << context << ": pixels of the button that differ from the bitmap";
}

TEST_F(ControlsTest, BitmapButtonShowsItsBitmapAndTakesAnother)
{
    HWND top = plain_window(100, 100, 60, 30);
    ColourIndexParams params;
    // No control data is passed (nullptr), so the picture can only come from the text "#20".
    HWND button = WinCreateWindow(
        top, WC_BUTTON, "#20", mail_button_style | WS_VISIBLE, 20, 10, 14, 10, top, HWND_TOP, 22, nullptr, &params);
    ASSERT_TRUE(button);
    session.pump();

    BTNCDATA data {};
    // wp keeps a pointer to data. That is why the same wp can be sent again below with
    // WM_SETWINDOWPARAMS once data.hImage has changed.
    WNDPARAMS wp { WPM_CTLDATA, 0, nullptr, 0, nullptr, sizeof data, &data };
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(button, WM_QUERYWINDOWPARAMS, &wp, nullptr)));
    // BTNCDATA is packed: its handle is read by value, never bound to a reference.
    HBITMAP shown = data.hImage;
    // The packed size: three 16-bit fields and a 32-bit handle. Natural alignment would pad it to
    // 12.
    EXPECT_EQ(data.cb, 10);
    ASSERT_NE(shown, NULLHANDLE);
    expect_shows_bitmap(session, top, 20, 10, shown, "bitmap 20 from the text \"#20\"");

    // What SetButtonIcon does: query, change hImage, set.
    HPS hps = WinGetPS(top);
    // Asks for 14 by 10, the size of the button, so the picture covers it exactly.
    HBITMAP green = GpiLoadBitmap(hps, NULLHANDLE, 21, 14, 10);
    WinReleasePS(hps);
    data.hImage = green;
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(button, WM_SETWINDOWPARAMS, &wp, nullptr)));
    session.pump();
    expect_shows_bitmap(session, top, 20, 10, green, "bitmap 21 after WM_SETWINDOWPARAMS");

    // A fresh, zeroed structure: data already holds green, so querying into it would prove
    // nothing.
    BTNCDATA back {};
    WNDPARAMS query { WPM_CTLDATA, 0, nullptr, 0, nullptr, sizeof back, &back };
    WinSendMsg(button, WM_QUERYWINDOWPARAMS, &query, nullptr);
    EXPECT_EQ(back.cb, 10);
    HBITMAP reported = back.hImage;
    EXPECT_EQ(reported, green);

    // A short buffer gets only its first bytes.
    USHORT cb_only[2] = { 0xAAAA, 0xAAAA };
    // The buffer is declared as 2 bytes long although it has 4. The second 0xAAAA must survive,
    // and the first word must become the full size, 10, not the 2 bytes that were asked for.
    WNDPARAMS short_query { WPM_CTLDATA, 0, nullptr, 0, nullptr, 2, cb_only };
    WinSendMsg(button, WM_QUERYWINDOWPARAMS, &short_query, nullptr);
    EXPECT_EQ(cb_only[0], 10);
    EXPECT_EQ(cb_only[1], 0xAAAA);

    // BS_NOPOINTERFOCUS: pressing it leaves the focus where it was.
    WinSetFocus(HWND_DESKTOP, top);
    MsgRecorder recorder;
    recorder.watch(top);
    // The middle of the 14 by 10 button.
    session.click({ button, { 7, 5 } });
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), top);
    // The click still counts as a command although the button never took the focus.
    ASSERT_EQ(received(recorder, top, WM_COMMAND).size(), 1u);
}

TEST_F(ControlsTest, PushButtonClickPostsOneCommandToItsOwner)
{
    struct Case {
        char const* name;
        POINTL release; // where button 1 comes up, in the button's coordinates
        size_t commands;
    };
    // The button is 80 by 26, so x 30 lies inside it and x 200 well past its right edge.
    constexpr Case cases[] = {
        { "released inside", { 30, 10 }, 1 },
        { "released outside", { 200, 10 }, 0 },
    };
    HWND top = plain_window(100, 100, 300, 60);
    HWND button = WinCreateWindow(
        top, WC_BUTTON, "~Apply", BS_PUSHBUTTON | WS_VISIBLE, 10, 10, 80, 26, top, HWND_TOP, 77, nullptr, nullptr);
    session.pump();
    for (auto const& c : cases) {
        MsgRecorder recorder;
        recorder.watch(top);
        // Press and release are separate calls so that the capture and the focus can be checked
        // while the button is held down.
        session.press({ button, { 40, 13 } });
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), button) << c.name;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button) << c.name;
        session.release({ button, c.release });
        // The command is posted, not sent, so the queue is emptied before the recorder is read.
        session.pump();
        auto commands = received(recorder, top, WM_COMMAND);
        ASSERT_EQ(commands.size(), c.commands) << c.name;
        // The capture has to end in both cases, also when no command results.
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << c.name;
        if (c.commands) {
            EXPECT_TRUE(commands[0].posted) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), 77) << c.name;
            EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_PUSHBUTTON) << c.name;
        }
    }
}

TEST_F(ControlsTest, AutoRadioButtonUnchecksItsGroup)
{
    HWND top = plain_window(100, 100, 300, 100);
    // HWND_BOTTOM puts each new button behind its siblings, so the sibling order is the order of
    // creation. A group runs from one WS_GROUP window up to the next: the first two buttons form
    // one, the third starts another.
    auto radio = [&](ULONG id, LONG y, ULONG extra) {
        return WinCreateWindow(top, WC_BUTTON, "choice", BS_AUTORADIOBUTTON | WS_VISIBLE | extra, 10, y, 120, 16, top,
            HWND_BOTTOM, id, nullptr, nullptr);
    };
    HWND a = radio(1, 70, WS_GROUP);
    HWND b = radio(2, 50, 0);
    HWND other_group = radio(3, 30, WS_GROUP);
    session.pump();
    WinSendMsg(a, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    // Checked as a control: a click in the first group must not touch it.
    WinSendMsg(other_group, BM_SETCHECK, MPFROMSHORT(1), nullptr);

    MsgRecorder recorder;
    recorder.watch(top);
    session.click({ b, { 5, 8 } });
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(a, BM_QUERYCHECK, nullptr, nullptr)), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)), 1);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(other_group, BM_QUERYCHECK, nullptr, nullptr)), 1);
    auto controls = received(recorder, top, WM_CONTROL);
    // One notice only, from the clicked button with id 2; unchecking its neighbour tells the owner
    // nothing.
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(LONGFROMMP(controls[0].mp1), LONGFROMMP(MPFROM2SHORT(2, BN_CLICKED)));
}

}
