// Memory and the system values, from proc/meminfo and the clocks.
#include "base/clock.h"
#include "kernel/host/host_kernel.h"

#include <atomic>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace kernel {

// One reading serves every query within this many milliseconds, so that one composition of
// the bar (system values, free memory, swap in use) reads the file once.
static constexpr std::uint64_t MeminfoReuseMs = 100;

static std::uint64_t coarse_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// The file stays open and is read again from its start with pread.
std::optional<host::MemInfo> HostKernel::meminfo_locked()
{
    std::uint64_t now = coarse_ms() + 1; // never 0, which marks "not read yet"
    if (m_meminfo_read_ms && now - m_meminfo_read_ms < MeminfoReuseMs)
        return m_meminfo;
    if (m_meminfo_fd < 0)
        m_meminfo_fd = open((m_root + "/proc/meminfo").c_str(), O_RDONLY | O_CLOEXEC);
    m_meminfo = std::nullopt;
    if (m_meminfo_fd >= 0) {
        char text[16384];
        ssize_t got = pread(m_meminfo_fd, text, sizeof text, 0);
        if (got > 0)
            m_meminfo = host::parse_meminfo(std::string_view(text, static_cast<std::size_t>(got)));
    }
    m_meminfo_read_ms = now;
    return m_meminfo;
}

void HostKernel::drop_meminfo_reading()
{
    std::lock_guard guard(m_lock);
    m_meminfo_read_ms = 0;
}

static std::uint64_t total_available(host::MemInfo const& info) { return info.mem_available + info.swap_free; }

std::optional<std::uint64_t> HostKernel::total_available_memory()
{
    std::lock_guard guard(m_lock);
    auto info = meminfo_locked();
    if (!info)
        return std::nullopt;
    return total_available(*info);
}

std::optional<std::uint64_t> HostKernel::free_physical_memory()
{
    std::lock_guard guard(m_lock);
    auto info = meminfo_locked();
    if (!info)
        return std::nullopt;
    return info->mem_available;
}

// getpid is a system call every time; the answer changes only in a forked child, which
// forgets it.
static std::atomic<pid_t> s_pid { 0 };

static pid_t process_id()
{
    static bool const registered = pthread_atfork(nullptr, nullptr, [] { s_pid = 0; }) == 0;
    pid_t pid = s_pid.load(std::memory_order_relaxed);
    if (pid == 0 || !registered) {
        pid = getpid();
        s_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

std::uint64_t HostKernel::ms_since_boot() { return base::clock().boot_ms(); }

// The values the host has no source for are fixed answers, each in the range a caller of
// these services expects, so that nothing that reads them needs a special case:
//
//   value                     answer
//   1 MAX_PATH_LENGTH         260
//   2-4 MAX_*_SESSIONS        16
//   5 BOOT_DRIVE              3 (C:)
//   6 DYN_PRI_VARIATION       1
//   7 MAX_WAIT                3 s
//   8, 9 MIN_SLICE, MAX_SLICE 32 ms, 248 ms
//   10 PAGE_SIZE              4096
//   11-13 VERSION             20 45 0
//   14 MS_COUNT               (milliseconds since boot, in all_system_values)
//   15, 16 TIME_LOW, HIGH     seconds since 1970
//   17 TOTPHYSMEM             MemTotal
//   18 TOTRESMEM              MemTotal - MemAvailable
//   19 TOTAVAILMEM            (MemAvailable + SwapFree, in all_system_values)
//   20, 21 MAXPRMEM, MAXSHMEM MemAvailable + SwapFree, at most 512 MiB
//   22 TIMER_INTERVAL         310 (tenths of a millisecond)
//   23 MAX_COMP_LENGTH        255
//   24 FOREGROUND_FS_SESSION  1
//   25 FOREGROUND_PROCESS     the process id
SystemValues HostKernel::values_from(std::optional<host::MemInfo> const& info)
{
    SystemValues values {};
    values[QSV_MAX_PATH_LENGTH - 1] = 260;
    values[QSV_MAX_TEXT_SESSIONS - 1] = 16;
    values[QSV_MAX_PM_SESSIONS - 1] = 16;
    values[QSV_MAX_VDM_SESSIONS - 1] = 16;
    values[QSV_BOOT_DRIVE - 1] = 3;
    values[QSV_DYN_PRI_VARIATION - 1] = 1;
    values[QSV_MAX_WAIT - 1] = 3;
    values[QSV_MIN_SLICE - 1] = 32;
    values[QSV_MAX_SLICE - 1] = 248;
    values[QSV_PAGE_SIZE - 1] = 4096;
    values[QSV_VERSION_MAJOR - 1] = 20;
    values[QSV_VERSION_MINOR - 1] = 45;
    values[QSV_VERSION_REVISION - 1] = 0;
    auto now = static_cast<std::uint64_t>(time_of_day());
    values[QSV_TIME_LOW - 1] = now & 0xFFFFFFFFu;
    values[QSV_TIME_HIGH - 1] = now >> 32;
    if (info) {
        values[QSV_TOTPHYSMEM - 1] = info->mem_total;
        values[QSV_TOTRESMEM - 1] = info->mem_total - std::min(info->mem_total, info->mem_available);
        values[QSV_MAXPRMEM - 1] = std::min<std::uint64_t>(total_available(*info), 512u << 20);
        values[QSV_MAXSHMEM - 1] = values[QSV_MAXPRMEM - 1];
    }
    values[QSV_TIMER_INTERVAL - 1] = 310;
    values[QSV_MAX_COMP_LENGTH - 1] = 255;
    values[QSV_FOREGROUND_FS_SESSION - 1] = 1;
    values[QSV_FOREGROUND_PROCESS - 1] = static_cast<std::uint64_t>(process_id());
    return values;
}

SystemValues HostKernel::system_values()
{
    std::optional<host::MemInfo> info;
    {
        std::lock_guard guard(m_lock);
        info = meminfo_locked();
    }
    return values_from(info);
}

// One lock and one reading for all: two of each a query before, 0.3 k instructions of the
// bar's composition.
SystemValues HostKernel::all_system_values()
{
    std::optional<host::MemInfo> info;
    {
        std::lock_guard guard(m_lock);
        info = meminfo_locked();
    }
    SystemValues values = values_from(info);
    values[QSV_MS_COUNT - 1] = ms_since_boot();
    values[QSV_TOTAVAILMEM - 1] = info ? total_available(*info) : 0;
    return values;
}

std::time_t HostKernel::time_of_day() { return std::time(nullptr); }

}
