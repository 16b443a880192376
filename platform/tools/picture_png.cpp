// Writes one of the executable's pictures as a PNG file: `picture_png ID SIZE FILE` draws
// icon ID as a SIZE by SIZE icon. The build uses it for the icons the desktop entry names.
#include "base/resource.h"
#include "gpi/bitmaps.h"

#include <cstdio>
#include <cstdlib>

// The side the picture is drawn at in an icon of the given size. A whole multiple of the
// picture, or half of it (its strokes are two pixels thick for that), keeps every pixel
// sharp, and is centred with a see-through margin while it fills at least three quarters
// of the side; where none does, the picture is stretched to the whole icon, each pixel
// taken from the nearest one.
static int drawn_side(int picture, int size)
{
    int const fitting = size >= picture ? size / picture * picture : (picture / 2 <= size ? picture / 2 : 0);
    return fitting * 4 >= size * 3 ? fitting : size;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: picture_png ICON-ID SIZE FILE\n");
        return 2;
    }
    auto const id = static_cast<ULONG>(std::strtoul(argv[1], nullptr, 10));
    int const size = std::atoi(argv[2]);
    auto const* picture = static_cast<PICTURE const*>(base::find_resource(RT_POINTER, id));
    if (!picture) {
        std::fprintf(stderr, "picture_png: no icon %lu\n", static_cast<unsigned long>(id));
        return 1;
    }
    if (size <= 0 || size > 1024) {
        std::fprintf(stderr, "picture_png: SIZE must be 1 to 1024\n");
        return 2;
    }
    int const longer = picture->cx > picture->cy ? picture->cx : picture->cy;
    int const side = drawn_side(longer, size);
    int const cx = side * picture->cx / longer;
    int const cy = side * picture->cy / longer;
    if (!gpi::write_picture_png(*picture, cx, cy, size, size, argv[3])) {
        std::fprintf(stderr, "picture_png: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
