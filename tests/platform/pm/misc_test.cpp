// Calls without much state: system values, case mapping, positions and point mapping,
// window words and text, the clipboard, and a scripted run of a program's loop.
#include "kernel/dos.h"
#include "pm_fixture.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Checks single window-system calls by what they return and by what the headless session then
// reports, such as a frame's title or the clipboard's text. The fixture starts the session, the
// anchor block and the queue before each test, and the tests build their windows through child()
// and frame(). Two tests use plain TEST instead, because they check calls made with no window
// system started by the fixture. For the last test, run_script drives LoopProgram, and the count
// of dispatched messages comes back as its result.
class MiscTest : public PmTest { };

TEST_F(MiscTest, SystemValues)
{
    // The final row asks for 9999 and expects 0, so an id the system does not know yields zero.
    // The id is added to the failure text because one expectation serves all rows.
    struct Case {
        LONG id;
        LONG value;
        // clang-format off
    } const cases[] = {
        { SV_CXSCREEN, 1024 }, { SV_CYSCREEN, 768 },    { SV_CXDLGFRAME, 3 },     { SV_CYDLGFRAME, 3 },
        { SV_CYTITLEBAR, 25 }, { SV_DBLCLKTIME, 500 }, { SV_CXDBLCLK, 4 },       { SV_CYDBLCLK, 4 },
        { SV_CXMOTIONSTART, 4 }, { SV_CYMOTIONSTART, 4 }, { 9999, 0 },
    };
    // clang-format on
    for (auto const& c : cases)
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, c.id), c.value) << c.id;
}

TEST(WinUpper, AsciiLettersInPlaceWithoutAnAnchorBlock)
{
    // A writable array, since the conversion happens in place. The last byte lies outside ASCII
    // and must survive unchanged, and the return value is the length, here 22.
    char text[] = "c:\\os2\\swapper.dat 1a\xe4";
    EXPECT_EQ(WinUpper(NULLHANDLE, 0, 0, text), std::strlen(text));
    EXPECT_STREQ(text, "C:\\OS2\\SWAPPER.DAT 1A\xe4");
    EXPECT_EQ(WinUpper(NULLHANDLE, 0, 0, nullptr), 0u);
}

// A send from another thread while no window thread runs fails at once instead of waiting.
TEST(WinSendMsg, WithoutAWindowThreadFailsQuietly)
{
    // Starts as 1 so that the null expected below can only come from the send itself. The join
    // makes it safe to read the result here.
    MRESULT result = MPFROMLONG(1);
    std::thread other([&] { result = WinSendMsg(0x12345, WM_USER, nullptr, nullptr); });
    other.join();
    EXPECT_EQ(result, nullptr);
}

TEST_F(MiscTest, PositionsAndPointMapping)
{
    HWND top = child(HWND_DESKTOP, 100, 200, 300, 100);
    HWND a = child(top, 10, 20, 50, 50, 1);
    HWND b = child(top, 100, 20, 50, 50, 2);
    SWP swp {};
    ASSERT_TRUE(WinQueryWindowPos(a, &swp));
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(swp.cx, 50);
    EXPECT_EQ(swp.cy, 50);
    EXPECT_EQ(swp.hwnd, a);
    EXPECT_TRUE(swp.fl & SWP_SHOW);
    // Both children were created with HWND_TOP, so b was put in front of a, and a's position names
    // b as the window it lies behind.
    EXPECT_EQ(swp.hwndInsertBehind, b) << "b, made later, is above a";
    RECTL r {};
    // The rectangle is in the window's own coordinates: it starts at 0 although a sits at 10, 20
    // in its parent.
    WinQueryWindowRect(a, &r);
    EXPECT_EQ(r.xRight, 50);
    EXPECT_EQ(r.xLeft, 0);

    // Window a starts at 100 + 10, 200 + 20 on the desktop, so the points become 110, 220 and 115,
    // 225. The second call maps those results on into b, which starts at 200, 220, and 115, 225
    // turns into -85, 5.
    POINTL p[2] = { { 0, 0 }, { 5, 5 } };
    WinMapWindowPoints(a, HWND_DESKTOP, p, 2);
    EXPECT_EQ(p[0].x, 110);
    EXPECT_EQ(p[0].y, 220);
    WinMapWindowPoints(HWND_DESKTOP, b, p, 2);
    EXPECT_EQ(p[1].x, -85);
    EXPECT_EQ(p[1].y, 5);
}

TEST_F(MiscTest, WindowWordsAndText)
{
    HWND w = child(HWND_DESKTOP, 0, 0, 10, 10, 42);
    int value = 0;
    EXPECT_TRUE(WinSetWindowPtr(w, QWP_USER, &value));
    EXPECT_TRUE(WinSetWindowPtr(w, 8, &w));
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_USER), &value);
    EXPECT_EQ(WinQueryWindowPtr(w, 8), &w);
    // The class was registered with 16 extra bytes. An eight-byte pointer at offset 8 ends exactly
    // at 16, while one at 12 would run to 20 and must be refused.
    EXPECT_FALSE(WinSetWindowPtr(w, 12, &value)) << "beyond the class's 16 bytes";
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 42);
    EXPECT_TRUE(WinQueryWindowULong(w, QWL_STYLE) & WS_VISIBLE);

    WinSetWindowText(w, "hello world");
    // Room for five characters and the terminator. The text is cut to fit, and the returned length
    // leaves the terminator out.
    char small[6];
    EXPECT_EQ(WinQueryWindowText(w, sizeof small, small), 5);
    EXPECT_STREQ(small, "hello");
}

TEST_F(MiscTest, FrameTitleReachesTheBackend)
{
    // frame() gives the window the title "Test", so finding "Renamed" in the session proves that
    // the later change was passed on.
    HWND f = frame(FCF_DLGBORDER | FCF_TASKLIST);
    WinSetWindowText(f, "Renamed");
    EXPECT_EQ(session.title(f), "Renamed");
}

// Copies the text with its terminator into a new shared block. The tests hand the block's address
// to the clipboard and expect a query to return that same address.
char* shared_text(char const* text)
{
    void* block = nullptr;
    DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(std::strlen(text) + 1), 0x13);
    std::strcpy(static_cast<char*>(block), text);
    return static_cast<char*>(block);
}

TEST_F(MiscTest, ClipboardTakesOneTextBlockAtATime)
{
    EXPECT_FALSE(WinSetClipbrdData(hab, 1, CF_TEXT, CFI_POINTER)) << "not open";
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_FALSE(WinOpenClipbrd(hab)) << "already open";
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    char* first = shared_text("first\n");
    EXPECT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(first), CF_TEXT, CFI_POINTER));
    // The clipboard is not emptied in between, so setting the same format again must replace the
    // first block.
    char* second = shared_text("Mail: 3\n");
    EXPECT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(second), CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), reinterpret_cast<std::uintptr_t>(second));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_FALSE(WinCloseClipbrd(hab));
    EXPECT_EQ(session.clipboard_text(), "Mail: 3\n");
}

// Reading gives whatever the desktop's clipboard holds: another program's text, or ours.
TEST_F(MiscTest, ClipboardReadsAnotherOwnersText)
{
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u) << "not open";
    session.set_clipboard_text("from elsewhere \u00e9\u20ac");
    ASSERT_TRUE(WinOpenClipbrd(hab));
    auto const* text = reinterpret_cast<char const*>(WinQueryClipbrdData(hab, CF_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "from elsewhere \u00e9\u20ac");
    EXPECT_EQ(WinQueryClipbrdData(hab, 99), 0u) << "only text";
    // Ours, taken back by us: bytes that are not UTF-8 go out as Latin-1.
    char* ours = shared_text("caf\xe9");
    EXPECT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(ours), CF_TEXT, CFI_POINTER));
    EXPECT_EQ(session.clipboard_text(), "caf\u00e9");
    // Reading back our own data gives the original block with its Latin-1 byte, not the converted
    // text the desktop sees.
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), reinterpret_cast<std::uintptr_t>(ours));
    // The desktop's text is now gone, so the block we set earlier must no longer be offered, even
    // though the clipboard is still open.
    session.set_clipboard_text("");
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u) << "an empty clipboard";
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

// A program's own loop, driven by a script through the idle hook.
int LoopProgram()
{
    // WinGetMsg returns FALSE for WM_QUIT, so the message that ends the loop is not counted.
    QMSG qmsg;
    int dispatched = 0;
    while (WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(NULLHANDLE, &qmsg);
        ++dispatched;
    }
    return dispatched;
}

TEST_F(MiscTest, ScriptedRunOfAProgramLoop)
{
    HWND w = child(HWND_DESKTOP, 0, 0, 10, 10);
    // Handles what creating the window left behind, so the loop below counts only the message
    // posted by the script.
    session.pump();
    std::vector<int> steps_run;
    int result = session.run_script({ [&] {
                                         steps_run.push_back(1);
                                         WinPostMsg(w, WM_USER, nullptr, nullptr);
                                     },
                                        [&] { steps_run.push_back(2); } },
        LoopProgram);
    EXPECT_EQ(steps_run, (std::vector<int> { 1, 2 }));
    // The first step posts one message and the second posts none, so one dispatch is expected.
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(pm::idle_hook_starved());
}

}
