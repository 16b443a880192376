// The file dialog over a fixture folder tree (the host kernel with the fixture as its root):
// what it lists, entering folders by double click, Backspace and a typed name, choosing a
// file, and Cancel, each driven as a user would while the dialog's own loop runs.
#include "controls/controls.h"
#include "controls/listbox_metrics.h"
#include "fixture.h"
#include "kernel/host/host_kernel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two folders up from this source file, then down into kernel/fixtures/listing. The path is fixed
// when the test is compiled, so the source tree must still be there when it runs, and moving this
// file breaks it.
std::string const fixture
    = (fs::path(__FILE__).parent_path().parent_path() / "kernel" / "fixtures" / "listing").string();

class FileDialogTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The dialog reads folders through the current kernel, so this has to be set before a test
        // opens one. TearDown clears it while host still exists, since members are destroyed only
        // after TearDown.
        kernel::set_current(&host);
        owner = plain_window(100, 100, 200, 100);
    }
    void TearDown() override { kernel::set_current(nullptr); }

    // Looked up anew on each call because the dialog exists only while run() is inside WinFileDlg;
    // the result is null once it has closed.
    HWND dialog() const { return shown_top_level(display::Role::Dialog); }
    HWND list() const { return WinWindowFromID(dialog(), controls::FILEDLG_LIST); }

    // The list's items, joined by blanks.
    std::string items() const
    {
        std::string out;
        auto n = LONGFROMMR(WinSendMsg(list(), LM_QUERYITEMCOUNT, nullptr, nullptr));
        for (ULONG i = 0; i < n; ++i) {
            char text[64] = {};
            // The first parameter packs the item's index and the size of the buffer.
            WinSendMsg(list(), LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text), text);
            // With a blank as separator, a name that contains one could not be told from two
            // items; the expected strings rely on names without blanks.
            out += (i ? " " : "") + std::string(text);
        }
        return out;
    }
    std::string item_text(ULONG id) const
    {
        char text[CCHMAXPATH] = {};
        WinQueryDlgItemText(dialog(), id, sizeof text, text);
        return text;
    }
    // The middle of item index's row, with the list scrolled to the top.
    headless::Where row(LONG index) const
    {
        SWP swp = position(list());
        // Uses the control's own layout functions and the list's current size, so the click
        // positions follow the real rows and not a copy of the arithmetic.
        auto layout = controls::listbox_layout(swp.cx, swp.cy, 15 + 2);
        RECTL r = controls::listbox_row(layout, 0, index);
        return { list(), POINTL { r.xLeft + 20, (r.yBottom + r.yTop) / 2 } };
    }
    void press(ULONG id)
    {
        // Only the size is used: a click takes coordinates of the button itself, so half the width
        // and height is its middle.
        SWP swp = position(WinWindowFromID(dialog(), id));
        session.click({ WinWindowFromID(dialog(), id), POINTL { swp.cx / 2, swp.cy / 2 } });
    }

    void type(std::string const& text)
    {
        // One key per byte, so this suits ASCII names only. The keys go to the window that has the
        // focus; a step must move it to the entry first.
        for (char c : text)
            session.key(c);
    }

    // Runs the dialog from start, taking the steps while its loop waits.
    FILEDLG run(char const* start, std::vector<std::function<void()>> steps)
    {
        FILEDLG fd {};
        fd.cbSize = sizeof fd;
        fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
        fd.pszTitle = const_cast<char*>("Choose the mail reader");
        std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", start);
        // Neither DID_OK nor DID_CANCEL, so a result that the dialog never stored cannot pass for
        // one of them.
        fd.lReturn = 77;
        // WinFileDlg returns only when the dialog closes, so the last step has to close it. The
        // callback refers to fd, which holds the start name going in and the chosen name coming
        // out.
        session.run_script(std::move(steps), [&] { return WinFileDlg(HWND_DESKTOP, owner, &fd) ? 0 : 1; });
        return fd;
    }

    kernel::HostKernel host { kernel::HostOptions { fixture, fixture } };
    HWND owner { NULLHANDLE };
};

TEST_F(FileDialogTest, DoubleClicksEnterAFolderAndChooseAFile)
{
    // The steps only collect what they see; the checks follow after run(), where ASSERT can end
    // the test and not just one step.
    std::vector<std::string> seen;
    // Starts as true, so the check for false also fails if the step that sets it never ran.
    bool owner_enabled = true;
    auto fd = run("/",
        {
            [&] {
                seen.push_back(items());
                seen.push_back(item_text(controls::FILEDLG_FOLDER));
                owner_enabled = WinIsWindowEnabled(owner);
                EXPECT_EQ(session.title(dialog()), "Choose the mail reader");
                EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list()) << "the list takes the focus first";
            },
            [&] { session.double_click(row(0)); }, // Apps/
            [&] {
                seen.push_back(items());
                seen.push_back(item_text(controls::FILEDLG_FOLDER));
            },
            [&] { session.double_click(row(2)); }, // Mutt.sh
        });
    // Guards the indexing below: each of the two looking steps adds a listing and a folder name.
    ASSERT_EQ(seen.size(), 4u);
    // Order ignores case: a.txt, B.TXT, c.doc. The root has no ".." entry, so Apps/ is row 0
    // there, while in /Apps the ".." shifts the files and Mutt.sh is row 2.
    EXPECT_EQ(seen[0], "Apps/ Docs/ Empty/ a.txt B.TXT c.doc noext") << "folders first; no hidden entries";
    EXPECT_EQ(seen[1], "/");
    EXPECT_EQ(seen[2], ".. mailer Mutt.sh");
    EXPECT_EQ(seen[3], "/Apps");
    EXPECT_FALSE(owner_enabled) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, "/Apps/Mutt.sh");
    EXPECT_FALSE(dialog()) << "gone";
}

TEST_F(FileDialogTest, OutcomesAsAUserGetsThem)
{
    struct Row {
        char const* name;
        char const* start;
        // Each list must end with a step that closes the dialog, or run() would not return.
        std::vector<std::function<void()>> steps;
        ULONG result;
        // On Cancel this equals start, even where the dialog had to open another folder, as with
        // /Nowhere/deeper/x.txt.
        char const* file; // szFullFile afterwards
    };
    // The paths show how a start name is taken: "/Docs" and "/Docs/" open that folder, a file name
    // opens its folder and fills the entry. In /Docs the list is "..", Old/, notes.txt,
    // readme.TXT, hence index 3 for the last. The typed "docs/../Docs/Old" ends as "/Docs/Old",
    // with "docs" found regardless of case.
    Row const rows[] = {
        { "Cancel leaves the name", "/Docs/notes.txt", { [&] { press(DID_CANCEL); } }, DID_CANCEL, "/Docs/notes.txt" },
        { "Esc cancels", "/", { [&] { session.key(VK_ESC); } }, DID_CANCEL, "/" },
        { "the given file is in the entry: Enter takes it", "/Docs/readme.TXT",
            { [&] { EXPECT_EQ(item_text(controls::FILEDLG_NAME), "readme.TXT"); },
                [&] {
                    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list(), LM_QUERYSELECTION, nullptr, nullptr)), 3) << "selected";
                },
                [&] { session.key(VK_ENTER); } },
            DID_OK, "/Docs/readme.TXT" },
        { "a click puts a file's name in the entry, OK takes it", "/Docs/",
            { [&] { session.click(row(3)); }, // .. Old/ notes.txt readme.TXT
                [&] { EXPECT_EQ(item_text(controls::FILEDLG_NAME), "readme.TXT"); }, [&] { press(DID_OK); } },
            DID_OK, "/Docs/readme.TXT" },
        { "Backspace goes up, keys pick and Enter opens", "/Docs",
            { [&] { session.key(VK_BACKSPACE); }, [&] { EXPECT_EQ(item_text(controls::FILEDLG_FOLDER), "/"); },
                [&] { session.key(VK_END); }, [&] { session.key(VK_ENTER); } },
            DID_OK, "/noext" },
        { "a folder typed into the entry is entered; Backspace there edits", "/",
            { [&] { session.key(VK_TAB); }, [&] { type("docs/../Docs/Oldx"); }, [&] { session.key(VK_BACKSPACE); },
                [&] { EXPECT_EQ(item_text(controls::FILEDLG_NAME), "docs/../Docs/Old"); },
                [&] { session.key(VK_ENTER); }, [&] { EXPECT_EQ(item_text(controls::FILEDLG_FOLDER), "/Docs/Old"); },
                [&] { EXPECT_EQ(items(), ".. 1999.txt"); },
                [&] { WinSetDlgItemText(dialog(), controls::FILEDLG_NAME, "1999.txt"); }, [&] { press(DID_OK); } },
            DID_OK, "/Docs/Old/1999.txt" },
        { "a name that is not there keeps the dialog open", "/",
            { [&] { WinSetDlgItemText(dialog(), controls::FILEDLG_NAME, "missing.txt"); }, [&] { press(DID_OK); },
                [&] { EXPECT_TRUE(dialog()); }, [&] { press(DID_CANCEL); } },
            DID_CANCEL, "/" },
        { "a folder that is not there opens its nearest parent", "/Nowhere/deeper/x.txt",
            { [&] { EXPECT_EQ(item_text(controls::FILEDLG_FOLDER), "/"); },
                [&] { EXPECT_EQ(item_text(controls::FILEDLG_NAME), "x.txt"); }, [&] { press(DID_CANCEL); } },
            DID_CANCEL, "/Nowhere/deeper/x.txt" },
    };
    for (auto const& r : rows) {
        // Adds the row's name to failures reported below, since the checks carry no text of their
        // own.
        SCOPED_TRACE(r.name);
        // rows is const and run() takes its steps by value, so each run works on a copy.
        auto fd = run(r.start, r.steps);
        EXPECT_EQ(fd.lReturn, r.result);
        EXPECT_STREQ(fd.szFullFile, r.file);
    }
}

}
