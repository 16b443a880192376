// The default colour table and the nearest-entry search that maps stored RGB values to it.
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

static long squared_distance(std::uint32_t a, std::uint32_t b)
{
    long total = 0;
    for (int shift : { 16, 8, 0 }) {
        long d = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        total += d * d;
    }
    return total;
}

LONG nearest_index(std::uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    for (int i = 0; i < colour_table_size; ++i) {
        if (s_table[i] == rgb)
            return i; // the first exact entry is the nearest, ties going to the lower index
    }
    int best = 0;
    for (int i = 1; i < colour_table_size; ++i) {
        if (squared_distance(rgb, s_table[i]) < squared_distance(rgb, s_table[best]))
            best = i;
    }
    return best;
}

std::optional<std::uint32_t> index_rgb(LONG index)
{
    if (index == CLR_WHITE)
        return 0xFFFFFF;
    if (index == CLR_BLACK)
        return 0x000000;
    if (index >= 0 && index < colour_table_size)
        return s_table[index];
    return std::nullopt;
}

Rgb to_cairo(std::uint32_t rgb)
{
    return { ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0 };
}

}
