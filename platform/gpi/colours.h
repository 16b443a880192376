// The colour table every presentation space starts with, and the lookups around it. The
// screen is true colour: past the 16 default entries the table holds every RGB value, each
// at its own index, so a stored colour is drawn as it is.
#pragma once

#include "pm/gpi.h"

#include <cstdint>
#include <optional>

namespace gpi {

struct Rgb {
    double r { 0 };
    double g { 0 };
    double b { 0 };
};

inline constexpr int colour_table_size = 16;

// The index of the RGB entry 0x00RRGGBB is 0x01RRGGBB: above the default entries, and
// still the colour when read in hexadecimal.
inline constexpr LONG rgb_index_base = 0x01000000;

// 0x00RRGGBB of a default entry; index must be 0..15.
std::uint32_t table_rgb(int index);

// The entry nearest to 0x00RRGGBB: the default entry of exactly that colour, else the RGB
// entry of the colour itself. The top byte is not part of the colour.
LONG nearest_index(std::uint32_t rgb);

// The RGB value a colour index draws with (0..15, an RGB entry, CLR_WHITE, CLR_BLACK);
// nothing for others.
std::optional<std::uint32_t> index_rgb(LONG index);

// index_rgb as cairo wants it, channels 0..1.
Rgb to_cairo(std::uint32_t rgb);

}
