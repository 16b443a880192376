// Writes one of the executable's pictures as a PNG file: `picture_png ID SIZE FILE` draws
// icon ID scaled to SIZE by SIZE. The build uses it for the icon the desktop entry names.
#include "base/resource.h"
#include "gpi/bitmaps.h"

#include <cstdio>
#include <cstdlib>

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
    if (size <= 0 || size > 1024 || !gpi::write_picture_png(*picture, size, size, argv[3])) {
        std::fprintf(stderr, "picture_png: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
