// The one source of time for the window system and the kernel: the host's clocks, or a
// manual clock that tests advance.
#pragma once

#include <cstdint>
#include <ctime>

namespace base {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock that never goes back.
    virtual std::uint64_t monotonic_ms() const = 0;
    // Milliseconds since the system started (CLOCK_BOOTTIME on the host).
    virtual std::uint64_t boot_ms() const = 0;
    // Seconds since 1970, as time() gives them.
    virtual std::time_t wall_time() const = 0;
};

class HostClock final : public Clock {
public:
    std::uint64_t monotonic_ms() const override;
    std::uint64_t boot_ms() const override;
    std::time_t wall_time() const override;
};

// A clock that moves only when told to. monotonic and boot time move together.
class ManualClock final : public Clock {
public:
    std::uint64_t monotonic_ms() const override { return m_monotonic_ms; }
    std::uint64_t boot_ms() const override { return m_boot_ms; }
    std::time_t wall_time() const override { return m_wall_time + static_cast<std::time_t>(m_monotonic_ms / 1000); }

    void advance_ms(std::uint64_t ms)
    {
        m_monotonic_ms += ms;
        m_boot_ms += ms;
    }
    void set_monotonic_ms(std::uint64_t ms)
    {
        m_boot_ms += ms - m_monotonic_ms;
        m_monotonic_ms = ms;
    }
    // The wall time at monotonic 0; wall_time() moves on with the monotonic clock.
    void set_wall_time(std::time_t t) { m_wall_time = t - static_cast<std::time_t>(m_monotonic_ms / 1000); }
    void set_boot_ms(std::uint64_t ms) { m_boot_ms = ms; }

private:
    std::uint64_t m_monotonic_ms { 0 };
    std::uint64_t m_boot_ms { 0 };
    std::time_t m_wall_time { 0 };
};

// The local date and time (TZ applies) of t; false, with out all zero, when t has none.
bool local_time(std::time_t t, std::tm& out);

// The clock in force; the host clock unless a test installed another.
Clock const& clock();
void set_clock(Clock const* clock); // nullptr restores the host clock

}
