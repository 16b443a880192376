// The program's resources as the platform finds them: pictures, the popup menu, and an
// enlarged PNG of every picture (under $ORVEL_ARTIFACTS, /tmp/orvel-artifacts by default) to look at.
#include "base/resource.h"
#include "resources/ids.h"

#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// One row of the picture table: type and id are what find_picture looks up, the sizes must match
// exactly, and max_colours is an upper bound that counts a see-through letter too.
struct PictureCase {
    char const* name;
    ULONG type;
    ULONG id;
    USHORT cx, cy;
    std::size_t max_colours;
    int tiles_x, tiles_y; // how the PNG repeats it, to show the seams of a pattern
};

// The pattern's 4 by 3 tiles at the scale of 8 used below give a PNG of 640 by 480 pixels (20 * 4
// * 8 by 20 * 3 * 8).
constexpr PictureCase pictures[] = {
    // clang-format off
    // name       type        id           cx  cy  colours tiles
    { "icon",     RT_POINTER, IDI_ORVEL,   40, 40, 16,     1, 1 },
    { "pattern",  RT_BITMAP,  IDB_PATTERN, 20, 20, 256,    4, 3 },
    { "nomail",   RT_BITMAP,  IDB_NOMAIL,  14, 10, 16,     1, 1 },
    { "newmail",  RT_BITMAP,  IDB_NEWMAIL, 14, 10, 16,     1, 1 },
};
// clang-format on

PICTURE const* find_picture(ULONG type, ULONG id) { return static_cast<PICTURE const*>(base::find_resource(type, id)); }

// A letter's position in letters is its index in palette: with letters "r.", a '.' takes
// palette[1]. The letter must occur in letters, since strchr gives null otherwise and the
// subtraction means nothing.
ULONG colour_at(PICTURE const& picture, int x, int y)
{
    return picture.palette[std::strchr(picture.letters, picture.rows[y][x]) - picture.letters];
}

// The largest distance of the three colour bytes from grey: 0xD8CCC0 against 204 gives 12, 0 and
// 12, so 12. Each byte is cast to int before the subtraction, because an unsigned difference would
// wrap for bytes darker than grey.
int channel_spread(ULONG colour, int grey)
{
    int spread = 0;
    for (int shift : { 0, 8, 16 })
        spread = std::max(spread, std::abs(static_cast<int>((colour >> shift) & 0xFF) - grey));
    return spread;
}

// Nearest-neighbour enlargement; see-through pixels show as a checkerboard.
void write_png(PICTURE const& picture, PictureCase const& c, int scale)
{
    int const width = picture.cx * c.tiles_x * scale;
    int const height = picture.cy * c.tiles_y * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // An RGB24 pixel is a 32-bit word whose top byte is unused, so a 0xRRGGBB palette value is
    // stored as it is.
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    // Cairo gives the stride in bytes and may pad rows, so rows are stepped by the stride in
    // words, not by the width.
    int const stride = cairo_image_surface_get_stride(surface) / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Dividing by scale finds the source pixel and the remainder repeats the picture: at
            // scale 8 and 20 pixels across, x = 165 is source column 20, which wraps to 0.
            ULONG colour = colour_at(picture, x / scale % picture.cx, y / scale % picture.cy);
            // The squares are 4 output pixels wide, so at scale 8 one see-through pixel shows two
            // by two of them.
            if (colour == PICTURE_TRANSPARENT)
                colour = (x / 4 + y / 4) % 2 ? 0xFF00FF : 0xAAAAAA;
            pixels[y * stride + x] = colour;
        }
    }
    // Cairo must be told that the pixels were written directly before it reads the surface again.
    cairo_surface_mark_dirty(surface);
    char const* artifacts = std::getenv("ORVEL_ARTIFACTS");
    std::string const dir = std::string(artifacts ? artifacts : "/tmp/orvel-artifacts") + "/resource-pictures";
    std::filesystem::create_directories(dir);
    std::string const path = dir + "/" + c.name + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
}

TEST(Resources, PicturesAreWhollyDrawnFromTheirPalettes)
{
    for (auto const& c : pictures) {
        SCOPED_TRACE(c.name);
        PICTURE const* picture = find_picture(c.type, c.id);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->cx, c.cx);
        EXPECT_EQ(picture->cy, c.cy);
        std::string_view const letters(picture->letters);
        EXPECT_LE(letters.size(), c.max_colours);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            // colour_at finds the first match only, so a repeated letter would leave its second
            // palette entry unreachable.
            EXPECT_EQ(letters.find(letters[i], i + 1), std::string_view::npos) << "letter " << letters[i] << " twice";
            ULONG const colour = picture->palette[i];
            EXPECT_TRUE(colour <= 0xFFFFFF || colour == PICTURE_TRANSPARENT) << "letter " << letters[i];
        }
        for (int y = 0; y < picture->cy; ++y) {
            std::string_view const row(picture->rows[y]);
            EXPECT_EQ(row.size(), picture->cx) << "row " << y;
            EXPECT_EQ(row.find_first_not_of(letters), std::string_view::npos) << "row " << y;
        }
        // Drawing relies on the row lengths and letters checked above. HasFailure covers the whole
        // test so far, so one bad picture also keeps the later ones from being written.
        if (!HasFailure())
            write_png(*picture, c, 8);
    }
}

TEST(Resources, NewMailEnvelopeDiffersOnlyInItsGreenBody)
{
    PICTURE const* no_mail = find_picture(RT_BITMAP, IDB_NOMAIL);
    PICTURE const* new_mail = find_picture(RT_BITMAP, IDB_NEWMAIL);
    ASSERT_TRUE(no_mail && new_mail);
    int body = 0;
    for (int y = 0; y < no_mail->cy; ++y) {
        for (int x = 0; x < no_mail->cx; ++x) {
            // Colours are compared, not letters, as each picture has its own letters and palette.
            ULONG const grey = colour_at(*no_mail, x, y);
            ULONG const green = colour_at(*new_mail, x, y);
            if (grey == green)
                continue;
            EXPECT_EQ(grey, 0xCCCCCCu) << x << "," << y;
            EXPECT_EQ(green, 0x00FF00u) << x << "," << y;
            ++body;
        }
    }
    // For 14 by 10 pixels the integer division gives 46, so at least 47 pixels must change.
    EXPECT_GT(body, no_mail->cx * no_mail->cy / 3);
    EXPECT_EQ(colour_at(*no_mail, 0, 0), 0x000080u) << "outline";
}

// The bar's text is drawn over the pattern, so it stays close to the bar's grey.
TEST(Resources, PatternIsMostlyTheBarGreyWithFaintSpeckles)
{
    PICTURE const* pattern = find_picture(RT_BITMAP, IDB_PATTERN);
    ASSERT_NE(pattern, nullptr);
    int plain = 0;
    int speckles = 0;
    for (int y = 0; y < pattern->cy; ++y) {
        for (int x = 0; x < pattern->cx; ++x) {
            ULONG const colour = colour_at(*pattern, x, y);
            // 204 is 0xCC, so each channel may lie from 180 to 228.
            EXPECT_LE(channel_spread(colour, 204), 24) << x << "," << y;
            (colour == 0xCCCCCC ? plain : speckles)++;
        }
    }
    // With 400 pixels in all, the two bounds together allow 21 to 133 speckles.
    EXPECT_GT(plain, speckles * 2);
    EXPECT_GT(speckles, 20);
}

TEST(Resources, PopupMenuItemsInOrder)
{
    struct Item {
        USHORT style, attribute, id;
        char const* text;
    };
    // Compared index by index, so order counts as well as content; the ids are plain numbers, so
    // renumbering an item fails here.
    constexpr Item expected[] = {
        { MIS_TEXT, 0, 6, "~Settings" },
        { MIS_TEXT, 0, 8, "CheckPOP" },
        { MIS_TEXT, 0, 7, "~Copy" },
        { MIS_SEPARATOR, MIA_DISABLED, 65535, nullptr },
        { MIS_TEXT, 0, 3, "Close" },
    };
    auto const* menu = static_cast<MENUDEF const*>(base::find_resource(RT_MENU, IDM_POPUP));
    ASSERT_NE(menu, nullptr);
    // Stops the test on a different count, which keeps the indexing below inside both arrays.
    ASSERT_EQ(menu->cItems, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        MENUITEMDEF const& item = menu->items[i];
        EXPECT_EQ(item.afStyle, expected[i].style);
        EXPECT_EQ(item.afAttribute, expected[i].attribute);
        EXPECT_EQ(item.id, expected[i].id);
        if (expected[i].text)
            EXPECT_STREQ(item.pszText, expected[i].text);
        else
            EXPECT_EQ(item.pszText, nullptr);
    }
}

TEST(Resources, PopMailSwitchIsSpeltRight)
{
    auto const* page = static_cast<DLGDEF const*>(base::find_resource(RT_DIALOG, IDD_POP));
    ASSERT_NE(page, nullptr);
    auto const* end = page->items + page->cItems;
    // The item is found by its id, so its place in the template may change.
    auto const* item = std::find_if(page->items, end, [](DLGITEMDEF const& d) { return d.id == 113; });
    // find_if returns end when no item has the id, and end must not be dereferenced.
    ASSERT_NE(item, end);
    EXPECT_STREQ(item->pszText, "Enable mail checking");
}

}
