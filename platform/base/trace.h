// Trace channels for the platform, silent unless ORVEL_TRACE or a test turns one on.
// ORVEL_TRACE is "all" or a comma list of channel names ("warn,kernel"), read at start-up.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace base {

enum class Channel { Warn, Message, Paint, Input, Display, Kernel, Count };

void enable_trace(Channel channel, bool on);
bool trace_enabled(Channel channel);
void trace(Channel channel, char const* format, ...) __attribute__((format(printf, 2, 3)));

// What a channel list names: a bit per channel (1 << Channel), and the names that are no
// channel, comma-separated as they were written.
struct TraceChoice {
    unsigned channels { 0 };
    std::string unknown;
};
TraceChoice parse_trace_channels(std::string_view list);

// Turns on the channels the list names (null: none); a name that is no channel gets one line
// on standard error.
void enable_traces(char const* list);

}

#define TRACE(channel, ...)                                                                                            \
    do {                                                                                                               \
        if (::base::trace_enabled(::base::Channel::channel))                                                           \
            ::base::trace(::base::Channel::channel, __VA_ARGS__);                                                      \
    } while (0)
