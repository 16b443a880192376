// Presentation parameters: where a query finds them, what it copies, who hears of changes.
#include "pm/gpi.h"
#include "pm_fixture.h"
#include "support/msg_recorder.h"

#include <cstring>

namespace {

// Sets presentation parameters on windows related by parent and owner, then checks what
// WinQueryPresParam finds from one of them. A query names two ids, and it reports the id it found,
// the number of bytes copied and the value itself. The last test also records WM_PRESPARAMCHANGED
// and measures a presentation space, to show that an inherited font reaches drawing.
class PresParamTest : public PmTest { };

ULONG rgb(ULONG value) { return value; }

TEST_F(PresParamTest, QueryLooksAtTheWindowItsOwnerThenItsParents)
{
    HWND grandparent = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND parent = child(grandparent, 0, 0, 50, 50);
    HWND owner = child(HWND_DESKTOP, 200, 0, 10, 10);
    // Made directly because child() uses the parent as owner, and here the two must differ for the
    // search order to show.
    HWND w = WinCreateWindow(parent, PlainClass, "", WS_VISIBLE, 0, 0, 10, 10, owner, HWND_TOP, 1, nullptr, nullptr);
    ULONG v = 0;
    // The assignment yields v itself, so its address can be passed. The same variable is reused
    // for the next calls, so each value must be copied when it is set.
    WinSetPresParam(grandparent, PP_BACKGROUNDCOLOR, 4, &(v = rgb(0x111111)));
    WinSetPresParam(owner, PP_FOREGROUNDCOLOR, 4, &(v = rgb(0x222222)));
    WinSetPresParam(w, PP_FOREGROUNDCOLORINDEX, 4, &(v = 7));

    struct Case {
        char const* name;
        ULONG id1, id2, fs;
        ULONG found;
        ULONG value;
    } const cases[] = {
        { "own, first id", PP_FOREGROUNDCOLORINDEX, PP_FOREGROUNDCOLOR, 0, PP_FOREGROUNDCOLORINDEX, 7 },
        { "own, second id", PP_BACKGROUNDCOLORINDEX, PP_FOREGROUNDCOLORINDEX, 0, PP_FOREGROUNDCOLORINDEX, 7 },
        { "the owner's", PP_FOREGROUNDCOLOR, 0, 0, PP_FOREGROUNDCOLOR, 0x222222 },
        { "a grandparent's", PP_BACKGROUNDCOLOR, 0, 0, PP_BACKGROUNDCOLOR, 0x111111 },
        { "not inherited when asked", PP_BACKGROUNDCOLOR, 0, QPF_NOINHERIT, 0, 0 },
        { "nowhere", PP_BACKGROUNDCOLORINDEX, 0, 0, 0, 0 },
    };
    for (auto const& c : cases) {
        // Starts at 99 so that a failed search has to write 0. The reported id also tells which of
        // the two ids matched.
        ULONG found = 99, value = 0;
        ULONG n = WinQueryPresParam(w, c.id1, c.id2, &found, sizeof value, &value, c.fs);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(n, c.found ? 4u : 0u) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(PresParamTest, CopiesNoMoreThanTheBufferAndKeepsFontsTerminated)
{
    HWND w = child(HWND_DESKTOP, 0, 0, 10, 10);
    // The name has 15 characters and the length covers just those. The query returns 16 because a
    // terminator is added.
    WinSetPresParam(w, PP_FONTNAMESIZE, 15, const_cast<char*>("9.WarpSans Bold")); // no terminator given
    char buffer[65];
    // Filled with x so that a missing terminator would make the string comparison fail.
    std::memset(buffer, 'x', sizeof buffer);
    ULONG found = 0;
    EXPECT_EQ(WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &found, sizeof buffer, buffer, 0), 16u);
    EXPECT_STREQ(buffer, "9.WarpSans Bold");
    char small[4] = {};
    EXPECT_EQ(WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &found, sizeof small, small, 0), 4u);
    // A buffer that is too small is filled completely with no terminator, so the string is built
    // from an explicit length.
    EXPECT_EQ(std::string(small, 4), "9.Wa");
}

TEST_F(PresParamTest, AFontChangeReachesChildrenThatInheritIt)
{
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND inherits = child(top, 0, 0, 10, 10, 1);
    HWND own = child(top, 20, 0, 10, 10, 2);
    WinSetPresParam(own, PP_FONTNAMESIZE, 8, const_cast<char*>("8.Mono"));
    // Watching starts after own got its font, so that earlier change is not in the log.
    MsgRecorder recorder;
    for (HWND h : { top, inherits, own })
        recorder.watch(h);
    recorder.ignore(WM_PAINT);
    WinSetPresParam(top, PP_FONTNAMESIZE, 15, const_cast<char*>("20.DejaVu Sans"));
    EXPECT_EQ(recorder.messages_to(top), (std::vector<ULONG> { WM_PRESPARAMCHANGED }));
    EXPECT_EQ(recorder.messages_to(inherits), (std::vector<ULONG> { WM_PRESPARAMCHANGED }));
    EXPECT_TRUE(recorder.messages_to(own).empty());

    // The presentation space of the inheriting child draws in the parent's font.
    auto em_height = [](HWND hwnd) {
        HPS hps = WinGetPS(hwnd);
        FONTMETRICS fm {};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return fm.lEmHeight;
    };
    HWND plain = child(HWND_DESKTOP, 300, 0, 10, 10);
    // Compared only as larger, since the exact height depends on the font used. The plain window
    // has no font set and does not descend from top.
    EXPECT_GT(em_height(inherits), em_height(plain));
}

}
