// A change of the screen's resolution while the bar runs (an output's scale changed under a
// compositor): the bar goes on at the new resolution, in the same place, about as it would
// start there.
#include "bar/app.h"

namespace {

using Resolution = App;

struct Look {
    display::Rect frame;
    SWP button;
    LONG title_row;
    LONG text_width;
    BITMAPINFOHEADER envelope;
};

Look look()
{
    Look l {};
    SWP swp {};
    WinQueryWindowPos(App::frame(), &swp);
    l.frame = { swp.x, swp.y, swp.cx, swp.cy };
    WinQueryWindowPos(hwndButton, &l.button);
    SWP title {};
    WinQueryWindowPos(WinWindowFromID(App::frame(), FID_TITLEBAR), &title);
    l.title_row = title.cy;
    HPS hps = WinGetPS(hwndMain);
    POINTL box[TXTBOX_COUNT] {};
    GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(szBar)), szBar, TXTBOX_COUNT, box);
    WinReleasePS(hps);
    l.text_width = box[TXTBOX_BOTTOMRIGHT].x;
    l.envelope.cbFix = sizeof l.envelope;
    GpiQueryBitmapParameters(hbm, &l.envelope);
    return l;
}

TEST_F(Resolution, TheBarGoesOnAtANewResolution)
{
    settings.fHideFrameCtls = 0;
    // What the bar is when it starts at 192 dpi on a screen of twice the pixels.
    settings.swp.x = 200;
    settings.swp.y = 400;
    session.set_screen({ 2048, 1536 });
    session.set_dpi(192);
    Look started {};
    run({ [&] { started = look(); } });

    settings.swp.x = 100;
    settings.swp.y = 200;
    session.set_screen({ 1024, 768 });
    session.set_dpi(96);
    Look before {};
    Look after {};
    display::Rect shown {};
    run({ [&] {
             before = look();
             session.driver()->inject_resolution_change({ 2048, 1536 }, 192);
         },
        [&] {
            after = look();
            shown = frame_rect();
        } });

    EXPECT_LT(before.text_width * 3 / 2, after.text_width) << "the text is measured at the new resolution";
    EXPECT_NEAR(after.text_width, started.text_width, 4);
    EXPECT_EQ(after.frame.x, 200) << "the same place on the screen";
    EXPECT_EQ(after.frame.y, 400);
    EXPECT_NEAR(after.frame.cx, started.frame.cx, 6);
    EXPECT_NEAR(after.frame.cy, started.frame.cy, 2);
    EXPECT_EQ(after.title_row, started.title_row) << "the frame controls laid out anew";
    EXPECT_EQ(after.button.cx, started.button.cx);
    EXPECT_EQ(after.button.cy, started.button.cy);
    EXPECT_GE(after.button.x, after.text_width) << "the button beside the text, not over it";
    EXPECT_EQ(after.envelope.cx, started.envelope.cx) << "the envelope made again at the new size";
    EXPECT_EQ(after.envelope.cy, started.envelope.cy);
    EXPECT_EQ(shown.cx, after.frame.cx) << "the backend has the new size";
    EXPECT_EQ(myset.swp.x, 200) << "the saved place counts the new pixels";
}

}
