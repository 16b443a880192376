// The default colour table, and the RGB entries that give every other stored colour exactly.
#include "gpi/colours.h"

namespace gpi {

static constexpr std::uint32_t s_table[colour_table_size] = {
    0xFFFFFF, // 0 background
    0x0000FF, // 1 blue
    0xFF0000, // 2 red
    0xFF00FF, // 3 pink
    0x00FF00, // 4 green
    0x00FFFF, // 5 cyan
    0xFFFF00, // 6 yellow
    0x000000, // 7 neutral
    0x808080, // 8 dark grey
    0x000080, // 9 dark blue
    0x800000, // 10 dark red
    0x800080, // 11 dark pink
    0x008000, // 12 dark green
    0x008080, // 13 dark cyan
    0x808000, // 14 brown
    0xCCCCCC, // 15 pale grey
};

std::uint32_t table_rgb(int index) { return s_table[index]; }

LONG nearest_index(std::uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    for (int i = 0; i < colour_table_size; ++i) {
        if (s_table[i] == rgb)
            return i;
    }
    return rgb_index_base | static_cast<LONG>(rgb);
}

std::optional<std::uint32_t> index_rgb(LONG index)
{
    if (index == CLR_WHITE)
        return 0xFFFFFF;
    if (index == CLR_BLACK)
        return 0x000000;
    if (index >= 0 && index < colour_table_size)
        return s_table[index];
    if ((index & ~0xFFFFFF) == rgb_index_base)
        return static_cast<std::uint32_t>(index) & 0xFFFFFF;
    return std::nullopt;
}

Rgb to_cairo(std::uint32_t rgb)
{
    return { ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0 };
}

}
