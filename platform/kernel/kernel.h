// The interface the Dos entries forward to: one small call per kernel service. The host
// kernel answers from Linux, the fake from tables a test fills in.
#pragma once

#include "kernel/dos.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kernel {

inline constexpr ULONG DriveLetters = 26;

// Element k-1 holds system value k, whole; the Dos layer narrows them for DosQuerySysInfo.
// QSV_MS_COUNT and QSV_TOTAVAILMEM come from ms_since_boot() and total_available_memory().
using SystemValues = std::array<std::uint64_t, QSV_MAX>;

// How long the Dos layer waits for a query that can block on a file system.
inline constexpr std::chrono::milliseconds ProbeBound { 200 };

struct DriveMap {
    ULONG current; // 1 A:, 2 B:, 3 C: ...
    ULONG bits; // bit 0 A:, bit 1 B:, ...
};

// Counts are 64-bit here; the Dos layer saturates them into the 32-bit record.
struct FsAllocation {
    std::uint64_t sectors_per_unit;
    std::uint64_t units;
    std::uint64_t units_available;
    std::uint64_t bytes_per_sector;
};

struct FsAttachment {
    USHORT type; // FSAT_LOCALDRV or FSAT_REMOTEDRV
    char fsd_name[64]; // "EXT4", "CDFS", "NFS4" ...
};

struct FileEntry {
    std::uint64_t size;
    ULONG attributes; // FILE_DIRECTORY, FILE_HIDDEN, FILE_SYSTEM, FILE_READONLY
    char name[256]; // the last component as the file system spells it
};

enum class DateOrder : ULONG { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct Country {
    ULONG country;
    ULONG codepage;
    DateOrder date_order;
    char date_separator;
    char time_separator;
    UCHAR time_format; // 0 12-hour clock, 1 24-hour clock
    char decimal;
    char thousands;
};

class Kernel {
public:
    Kernel()
        : m_serial(next_serial())
    {
    }
    virtual ~Kernel() = default;
    Kernel(Kernel const&) = delete;
    Kernel& operator=(Kernel const&) = delete;

    // Tells kernels apart for the answers kept for them, though one may take a gone one's address.
    std::uint64_t serial() const { return m_serial; }

    // The fixed system values (boot drive, page size, version ...), all 25 of them.
    virtual SystemValues system_values() = 0;
    virtual std::uint64_t ms_since_boot() = 0;
    // Bytes all processes together can still allocate; nullopt when the source fails.
    virtual std::optional<std::uint64_t> total_available_memory() = 0;
    virtual std::optional<std::uint64_t> free_physical_memory() = 0;
    // The 25 values as DosQuerySysInfo gives them: system_values() with the millisecond count
    // and total_available_memory() (0 when it fails). A kernel may answer all from one reading.
    virtual SystemValues all_system_values()
    {
        SystemValues values = system_values();
        values[QSV_MS_COUNT - 1] = ms_since_boot();
        values[QSV_TOTAVAILMEM - 1] = total_available_memory().value_or(0);
        return values;
    }

    virtual DriveMap drive_map() = 0;
    // drive is 1 (A:) to 26 (Z:). ERROR_NOT_READY for a drive without a medium,
    // ERROR_INVALID_DRIVE for one that is not there.
    virtual APIRET fs_info(ULONG drive, FsAllocation& out) = 0;
    virtual APIRET fs_attach(ULONG drive, FsAttachment& out) = 0;

    // Looks up one file by its OS/2 name (no wild cards).
    virtual APIRET find_file(PCSZ name, FileEntry& out) = 0;
    // Every entry of the directory an OS/2 name stands for, sorted by name, without "." and
    // "..". ERROR_PATH_NOT_FOUND when it is no directory.
    virtual APIRET list_directory(PCSZ name, std::vector<FileEntry>& out) = 0;
    // Opens a file by its OS/2 name with a C mode taken as binary; nullptr on failure.
    virtual FILE* open_file(PCSZ name, PCSZ mode) = 0;

    // nullopt when no country information can be had.
    virtual std::optional<Country> country_info() = 0;
    // Seconds since 1970.
    virtual std::time_t time_of_day() = 0;
    // The host path an OS/2 name stands for (its last component need not exist), for
    // starting programs; a kernel without host files has none.
    virtual APIRET host_path_of(PCSZ, std::string&) { return ERROR_FILE_NOT_FOUND; }

    // fs_info, fs_attach, find_file and list_directory run on worker threads that the caller
    // waits for this long at most (see bounded.h).
    virtual std::chrono::milliseconds probe_bound() { return ProbeBound; }

    // What a kernel can answer on the caller's thread without asking a file system that might
    // not answer: nullopt sends the query to a worker (out may have been written). The bar
    // asks both at every refresh; as hand-offs they took the idle default bar from 15
    // wake-ups in 15 s to 35, and its composition from 11.2 k instructions to 15.7 k, the
    // worker's own besides.
    virtual std::optional<APIRET> fs_info_at_once(ULONG, FsAllocation&) { return std::nullopt; }
    virtual std::optional<APIRET> find_file_at_once(PCSZ, FileEntry&) { return std::nullopt; }

    // A worker's query is inside this kernel between these two calls.
    void enter_query()
    {
        std::lock_guard guard(m_queries_lock);
        ++m_queries;
    }
    void leave_query()
    {
        std::lock_guard guard(m_queries_lock);
        if (--m_queries == 0)
            m_queries_left.notify_all();
    }

protected:
    // For a kernel's destructor: a query that a worker still runs on it must return first.
    void wait_for_queries()
    {
        std::unique_lock guard(m_queries_lock);
        m_queries_left.wait(guard, [this] { return m_queries == 0; });
    }

private:
    static std::uint64_t next_serial()
    {
        static std::atomic<std::uint64_t> s_serials { 0 };
        return ++s_serials;
    }

    std::uint64_t const m_serial;
    std::mutex m_queries_lock;
    std::condition_variable m_queries_left;
    unsigned m_queries { 0 };
};

// The kernel in force: the host kernel unless a test installed another.
Kernel& current();
void set_current(Kernel* kernel); // nullptr restores the host kernel

// The DosError setting: false after FERR_DISABLEHARDERR. There are no pop-ups on Linux,
// so it is only recorded.
bool hard_error_popups();

// Threads started by DosCreateThread: at most MaxThreads run at once, and a further start
// fails, so a runaway starter cannot pile them up.
inline constexpr unsigned MaxThreads = 16;
unsigned running_threads();
// Waits until no thread started by DosCreateThread runs, or limit (or the deadline) has
// passed; true when none runs.
bool wait_for_threads(std::chrono::milliseconds limit);
bool wait_for_threads_until(std::chrono::steady_clock::time_point deadline);

inline ULONG saturate(std::uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(value); }

}
