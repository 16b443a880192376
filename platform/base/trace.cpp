// Trace output goes to standard error, one line per call, prefixed with the channel.
#include "base/trace.h"

#include <atomic>
#include <cstdio>

namespace base {

// Keeps an on/off flag for each channel, all off at start and atomic so that threads can share
// them; trace() prints without consulting them.
static std::atomic<bool> s_enabled[static_cast<int>(Channel::Count)];

static char const* channel_name(Channel channel)
{
    // Indexed by the channel's value, so the order must match Channel.
    constexpr char const* names[] = { "warn", "message", "paint", "input", "display", "kernel" };
    return names[static_cast<int>(channel)];
}

void enable_trace(Channel channel, bool on) { s_enabled[static_cast<int>(channel)] = on; }
bool trace_enabled(Channel channel) { return s_enabled[static_cast<int>(channel)]; }

void trace(Channel channel, char const* format, ...)
{
    // Longer text is cut to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "[%s] %s\n", channel_name(channel), line);
}

}
