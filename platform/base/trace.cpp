// Trace output goes to standard error, one line per call, prefixed with the channel.
#include "base/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace base {

namespace {

    constexpr int ChannelCount = static_cast<int>(Channel::Count);
    // Indexed by Channel, so the order must follow the enum: names[2] is Channel::Paint. A channel
    // added without a name here would leave a null pointer at the end.
    constexpr char const* names[ChannelCount] = { "warn", "message", "paint", "input", "display", "kernel" };

    // All start as false before s_from_environment, further down, runs and turns some on. Atomic,
    // so threads may trace while another switches a channel.
    std::atomic<bool> s_enabled[ChannelCount];

    char const* channel_name(Channel channel) { return names[static_cast<int>(channel)]; }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    bool same_name(std::string_view text, char const* name)
    {
        // The view need not end in a NUL, so the lengths are compared first; this also keeps
        // "warning" from matching "warn".
        return text.size() == std::char_traits<char>::length(name) && strncasecmp(text.data(), name, text.size()) == 0;
    }

    // Bits of the channels one name stands for; 0 for a name that is none.
    unsigned channels_named(std::string_view name)
    {
        // With six channels this is 63, the six lowest bits set.
        if (same_name(name, "all"))
            return (1u << ChannelCount) - 1;
        for (int c = 0; c < ChannelCount; ++c)
            if (same_name(name, names[c]))
                return 1u << c;
        return 0;
    }

    // The environment is read once, before main, so no trace call pays for it.
    [[maybe_unused]] bool const s_from_environment = (enable_traces(std::getenv("ORVEL_TRACE")), true);

}

void enable_trace(Channel channel, bool on) { s_enabled[static_cast<int>(channel)] = on; }
bool trace_enabled(Channel channel) { return s_enabled[static_cast<int>(channel)]; }

void trace(Channel channel, char const* format, ...)
{
    // Longer text is cut to 511 characters. The line is formatted first and written by a single
    // fprintf, so lines from several threads do not mix. Whether the channel is on is tested by
    // the TRACE macro, not here.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "[%s] %s\n", channel_name(channel), line);
}

// "warn, foo,kernel" gives channels 1 | 32 = 33 and unknown "foo". Empty entries, as in
// "warn,,kernel", are skipped without complaint.
TraceChoice parse_trace_channels(std::string_view list)
{
    TraceChoice choice;
    while (!list.empty()) {
        std::size_t const comma = list.find(',');
        std::string_view const name = trimmed(list.substr(0, comma));
        // Without a comma the substr above took the whole rest, and the empty list ends the loop.
        list = comma == std::string_view::npos ? std::string_view {} : list.substr(comma + 1);
        if (name.empty())
            continue;
        unsigned const channels = channels_named(name);
        choice.channels |= channels;
        if (!channels)
            choice.unknown.append(choice.unknown.empty() ? "" : ",").append(name);
    }
    return choice;
}

void enable_traces(char const* list)
{
    if (!list)
        return;
    TraceChoice const choice = parse_trace_channels(list);
    // Only turns channels on; one that is already on and not in the list stays on.
    for (int c = 0; c < ChannelCount; ++c)
        if (choice.channels & (1u << c))
            enable_trace(static_cast<Channel>(c), true);
    if (choice.unknown.empty())
        return;
    std::string known = "all";
    for (char const* name : names)
        known.append(", ").append(name);
    // The unknown names come from the environment and may be long, so at most 200 bytes of them
    // are printed.
    std::fprintf(
        stderr, "ORVEL_TRACE: no channel named %.200s (the channels: %s)\n", choice.unknown.c_str(), known.c_str());
}

}
