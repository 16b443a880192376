// The steps of start-up that come before the window system: title, swap name, drive count,
// frame flags.
#include "shell/globals.h"
#include "shell/orvel.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(StartUp, TitleIsTheNameAndVersion)
{
    FormatTitle();
    EXPECT_STREQ(szTitle, "Orvel 0.7");
}

// Bit 0 stands for A:, and counting stops at the first clear bit: 0b1111011111 has bits 0 to 4 set
// and bit 5 clear, which gives 5. The count is capped at 26 even when higher bits are set.
TEST(StartUp, DriveCountIsTheUnbrokenRunFromA)
{
    struct Case {
        char const* name;
        ULONG map;
        ULONG count;
    } const cases[] = {
        { "no A:", 0b11110, 0 },
        { "A: to E:, F: absent, more beyond", 0b1111011111, 5 },
        { "all of A: to Z:", 0x03FFFFFF, 26 },
        { "bits beyond Z: don't count", 0xFFFFFFFF, 26 },
        { "A: alone", 0b1, 1 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(CountDrives(c.map), c.count) << c.name;
}

// Leading blanks and tabs are skipped and the token ends at the next blank. A backslash is added
// only when the token doesn't end in one, so "C:\\" doesn't get two. An empty or null value leaves
// just the backslash and the file name.
TEST(StartUp, SwapFileNameFromTheFirstToken)
{
    struct Case {
        char const* value;
        char const* name;
    } const cases[] = {
        { "C:\\OS2\\SYSTEM 2048 4096", "C:\\OS2\\SYSTEM\\SWAPPER.DAT" },
        { "C:\\ 2048 4096", "C:\\SWAPPER.DAT" },
        { "D:\\SWAP", "D:\\SWAP\\SWAPPER.DAT" },
        { " \t C:\\OS2\\SYSTEM 2048", "C:\\OS2\\SYSTEM\\SWAPPER.DAT" },
        { "", "\\SWAPPER.DAT" },
        { nullptr, "\\SWAPPER.DAT" },
    };
    for (auto const& c : cases) {
        BuildSwapFileName(c.value);
        // A null char pointer can't be streamed, hence the substitute text.
        EXPECT_STREQ(SwapPath2, c.name) << (c.value ? c.value : "(no SWAPPATH line)");
    }
}

// A token too long for the name is cut to fit: the name stays terminated and names no file.
TEST(StartUp, OverlongSwapTokenIsCutToFit)
{
    std::string value = "C:\\" + std::string(200, 'X') + " 2048";
    BuildSwapFileName(value.c_str());
    // One call fills both SwapPath2 and SwapPath; each holds its size less one for the terminator.
    EXPECT_EQ(std::string(SwapPath2).size(), sizeof SwapPath2 - 1);
    EXPECT_EQ(std::string(SwapPath).size(), sizeof SwapPath - 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(SwapPath2).rfind("C:\\XXXX", 0), 0u);
}

// Any non-zero value counts as hidden, so 7 gives the same flags as 1. Showing the controls adds
// 0x13.
TEST(StartUp, FrameFlagsFollowHiddenFrameControls)
{
    EXPECT_EQ(FrameCreateFlags(1), 0x5900u);
    EXPECT_EQ(FrameCreateFlags(7), 0x5900u);
    EXPECT_EQ(FrameCreateFlags(0), 0x5913u);
}

}
