// The colour table every presentation space starts with, and the lookups around it.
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

// 0x00RRGGBB of a table entry; index must be 0..15.
std::uint32_t table_rgb(int index);

// The entry nearest to 0x00RRGGBB by squared distance; ties go to the lower index.
LONG nearest_index(std::uint32_t rgb);

// The RGB value a colour index draws with (0..15, CLR_WHITE, CLR_BLACK); nothing for others.
std::optional<std::uint32_t> index_rgb(LONG index);

// index_rgb as cairo wants it, channels 0..1.
Rgb to_cairo(std::uint32_t rgb);

}
