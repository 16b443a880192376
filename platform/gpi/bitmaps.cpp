// Bitmaps: pictures from the resource table turned into image surfaces, scaled by nearest
// neighbour when asked for another size, and the queries the window system and programs use.
#include "gpi/bitmaps.h"

#include "base/resource.h"
#include "base/trace.h"
#include "base/window_thread.h"
#include "gpi/space_state.h"
#include "pm/gpi.h"

#include <cairo.h>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gpi {

struct OwnedBitmap : Bitmap {
    ULONG resource { 0 }; // the bitmap resource it was loaded from, or 0
    OwnedBitmap() = default;
    OwnedBitmap(OwnedBitmap const&) = delete;
    OwnedBitmap& operator=(OwnedBitmap const&) = delete;
    ~OwnedBitmap()
    {
        if (image)
            cairo_surface_destroy(image);
    }
};

// Bitmap handles carry their own tag, as spaces do; numbers are never reused.
static constexpr HBITMAP s_tag = 0x42000000;
static HBITMAP s_next = 1;
static std::unordered_map<HBITMAP, std::unique_ptr<OwnedBitmap>> s_bitmaps;

// The table keeps ownership. An unknown or deleted handle is traced and yields nullptr, so callers
// must test the result before using it.
Bitmap const* bitmap_from_handle(HBITMAP hbm)
{
    auto it = s_bitmaps.find(hbm);
    if (it == s_bitmaps.end()) {
        TRACE(Warn, "bad bitmap %#x", hbm);
        return nullptr;
    }
    return it->second.get();
}

// The premultiplied pixel of one picture letter; unknown letters and short rows see through.
static std::uint32_t letter_pixel(PICTURE const& picture, std::size_t palette_size, char letter)
{
    // A NUL letter is refused first, and the search stops at palette_size, so the terminator of
    // letters never counts as a match.
    auto const* found = letter ? static_cast<char const*>(std::memchr(picture.letters, letter, palette_size)) : nullptr;
    if (!found || !picture.palette)
        return 0;
    // The letter's place in letters is its index in palette: with letters "ab", 'b' takes
    // palette[1].
    ULONG value = picture.palette[found - picture.letters];
    if (value == PICTURE_TRANSPARENT)
        return 0;
    // With full alpha, premultiplied and plain colour values are the same, so the channels need no
    // scaling.
    return 0xFF000000u | (value & 0xFFFFFFu);
}

std::vector<std::uint32_t> picture_pixels(PICTURE const& picture)
{
    // Everything starts see-through, so missing rows and the tail of short ones need no filling
    // in.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(picture.cx) * picture.cy, 0);
    std::size_t palette_size = picture.letters ? std::strlen(picture.letters) : 0;
    for (int y = 0; y < picture.cy && picture.rows; ++y) {
        PCSZ row = picture.rows[y];
        // Caps the row at the picture's width: in a picture 4 wide, a 6-letter row loses two
        // letters and a 3-letter row leaves its last pixel at 0.
        std::size_t length = row ? strnlen(row, picture.cx) : 0;
        for (std::size_t x = 0; x < length; ++x)
            pixels[y * picture.cx + x] = letter_pixel(picture, palette_size, row[x]);
    }
    return pixels;
}

// Nearest-neighbour scaling. Growing, destination pixel d takes the source pixel under its
// centre, (2d + 1) * source / (2 * destination): at a whole factor each source pixel becomes a
// square of them, and at 1.5 every other row and column is doubled, in the picture's own
// colours. Shrinking, d takes source pixel d * source / destination.
static int source_index(int d, int source, int destination)
{
    if (destination > source)
        return static_cast<int>((2L * d + 1) * source / (2L * destination));
    return static_cast<int>(static_cast<long>(d) * source / destination);
}

cairo_surface_t* surface_from(std::vector<std::uint32_t> const& pixels, int source_cx, int source_cy, int cx, int cy)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cy; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int sy = source_index(y, source_cy, cy);
        for (int x = 0; x < cx; ++x) {
            int sx = source_index(x, source_cx, cx);
            row[x] = pixels[static_cast<std::size_t>(sy) * source_cx + sx];
        }
    }
    cairo_surface_mark_dirty(image);
    return image;
}

static HBITMAP add_bitmap(cairo_surface_t* image, int cx, int cy, ULONG resource = 0)
{
    auto bitmap = std::make_unique<OwnedBitmap>();
    bitmap->image = image;
    bitmap->cx = cx;
    bitmap->cy = cy;
    bitmap->resource = resource;
    HBITMAP hbm = s_tag | (s_next++ & 0x00FFFFFF);
    s_bitmaps.emplace(hbm, std::move(bitmap));
    return hbm;
}

bool bitmap_pixels(HBITMAP hbm, int& cx, int& cy, std::vector<std::uint32_t>& pixels)
{
    Bitmap const* bitmap = bitmap_from_handle(hbm);
    if (!bitmap)
        return false;
    cx = bitmap->cx;
    cy = bitmap->cy;
    pixels.resize(static_cast<std::size_t>(cx) * cy);
    cairo_surface_flush(bitmap->image);
    unsigned char const* data = cairo_image_surface_get_data(bitmap->image);
    int stride = cairo_image_surface_get_stride(bitmap->image);
    // Copies row by row because a surface row may be padded beyond cx * 4 bytes, while the vector
    // is packed.
    for (int y = 0; y < cy; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * cx], data + static_cast<std::ptrdiff_t>(y) * stride,
            static_cast<std::size_t>(cx) * 4);
    return true;
}

}

using namespace gpi;

// Loads bitmap resource id; a width or height of 0 keeps the picture's own.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG width, LONG height)
{
    if (!base::window_thread_only("GpiLoadBitmap"))
        return NULLHANDLE;
    if (!space_from_handle(hps) || hmod != NULLHANDLE || width < 0 || height < 0)
        return NULLHANDLE;
    auto const* picture = static_cast<PICTURE const*>(base::find_resource(RT_BITMAP, id));
    if (!picture || picture->cx == 0 || picture->cy == 0) {
        TRACE(Warn, "GpiLoadBitmap: no bitmap %u", id);
        return NULLHANDLE;
    }
    int cx = width ? width : picture->cx;
    int cy = height ? height : picture->cy;
    cairo_surface_t* image = surface_from(picture_pixels(*picture), picture->cx, picture->cy, cx, cy);
    return image ? add_bitmap(image, cx, cy, id) : NULLHANDLE;
}

void gpi::rescale_resource_bitmaps(double ratio)
{
    for (auto& [handle, bitmap] : s_bitmaps) {
        auto const* picture = bitmap->resource
            ? static_cast<PICTURE const*>(base::find_resource(RT_BITMAP, bitmap->resource))
            : nullptr;
        if (!picture || picture->cx == 0 || picture->cy == 0)
            continue;
        int const cx = std::max(1, static_cast<int>(std::lround(bitmap->cx * ratio)));
        int const cy = std::max(1, static_cast<int>(std::lround(bitmap->cy * ratio)));
        cairo_surface_t* image = surface_from(picture_pixels(*picture), picture->cx, picture->cy, cx, cy);
        if (!image)
            continue;
        cairo_surface_destroy(bitmap->image);
        bitmap->image = image;
        bitmap->cx = cx;
        bitmap->cy = cy;
    }
}

BOOL GpiDeleteBitmap(HBITMAP hbm)
{
    if (!base::window_thread_only("GpiDeleteBitmap"))
        return FALSE;
    // Erasing destroys the OwnedBitmap and its surface reference. Deleting a handle twice returns
    // FALSE the second time.
    return s_bitmaps.erase(hbm) ? TRUE : FALSE;
}

BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData)
{
    Bitmap const* bitmap = bitmap_from_handle(hbm);
    if (!bitmap || !pbmpData)
        return FALSE;
    pbmpData->cbFix = sizeof(BITMAPINFOHEADER);
    pbmpData->cx = static_cast<USHORT>(bitmap->cx);
    pbmpData->cy = static_cast<USHORT>(bitmap->cy);
    // The format reported is fixed, one plane of 24 bits, although the surface itself is ARGB32.
    pbmpData->cPlanes = 1;
    pbmpData->cBitCount = 24;
    return TRUE;
}
