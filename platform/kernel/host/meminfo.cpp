// The one parser of proc/meminfo.
#include "kernel/host/host.h"

#include <cstring>

namespace kernel::host {

// The value of "Name:   1234 kB" in bytes, or nullopt when the line is missing.
static std::optional<std::uint64_t> field(std::string_view text, std::string_view name)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
            continue;
        std::uint64_t value = 0;
        bool digits = false;
        for (std::size_t k = name.size() + 1; k < line.size(); ++k) {
            char c = line[k];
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
    return std::nullopt;
}

std::optional<MemInfo> parse_meminfo(std::string_view text)
{
    auto available = field(text, "MemAvailable");
    if (!available)
        available = field(text, "MemFree"); // kernels before 3.14
    if (!available)
        return std::nullopt;
    MemInfo info {};
    info.mem_available = *available;
    info.mem_total = field(text, "MemTotal").value_or(*available);
    info.swap_total = field(text, "SwapTotal").value_or(0);
    info.swap_free = field(text, "SwapFree").value_or(0);
    if (info.swap_free > info.swap_total)
        info.swap_free = info.swap_total;
    return info;
}

}
