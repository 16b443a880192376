// Trace channels for the platform, silent unless a test or a debug build turns one on.
#pragma once

#include <cstdarg>

namespace base {

enum class Channel { Warn, Message, Paint, Input, Display, Kernel, Count };

void enable_trace(Channel channel, bool on);
bool trace_enabled(Channel channel);
void trace(Channel channel, char const* format, ...) __attribute__((format(printf, 2, 3)));

}

#define TRACE(channel, ...)                                                                                            \
    do {                                                                                                               \
        if (::base::trace_enabled(::base::Channel::channel))                                                           \
            ::base::trace(::base::Channel::channel, __VA_ARGS__);                                                      \
    } while (0)
