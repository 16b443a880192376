// The swap file's name, made from the SWAPPATH value before the window system starts. The
// title, the drive count and the frame's flags are seen through the real start-up
// (main_test.cpp).
#include "shell/globals.h"
#include "shell/orvel.h"

#include <gtest/gtest.h>
#include <string>

namespace {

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

}
