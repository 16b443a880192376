// The one parser of proc/meminfo.
#include "kernel/host/host.h"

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
    std::optional<std::uint64_t> value_of(std::string_view rest)
    {
        std::uint64_t value = 0;
        bool digits = false;
        for (char c : rest) {
            if (c >= '0' && c <= '9') {
                digits = true;
                if (value > (UINT64_MAX - 9) / 10)
                    return UINT64_MAX;
                value = value * 10 + static_cast<std::uint64_t>(c - '0');
            } else if (digits) {
                break;
            } else if (c != ' ' && c != '\t') {
                return std::nullopt;
            }
        }
        if (!digits)
            return std::nullopt;
        // Every size line is in kB; only counts such as HugePages_Total have no unit.
        return value > UINT64_MAX / 1024 ? UINT64_MAX : value * 1024;
    }

    // One pass over the lines, each field taken from its first line, ending once all are seen.
    Fields scan(std::string_view text)
    {
        Fields fields;
        int left = FieldCount;
        std::size_t at = 0;
        while (at < text.size() && left > 0) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(at, end - at);
            at = end + 1;
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                continue;
            std::string_view name = line.substr(0, colon);
            for (int f = 0; f < FieldCount; ++f) {
                if (fields.seen[f] || name != field_names[f])
                    continue;
                fields.seen[f] = true;
                fields.value[f] = value_of(line.substr(colon + 1));
                --left;
                break;
            }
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
