// A new dialog fits its controls to what they show: labels its font makes too long are
// widened into free room, a text that runs into a control moves clear of it or pushes the
// control's column aside, a picture shrinks out from under texts, and statics show (and take
// clicks) only where their text is. Template 250, in the tests' resources.
#include "dialog_fixture.h"
#include "pm/gpi.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class FitTest : public DialogTest {
public:
    FitTest()
    {
        dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc, NULLHANDLE, 250, nullptr);
        WinShowWindow(dialog, TRUE);
        session.pump();
        HPS hps = WinGetPS(dialog);
        FONTMETRICS fm {};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        line = fm.lMaxAscender + fm.lMaxDescender;
        WinReleasePS(hps);
    }
    ~FitTest() override { WinDestroyWindow(dialog); }

    SWP pos(ULONG id) const
    {
        SWP swp {};
        WinQueryWindowPos(item(dialog, id), &swp);
        return swp;
    }
    // Where the controls' room begins and ends, inside the border.
    RECTL room() const
    {
        RECTL r {};
        WinQueryWindowRect(dialog, &r);
        WinCalcFrameRect(dialog, &r, TRUE);
        return r;
    }
    LONG right(ULONG id) const { return pos(id).x + pos(id).cx; }
    LONG top(ULONG id) const { return pos(id).y + pos(id).cy; }
    // The width of a text in the dialog's font, measured apart from any control.
    LONG text_width(char const* text) const
    {
        HPS hps = WinGetPS(dialog);
        POINTL box[TXTBOX_COUNT] {};
        GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(text)), text, TXTBOX_COUNT, box);
        WinReleasePS(hps);
        return box[TXTBOX_CONCAT].x;
    }

    HWND dialog { NULLHANDLE };
    LONG line { 0 };
};

constexpr LONG clearance = 3;
constexpr LONG label_start = 13 + 5; // a check box's mark and the gap before its label
constexpr LONG focus_room = 3; // the focus mark around the label, and its line

TEST_F(FitTest, LabelsTheirControlsCutAreWidenedIntoFreeRoomOnly)
{
    // Template widths in pixels (1.5 a dialog unit): 90, 60 and 67.
    EXPECT_EQ(pos(251).cx, label_start + text_width("Auto position at screen edges") + focus_room) << "free room";
    EXPECT_EQ(right(252), pos(253).x - clearance) << "up to the push button beside it";
    EXPECT_GT(pos(252).cx, 60);
    EXPECT_EQ(right(254), room().xRight) << "up to the dialog's border";
    EXPECT_EQ(pos(254).x, room().xLeft + 225) << "a widened control keeps its place";
}

TEST_F(FitTest, ATextMovesClearOfAControlItRunsInto)
{
    // The entry's top reaches 3 pixels into the label's text, which stands at the top of it.
    LONG text_bottom = top(255) - line;
    EXPECT_EQ(text_bottom, top(256)) << "moved up just clear";
    EXPECT_EQ(pos(255).y, room().yBottom + 116 + 3);
}

TEST_F(FitTest, ATextPushesTheColumnOfControlsItRunsIntoRight)
{
    LONG text_end = pos(258).x + text_width("Username");
    EXPECT_EQ(pos(259).x, text_end + clearance) << "the entry after Username";
    EXPECT_EQ(pos(261).x, pos(259).x) << "the column stays one";
    EXPECT_EQ(pos(261).cx, 51) << "room enough: the width stays";
    EXPECT_EQ(right(259), right(257) - 2 - clearance) << "narrowed to stay inside the group box";
    EXPECT_EQ(pos(258).x, room().xLeft + 157) << "the labels stay where they were";
    EXPECT_EQ(right(258), pos(259).x - clearance) << "and Username widened to its text";
}

TEST_F(FitTest, APictureShrinksOutFromUnderATextAndShowsWhole)
{
    LONG text_bottom = top(262) - line;
    EXPECT_EQ(top(263), text_bottom - clearance);
    EXPECT_EQ(pos(263).y, room().yBottom + 9);
    EXPECT_EQ(pos(263).cx, 60);
    auto image = session.capture(dialog);
    SWP icon = pos(263);
    int yellow = 0;
    for (LONG y = icon.y; y < icon.y + icon.cy; ++y)
        for (LONG x = icon.x; x < icon.x + icon.cx; ++x)
            yellow += image.pixels[static_cast<std::size_t>(image.cy - 1 - y) * image.cx + x] == 0xFFFFFF00u;
    EXPECT_EQ(yellow, 448) << "every yellow pixel of the 32 x 32 icon";
}

TEST_F(FitTest, AStaticShowsAndTakesClicksOnlyWhereItsTextIs)
{
    // "Hi" runs to about x 30; the entry under the label's rectangle starts at 52.
    SWP label = pos(264);
    ASSERT_GT(label.x + label.cx, pos(265).x + 10);
    POINTL at { pos(265).x + 5, pos(265).y + pos(265).cy / 2 };
    session.click(headless::Where(dialog, at));
    EXPECT_EQ(focus_id(), 265) << "the click went through the label to the entry";
    auto image = session.capture(dialog);
    EXPECT_EQ(image.pixels[static_cast<std::size_t>(image.cy - 1 - at.y) * image.cx + at.x], 0xFFFFFFFFu)
        << "the entry's field shows under the label";
}

TEST_F(FitTest, AnAutosizedPushButtonIsALineAndEightPixelsHigh)
{
    EXPECT_EQ(pos(266).cy, line + 8);
    EXPECT_EQ(pos(266).cx, text_width("Find...") + 20);
}

TEST_F(FitTest, FittingKeepsTheOrderOfTheControls)
{
    std::vector<USHORT> ids;
    for (HWND c = WinQueryWindow(dialog, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
        if (USHORT id = WinQueryWindowUShort(c, QWS_ID); id >= 251 && id <= 266)
            ids.push_back(id);
    std::vector<USHORT> expected;
    for (USHORT id = 251; id <= 266; ++id)
        expected.push_back(id);
    EXPECT_EQ(ids, expected) << "the tab order and the groups follow it";
}

}
