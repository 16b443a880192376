// Buttons and statics in the gallery: the mark and the notice of each button kind, the
// dialog codes, the focus mark, sizing to the text, group boxes that paint only their frame
// and title, centred text and an icon from "#1".
#include "dialog_fixture.h"
#include "gallery.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The image stores its top row first while window coordinates count up from the bottom, so y is
// flipped: in an image 100 high, y 0 is row 99. There is no range check, so the point must lie
// inside the image. The result keeps its top byte, which the colour constants below therefore
// include.
std::uint32_t pixel(display::Image const& image, LONG x, LONG pm_y)
{
    return image.pixels[static_cast<std::size_t>(image.cy - 1 - pm_y) * image.cx + x];
}

// Notes each command and control notice before passing it on, so a command is recorded even though
// GalleryDlgProc may swallow it. Notices are packed with the id in the high half and the code in
// the low half, the form the expected lists use.
MRESULT RecordingGalleryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        g_heard.commands.push_back(SHORT1FROMMP(mp1));
    if (msg == WM_CONTROL)
        g_heard.controls.push_back(SHORT1FROMMP(mp1) << 16 | SHORT2FROMMP(mp1));
    return GalleryDlgProc(hwnd, msg, mp1, mp2);
}

class GalleryTest : public DialogTest {
public:
    // Loads and shows the gallery with the keep-open flag already set, so that a push button's
    // command does not reach the default dialog procedure, which would dismiss the dialog. What
    // was heard is cleared last, dropping the notices that loading and showing produced.
    GalleryTest()
    {
        g_gallery_keeps_open = true;
        gallery = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, RecordingGalleryProc, NULLHANDLE, IDD_GALLERY, nullptr);
        WinShowWindow(gallery, TRUE);
        session.pump();
        g_heard = {};
    }
    // Runs before the base class destructor, so the dialog is gone before its message queue is.
    // The flag is global and has to be put back for other users of the gallery.
    ~GalleryTest() override
    {
        WinDestroyWindow(gallery);
        g_gallery_keeps_open = false;
    }

    SWP pos(ULONG id) const
    {
        SWP swp {};
        WinQueryWindowPos(item(gallery, id), &swp);
        return swp;
    }
    // A point of a control, in screen terms for the harness.
    headless::Where at(ULONG id, LONG x, LONG y) const { return { item(gallery, id), POINTL { x, y } }; }
    // The control's pixels, as a part of the dialog's capture.
    display::Image capture() const { return session.capture(gallery); }
    // Maps the control's lower left corner into the gallery's coordinates, the same ones its
    // capture is read in.
    POINTL origin(ULONG id) const
    {
        POINTL p { 0, 0 };
        WinMapWindowPoints(item(gallery, id), gallery, &p, 1);
        return p;
    }
    // Counts exact matches only, over the control's whole rectangle in the gallery's capture.
    // Pixels that another window draws within that rectangle count as well.
    int count(display::Image const& image, ULONG id, std::uint32_t colour) const
    {
        SWP s = pos(id);
        POINTL o = origin(id);
        int n = 0;
        for (LONG y = 0; y < s.cy; ++y)
            for (LONG x = 0; x < s.cx; ++x)
                n += pixel(image, o.x + x, o.y + y) == colour;
        return n;
    }

    HWND gallery { NULLHANDLE };
};

constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t yellow = 0xFFFFFF00u;
constexpr std::uint32_t face = 0xFFCCCCCCu;

// One action on one button and everything it should cause. The notice and command lists are
// compared whole, so an empty list means that none may arrive, and a duplicate fails too.
struct ButtonCase {
    char const* name;
    ULONG id;
    bool by_space; // the space bar on the focused button, else a click on its mark
    std::vector<std::pair<ULONG, USHORT>> checks; // (id, check) afterwards
    std::vector<ULONG> controls;
    std::vector<ULONG> commands;
};

TEST_F(GalleryTest, EachButtonKindMarksAndNotifies)
{
    // All rows act on the same gallery, so their order matters. The auto check box starts marked,
    // so the click clears it and the space bar marks it again; GID_ONE starts marked, loses the
    // mark to GID_TWO and then takes it back.
    ButtonCase const cases[] = {
        { "auto check box, click", GID_AUTOCHECK, false, { { GID_AUTOCHECK, 0 } }, { GID_AUTOCHECK << 16 | BN_CLICKED },
            {} },
        { "auto check box, space", GID_AUTOCHECK, true, { { GID_AUTOCHECK, 1 } }, { GID_AUTOCHECK << 16 | BN_CLICKED },
            {} },
        { "plain check box only notifies", GID_CHECK, false, { { GID_CHECK, 0 } }, { GID_CHECK << 16 | BN_CLICKED },
            {} },
        { "plain check box, space", GID_CHECK, true, { { GID_CHECK, 0 } }, { GID_CHECK << 16 | BN_CLICKED }, {} },
        { "auto radio takes the mark from its group", GID_TWO, false, { { GID_TWO, 1 }, { GID_ONE, 0 } },
            { GID_TWO << 16 | BN_CLICKED }, {} },
        { "auto radio, space", GID_ONE, true, { { GID_ONE, 1 }, { GID_TWO, 0 } }, { GID_ONE << 16 | BN_CLICKED }, {} },
        { "plain radio only notifies", GID_RADIO, false, { { GID_RADIO, 0 } }, { GID_RADIO << 16 | BN_CLICKED }, {} },
        { "push button commands", GID_PUSH, false, {}, {}, { GID_PUSH } },
        { "push button, space", GID_PUSH, true, {}, {}, { GID_PUSH } },
    };
    for (auto const& c : cases) {
        // Without this, notices from earlier rows would remain in the lists.
        g_heard = {};
        if (c.by_space) {
            WinSetFocus(HWND_DESKTOP, item(gallery, c.id));
            session.key(VK_SPACE);
        } else {
            // Six pixels in from the left, at half height, falls on the mark of a check box or
            // radio button; on a push button it is simply inside.
            session.click(at(c.id, 6, pos(c.id).cy / 2));
        }
        for (auto [id, check] : c.checks)
            EXPECT_EQ(checked(gallery, id), check) << c.name << ": check of " << id;
        EXPECT_EQ(g_heard.controls, c.controls) << c.name;
        EXPECT_EQ(g_heard.commands, c.commands) << c.name;
    }
    // Clicks and keys left this box unmarked above, as marking it is up to the program; the
    // message is how a program does so.
    WinSendDlgItemMsg(gallery, GID_CHECK, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    EXPECT_EQ(checked(gallery, GID_CHECK), 1) << "BM_SETCHECK sets the plain box's mark";
}

TEST_F(GalleryTest, ControlsAnswerTheirDialogCodes)
{
    // DID_OK also answers DLGC_DEFAULT because the template gives it BS_DEFAULT. Group boxes and
    // icons answer as plain statics.
    std::pair<ULONG, ULONG> const cases[] = {
        { GID_AUTOCHECK, DLGC_BUTTON | DLGC_CHECKBOX },
        { GID_ONE, DLGC_BUTTON | DLGC_RADIOBUTTON },
        { GID_PUSH, DLGC_BUTTON | DLGC_PUSHBUTTON },
        { DID_OK, DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT },
        { GID_CENTRED, DLGC_STATIC },
        { GID_BUTTONS, DLGC_STATIC },
        { GID_ICON, DLGC_STATIC },
    };
    for (auto [id, code] : cases)
        EXPECT_EQ(
            LONGFROMMR(WinSendDlgItemMsg(gallery, id, WM_QUERYDLGCODE, nullptr, nullptr)), static_cast<LONG>(code))
            << id;
}

TEST_F(GalleryTest, TheFocusedButtonShowsAMark)
{
    for (ULONG id : { GID_PUSH, GID_AUTOCHECK, GID_TWO }) {
        // The label can be black too, so the count is first taken with the focus set to the dialog
        // and only the increase is tested.
        WinSetFocus(HWND_DESKTOP, gallery);
        session.pump();
        int without = count(capture(), id, black);
        WinSetFocus(HWND_DESKTOP, item(gallery, id));
        session.pump();
        EXPECT_GT(count(capture(), id, black), without + 10) << id;
    }
}

TEST_F(GalleryTest, AnAutosizedButtonTakesTheSizeOfItsText)
{
    // The template gives this button a size of 0 by 0, so whatever size it has comes from its
    // text.
    SWP sized = pos(GID_SIZED);
    EXPECT_GT(sized.cx, 40);
    EXPECT_GT(sized.cy, 14);
    HWND longer = WinCreateWindow(gallery, WC_BUTTON, "A much longer label than that", WS_VISIBLE | BS_AUTOSIZE, 10, 10,
        0, 0, gallery, HWND_TOP, 999, nullptr, nullptr);
    SWP l {};
    WinQueryWindowPos(longer, &l);
    EXPECT_GT(l.cx, sized.cx + 50);
    EXPECT_EQ(l.cy, sized.cy) << "one line of the same font";
    // The autosize style is set here too, but the size given is not zero, so it is kept.
    HWND fixed = WinCreateWindow(gallery, WC_BUTTON, "Fixed", WS_VISIBLE | BS_AUTOSIZE, 10, 10, 33, 21, gallery,
        HWND_TOP, 998, nullptr, nullptr);
    WinQueryWindowPos(fixed, &l);
    EXPECT_EQ(l.cx, 33) << "a size of its own stays";
    EXPECT_EQ(l.cy, 21);
}

TEST_F(GalleryTest, AGroupBoxRepaintsOnlyItsFrameAndTitle)
{
    // The recorder and the pixel comparison cover for each other. If the group box painted over
    // the check box and the check box then repainted itself, the pixels would match again, but the
    // recorder would have seen the messages.
    MsgRecorder recorder;
    recorder.watch(item(gallery, GID_AUTOCHECK));
    auto before = capture();
    // The last argument leaves child windows out of the invalid area; the pump then lets the
    // painting happen.
    WinInvalidateRect(item(gallery, GID_BUTTONS), nullptr, FALSE);
    session.pump();
    EXPECT_TRUE(recorder.messages().empty()) << "the check box was not painted again";
    auto after = capture();
    SWP s = pos(GID_AUTOCHECK);
    POINTL o = origin(GID_AUTOCHECK);
    int changed = 0;
    for (LONG y = 0; y < s.cy; ++y)
        for (LONG x = 0; x < s.cx; ++x)
            changed += pixel(before, o.x + x, o.y + y) != pixel(after, o.x + x, o.y + y);
    EXPECT_EQ(changed, 0) << "the group box painted over the check box inside it";
    EXPECT_GT(count(after, GID_BUTTONS, black), 30) << "its title is there";
}

TEST_F(GalleryTest, CentredTextAndTheIconFromItsResource)
{
    auto image = capture();
    SWP s = pos(GID_CENTRED);
    POINTL o = origin(GID_CENTRED);
    // Starting values for an empty range: the first pixel that is not background replaces both.
    // With no such pixel, right stays at -1 and the assertion below stops the test before a middle
    // is worked out.
    LONG left = s.cx, right = -1;
    for (LONG y = 0; y < s.cy; ++y)
        for (LONG x = 0; x < s.cx; ++x)
            if (pixel(image, o.x + x, o.y + y) != face) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no text";
    // Compares the middle of the drawn text with that of the control. Text from 60 to 140 in a
    // control 200 wide, for instance, has its middle at 100 and is off by 0; up to 2 pixels are
    // allowed.
    EXPECT_LE(std::abs((left + right) / 2 - s.cx / 2), 2) << "text from " << left << " to " << right;
    // Every yellow pixel of the 32 x 32 icon shows, in the middle of the static.
    EXPECT_EQ(count(image, GID_ICON, yellow), 448);
    SWP icon = pos(GID_ICON);
    POINTL io = origin(GID_ICON);
    // Half the width less 16 is where a centred icon 32 wide begins, and 2 more steps inside it.
    // In a static 60 wide that is x 16.
    EXPECT_EQ(pixel(image, io.x + icon.cx / 2 - 16 + 2, io.y + icon.cy / 2), yellow);
}

TEST_F(GalleryTest, TheGalleryAsAPicture)
{
    // An empty variable counts as unset. An existing directory is no error for create_directories,
    // so repeated runs write to the same place.
    char const* env = std::getenv("ORVEL_ARTIFACTS");
    std::string dir = env && *env ? env : "/tmp/orvel-artifacts";
    std::filesystem::create_directories(dir);
    // Fixes where the focus mark appears in the picture.
    WinSetFocus(HWND_DESKTOP, item(gallery, GID_AUTOCHECK));
    session.pump();
    EXPECT_TRUE(session.capture_png(gallery, dir + "/gallery.png"));
}

}
