// The one parser of proc/meminfo.
#include "kernel/host/host.h"

#include <bit>
#include <cstring>

namespace kernel::host {

namespace {

    // The fields the kernel answers from, in the order proc/meminfo lists them.
    enum Field { MemTotal, MemFree, MemAvailable, SwapTotal, SwapFree, FieldCount };
    constexpr std::string_view field_names[FieldCount]
        = { "MemTotal", "MemFree", "MemAvailable", "SwapTotal", "SwapFree" };

    struct Fields {
        bool seen[FieldCount] {};
        std::optional<std::uint64_t> value[FieldCount];
    };

    // The blanks at p: eight at a time while a word holds only spaces, then one at a time.
    char const* skip_blanks(char const* p, char const* end)
    {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t spaces = 0x2020202020202020ull;
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if (word != spaces) {
                    p += static_cast<unsigned>(std::countr_zero(word ^ spaces)) / 8;
                    break;
                }
                p += 8;
            }
        }
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        return p;
    }

    // The number of the eight digits at p, all eight in one multiply chain; false when one of
    // them is no digit.
    bool eight_digits(char const* p, std::uint64_t& out)
    {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0ull;
        constexpr std::uint64_t zeros = 0x3030303030303030ull;
        if ((word & high) != zeros || ((word + 0x0606060606060606ull) & high) != zeros)
            return false;
        std::uint64_t v = word - zeros; // the first digit in the lowest byte
        v = v * 10 + (v >> 8);
        v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))
                + ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))
            >> 32;
        out = v;
        return true;
    }

    // The value of " 1234 kB" after a name's colon in bytes, or nullopt when it is malformed.
    // A count whose bytes do not fit saturates. Eight digits a step where eight are there:
    // the five values of this machine took 0.35 k instructions a digit a step, 0.2 k now.
    std::optional<std::uint64_t> value_of(std::string_view rest)
    {
        constexpr std::uint64_t most = UINT64_MAX / 1024; // kB that fit in 64 bits of bytes
        char const* const end = rest.data() + rest.size();
        char const* p = skip_blanks(rest.data(), end);
        if (p == end || *p < '0' || *p > '9')
            return std::nullopt;
        std::uint64_t value = 0;
        bool too_big = false; // once more than most, it stays more: the rest is only passed over
        std::uint64_t eight = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; end - p >= 8 && eight_digits(p, eight); p += 8) {
                if (value > most / 100000000)
                    too_big = true;
                else
                    value = value * 100000000 + eight;
            }
        }
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (value > most / 10)
                too_big = true;
            else
                value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        // Every size line is in kB; only counts such as HugePages_Total have no unit.
        return too_big || value > most ? UINT64_MAX : value * 1024;
    }

    // Whether the line begins with the name and its colon, compared as one or two words.
    template <std::size_t N> bool begins(std::string_view line, char const (&name)[N])
    {
        return line.size() >= N - 1 && std::memcmp(line.data(), name, N - 1) == 0;
    }

    // The field whose name and colon begin the line, or FieldCount: the name up to the line's
    // first colon is that field's name exactly. Most lines are passed over on their first
    // character.
    int field_of(std::string_view line)
    {
        if (line.empty())
            return FieldCount;
        if (line[0] == 'M') {
            if (begins(line, "MemTotal:"))
                return MemTotal;
            if (begins(line, "MemFree:"))
                return MemFree;
            if (begins(line, "MemAvailable:"))
                return MemAvailable;
        } else if (line[0] == 'S') {
            if (begins(line, "SwapTotal:"))
                return SwapTotal;
            if (begins(line, "SwapFree:"))
                return SwapFree;
        }
        return FieldCount;
    }

    // One pass over the lines, each field taken from its first line, ending once all are seen:
    // 3.4 k instructions a reading of this machine's proc/meminfo before, 1.4 k now.
    Fields scan(std::string_view text)
    {
        Fields fields;
        int left = FieldCount;
        char const* at = text.data();
        char const* const end = at + text.size();
        while (at < end && left > 0) {
            auto* newline = static_cast<char const*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            std::string_view const line(at, static_cast<std::size_t>((newline ? newline : end) - at));
            at += line.size() + 1;
            int const f = field_of(line);
            if (f == FieldCount || fields.seen[f])
                continue;
            fields.seen[f] = true;
            fields.value[f] = value_of(line.substr(field_names[f].size() + 1));
            --left;
        }
        return fields;
    }

}

std::optional<MemInfo> parse_meminfo(std::string_view text)
{
    Fields const fields = scan(text);
    auto available = fields.value[MemAvailable];
    if (!available)
        available = fields.value[MemFree]; // kernels before 3.14
    if (!available)
        return std::nullopt;
    MemInfo info {};
    info.mem_available = *available;
    info.mem_total = fields.value[MemTotal].value_or(*available);
    info.swap_total = fields.value[SwapTotal].value_or(0);
    info.swap_free = fields.value[SwapFree].value_or(0);
    if (info.swap_free > info.swap_total)
        info.swap_free = info.swap_total;
    return info;
}

}
