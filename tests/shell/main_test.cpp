// The real start-up, loop and teardown: drive count, the frame as the settings ask for it,
// closing from the menu, and a close that can't save.
#include "bar/app.h"
#include "resources/ids.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Drive = kernel::FakeKernel::Drive;

std::vector<unsigned char> read_bytes(char const* path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

LONG le32(std::vector<unsigned char> const& b, std::size_t at)
{
    return static_cast<LONG>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24);
}

// The top-level windows of a role with the given title.
int count_top_levels(headless::Session const& session, display::Role role, std::string const& title)
{
    int n = 0;
    for (auto t : session.driver()->top_levels()) {
        auto info = session.driver()->info(t);
        if (info && info->visible && info->role == role && info->title == title)
            ++n;
    }
    return n;
}

using Program = App;

TEST_F(Program, DriveCountFromTheDriveMap)
{
    struct Case {
        char const* name;
        char absent; // the first letter not present, 0 for none
        ULONG count;
    } const cases[] = {
        { "no A:", 'A', 0 },
        { "A: to E:, F: absent, G: present", 'F', 5 },
        { "A: to Z:", 0, 26 },
        { "A: alone", 'B', 1 },
    };
    // "A: alone" comes last: each case puts back only A:.
    for (auto const& c : cases) {
        for (char letter = 'D'; letter <= 'Z'; ++letter)
            kernel.drive(letter) = Drive::no_medium();
        if (c.absent)
            kernel.drive(c.absent) = Drive {};
        ULONG seen = 99;
        EXPECT_EQ(run({ [&] { seen = i; } }), 0) << c.name;
        EXPECT_EQ(seen, c.count) << c.name;
        kernel.drive('A') = Drive::no_medium();
    }
}

// The title and the window-list entry in both cases; the controls and 25 pixels of title
// bar only when they are not hidden, with the client the same size either way.
TEST_F(Program, FrameAsTheSettingsAskForIt)
{
    struct Seen {
        std::string title;
        bool in_window_list { false };
        bool titlebar { false }, sysmenu { false }, minmax { false };
        display::Rect frame;
        RECTL client {};
    } seen[2];
    for (LONG hide : { 1, 0 }) {
        settings.fHideFrameCtls = hide;
        Seen& s = seen[hide];
        EXPECT_EQ(run({ [&] {
            s.title = session.title(frame());
            s.in_window_list = session.info(frame())->in_window_list;
            s.titlebar = WinWindowFromID(frame(), FID_TITLEBAR) != NULLHANDLE;
            s.sysmenu = WinWindowFromID(frame(), FID_SYSMENU) != NULLHANDLE;
            s.minmax = WinWindowFromID(frame(), FID_MINMAX) != NULLHANDLE;
            s.frame = frame_rect();
            s.client = client_rect();
        } }),
            0);
    }
    for (LONG hide : { 1, 0 }) {
        SCOPED_TRACE(hide ? "controls hidden" : "controls shown");
        EXPECT_EQ(seen[hide].title, "Orvel 0.7");
        EXPECT_TRUE(seen[hide].in_window_list);
        EXPECT_EQ(seen[hide].titlebar, !hide);
        EXPECT_EQ(seen[hide].sysmenu, !hide);
        EXPECT_EQ(seen[hide].minmax, !hide);
    }
    EXPECT_EQ(seen[0].frame.cy, seen[1].frame.cy + 25);
    EXPECT_EQ(seen[0].frame.cx, seen[1].frame.cx);
    EXPECT_EQ(seen[0].frame.x, 20);
    EXPECT_EQ(seen[0].frame.y, 200);
    EXPECT_EQ(seen[0].client.xRight, seen[1].client.xRight);
    EXPECT_EQ(seen[0].client.yTop, seen[1].client.yTop);
}

// Moved by a drag, closed from the context menu: the file holds the new corner, and the
// next start comes up there.
TEST_F(Program, CloseFromTheMenuSavesThePositionForTheNextStart)
{
    SWP moved {};
    int rc = run({
        [&] { drag_bar_by(100, 150); },
        [&] {
            moved = frame_pos();
            session.right_click(on_client(30, 7));
        },
        [&] {
            ASSERT_TRUE(WinIsWindowVisible(hwndMenu));
            // The last item, Close, sits just above the menu's bottom edge.
            session.click(headless::Where(hwndMenu, POINTL { 12, 8 }));
        },
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(moved.x, 120);
    EXPECT_EQ(moved.y, 350);

    auto bytes = read_bytes(SettingsFileName);
    ASSERT_EQ(bytes.size(), 1176u);
    EXPECT_EQ(le32(bytes, 0x10), 120);
    EXPECT_EQ(le32(bytes, 0x0C), 350);
    EXPECT_EQ(dir.entries(), std::vector<std::string> { "orvel.cnf" });

    display::Rect again {};
    EXPECT_EQ(run({ [&] { again = frame_rect(); } }, false), 0);
    EXPECT_EQ(again.x, 120);
    EXPECT_EQ(again.y, 350);
}

// The settings can't be written: a non-empty directory stands where "orvel.cnf" goes, so
// replacing it fails even for root, whom file permissions would not stop.
TEST_F(Program, CloseThatCannotSaveShowsTheBoxOnceAndEnds)
{
    int boxes = 0;
    auto dismiss = [&] {
        boxes += count_top_levels(session, display::Role::MessageBox, "file error")
            + count_top_levels(session, display::Role::Dialog, "file error");
        session.key(VK_ENTER);
    };
    int rc = run(
        {
            [&] {
                std::filesystem::remove(SettingsFileName);
                std::filesystem::create_directory(SettingsFileName);
                std::ofstream(std::string(SettingsFileName) + "/keep") << "x";
                // Sent, not clicked: the loop must see the WM_QUIT that Close posts.
                WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CLOSE), nullptr);
            },
            dismiss,
            dismiss, // only for a second box
            dismiss,
        },
        true, 2);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFileName));
    EXPECT_EQ(dir.entries(), std::vector<std::string> { "orvel.cnf" });

    // The next start finds no file it can read there and takes the defaults.
    SETTINGS loaded {};
    display::Rect at {};
    bool titlebar = true;
    boxes = 0;
    run(
        {
            [&] {
                loaded = myset;
                at = frame_rect();
                titlebar = WinWindowFromID(frame(), FID_TITLEBAR) != NULLHANDLE;
                WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CLOSE), nullptr);
            },
            dismiss, // this run can't save either
        },
        false);
    EXPECT_EQ(boxes, 1);
    SETTINGS defaults {};
    SetDefaultSettings(defaults);
    EXPECT_EQ(std::memcmp(&loaded, &defaults, sizeof defaults), 0);
    EXPECT_FALSE(titlebar);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 200);
}

}
