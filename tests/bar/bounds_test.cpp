// Fonts from the settings file that ask for huge sizes: the font stops at 999 points, the
// frame at four screens (and at what X can hold), and the file keeps what the frame is.
#include "bar/app.h"
#include "shell/text.h"

namespace {

using HostileFont = App;

TEST_F(HostileFont, FontAndFrameStayWithinBounds)
{
    auto frame_for = [&](char const* font) {
        CopyText(settings.szFont, font);
        SWP swp {};
        EXPECT_EQ(run({ [&] { swp = frame_pos(); } }), 0) << font;
        return swp;
    };
    SWP const largest = frame_for("999.DejaVu Sans");
    for (char const* font : { "1000.DejaVu Sans", "9999.DejaVu Sans", "DejaVu Sans:size=19000" }) {
        SWP const swp = frame_for(font);
        EXPECT_EQ(swp.cx, largest.cx) << font;
        EXPECT_EQ(swp.cy, largest.cy) << font;
        EXPECT_LE(swp.cx, 4 * 1024) << font;
        EXPECT_LE(swp.cy, 4 * 768) << font;
        SETTINGS saved {};
        std::ifstream(SettingsFileName, std::ios::binary).read(reinterpret_cast<char*>(&saved), sizeof saved);
        EXPECT_EQ(saved.swp.cx, swp.cx) << font;
        EXPECT_EQ(saved.swp.cy, swp.cy) << font;
    }
}

}
