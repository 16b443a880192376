// The pure pieces of the controls: popup placement and the text helpers.
#include "controls/common.h"
#include "controls/menu.h"

#include <gtest/gtest.h>

namespace {

// One request to open a menu, and the lower-left corner it should get. As y grows upward, a menu
// 80 high that hangs from y 400 has its origin at 320.
struct PlacementCase {
    char const* name;
    POINTL at;
    ULONG fs;
    POINTL expected;
    // Left at zero, the anchor shrinks to a point, so a menu that opens upward starts at that
    // point, as in the row with y 30.
    LONG cx { 0 }, cy { 0 }; // a button's size, when it hangs from a button at `at`
};

// A 100 x 80 menu on a 1024 x 768 screen, hanging from the point `at` or from a button whose
// lower-left corner is there.
constexpr PlacementCase placements[] = {
    { "room everywhere: upper-left at the point", { 300, 400 }, PU_HCONSTRAIN | PU_VCONSTRAIN, { 300, 320 } },
    { "right edge slides left", { 1000, 400 }, PU_HCONSTRAIN, { 924, 320 } },
    { "right edge unconstrained stays", { 1000, 400 }, 0, { 1000, 320 } },
    { "left of the screen comes back", { -20, 400 }, PU_HCONSTRAIN, { 0, 320 } },
    { "bottom edge opens upward", { 300, 30 }, PU_VCONSTRAIN, { 300, 30 } },
    { "bottom edge unconstrained hangs off", { 300, 30 }, 0, { 300, -50 } },
    { "top of the screen comes down", { 300, 800 }, PU_VCONSTRAIN, { 300, 688 } },
    { "corner: both at once", { 1020, 10 }, PU_HCONSTRAIN | PU_VCONSTRAIN, { 924, 10 } },
    { "button with room below: hangs under it", { 3, 200 }, PU_VCONSTRAIN, { 3, 120 }, 25, 25 },
    { "button at the bottom edge: opens above it", { 3, 40 }, PU_VCONSTRAIN, { 3, 65 }, 25, 25 },
    { "button at the screen's top edge: under it", { 3, 743 }, PU_VCONSTRAIN, { 3, 663 }, 25, 25 },
};

TEST(PopupPlacement, KeepsTheMenuWhereAskedAndOnTheScreen)
{
    for (auto const& c : placements) {
        // The order is left, bottom, right, top. The 25 x 25 button at { 3, 40 } gives { 3, 40,
        // 28, 65 }: hanging below would put the menu at 40 - 80 = -40, so it stands on the
        // button's top, 65.
        RECTL anchor { c.at.x, c.at.y, c.at.x + c.cx, c.at.y + c.cy };
        POINTL got = controls::popup_origin(anchor, { 100, 80 }, { 1024, 768 }, c.fs);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
}

TEST(ControlText, MnemonicsAndResourceNames)
{
    struct Case {
        char const* text;
        char const* drawn;
        char mnemonic;
    };
    // The mnemonic comes back in lower case, a doubled tilde is drawn as one, and a tilde with
    // nothing after it is drawn as it is.
    constexpr Case cases[] = {
        { "~Settings", "Settings", 's' },
        { "Mi~nimize", "Minimize", 'n' },
        { "CheckPOP", "CheckPOP", 0 },
        { "a~~b", "a~b", 0 },
        { "~", "~", 0 },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(controls::strip_mnemonic(c.text), c.drawn) << c.text;
        EXPECT_EQ(controls::mnemonic_of(c.text), c.mnemonic) << c.text;
    }
    EXPECT_EQ(controls::resource_number("#20"), 20u);
    EXPECT_EQ(controls::resource_number("#65281"), 65281u);
    // The digits must follow a # and run to the end of the name, and the value has a limit: 65281
    // passes, 9999999 does not.
    EXPECT_FALSE(controls::resource_number("#"));
    EXPECT_FALSE(controls::resource_number("20"));
    EXPECT_FALSE(controls::resource_number("#2x"));
    EXPECT_FALSE(controls::resource_number("#9999999"));
}

}
