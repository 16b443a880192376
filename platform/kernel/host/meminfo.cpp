// The one parser of proc/meminfo.
#include "kernel/host/host.h"

#include <charconv>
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

    // The value of " 1234 kB" after a name's colon in bytes, or nullopt when it is malformed.
    // A count whose bytes do not fit saturates.
    std::optional<std::uint64_t> value_of(std::string_view rest)
    {
        constexpr std::uint64_t most = UINT64_MAX / 1024; // kB that fit in 64 bits of bytes
        char const* const end = rest.data() + rest.size();
        char const* p = rest.data();
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        std::uint64_t value = 0;
        auto const [after, error] = std::from_chars(p, end, value);
        if (after == p)
            return std::nullopt;
        // Every size line is in kB; only counts such as HugePages_Total have no unit.
        return error != std::errc {} || value > most ? UINT64_MAX : value * 1024;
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
