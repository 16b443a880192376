// The host clock and the switch between it and a test's manual clock.
#include "base/clock.h"

#include <ctime>

namespace base {

// Reads the host's clocks, cutting nanoseconds down to whole milliseconds, and holds the pointer
// through which clock() hands out the clock in force.
static std::uint64_t read_ms(clockid_t id)
{
    timespec ts {};
    clock_gettime(id, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::uint64_t HostClock::monotonic_ms() const { return read_ms(CLOCK_MONOTONIC); }
std::uint64_t HostClock::boot_ms() const { return read_ms(CLOCK_BOOTTIME); }
std::time_t HostClock::wall_time() const { return std::time(nullptr); }

bool local_time(std::time_t t, std::tm& out)
{
    out = {};
    if (localtime_r(&t, &out))
        return true;
    // Cleared again, since a failed conversion may have written some fields.
    out = {};
    return false;
}

static HostClock const s_host_clock;
// Never null, and not owned: an installed clock must outlive its use.
static Clock const* s_clock = &s_host_clock;

Clock const& clock() { return *s_clock; }
void set_clock(Clock const* clock) { s_clock = clock ? clock : &s_host_clock; }

}
