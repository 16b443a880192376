// BarText with every item on, on the fake and on the host kernel, beside the cost of the
// host calls one composition needs when made directly. Heap allocations are counted by
// interposing malloc and reported per composition.
#include "base/clock.h"
#include "kernel/fake/fake_kernel.h"
#include "kernel/host/host_kernel.h"
#include "mail/mail.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/bartext.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// ---- Allocation counting --------------------------------------------------------------

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

static std::atomic<std::uint64_t> s_allocations { 0 };

extern "C" void* malloc(std::size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
extern "C" void free(void* block) { __libc_free(block); }

namespace {

void all_items_on()
{
    std::memset(&myset, 0, sizeof myset);
    myset.fShowDate = myset.fShowTime = myset.fShowSeconds = myset.fShowVMem = myset.fShowPMem = 1;
    myset.fShowSwap = myset.fShowUptime = myset.fShowDisk = 1;
    myset.ulUnits = 2;
    myset.chDrive = 'C';
    CopyText(SwapPath2, "C:\\OS2\\SYSTEM\\SWAPPER.DAT");
    lMessages = 3;
    lOldMessages = 3;
}

// Runs body once per iteration and reports the heap allocations it made, per iteration.
template <typename Body> void measure(benchmark::State& state, Body body)
{
    body(); // warm up: first readings, caches
    std::uint64_t before = s_allocations.load();
    for (auto _ : state)
        body();
    std::uint64_t made = s_allocations.load() - before;
    state.counters["allocs_per_call"]
        = benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

void BM_BarText_FakeKernel(benchmark::State& state)
{
    base::ManualClock clock;
    clock.set_wall_time(1766412309);
    clock.set_boot_ms(200000000);
    base::set_clock(&clock);
    kernel::FakeKernel fake;
    fake.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", 41943040);
    kernel::FakeKernelScope scope(fake);
    all_items_on();
    measure(state, [] {
        BarText();
        benchmark::DoNotOptimize(szBar);
    });
    base::set_clock(nullptr);
}
BENCHMARK(BM_BarText_FakeKernel);

// Each composition reads proc/meminfo afresh, as one refresh a second or more apart does.
void BM_BarText_HostKernel(benchmark::State& state)
{
    kernel::set_current(nullptr);
    all_items_on();
    measure(state, [] {
        kernel::host_kernel().drop_meminfo_reading();
        BarText();
        benchmark::DoNotOptimize(szBar);
    });
}
BENCHMARK(BM_BarText_HostKernel);

// ---- The host calls alone ---------------------------------------------------------------

struct HostCalls {
    int meminfo = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    int mountinfo = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    ~HostCalls()
    {
        close(meminfo);
        close(mountinfo);
    }

    void read_meminfo()
    {
        char text[16384];
        benchmark::DoNotOptimize(pread(meminfo, text, sizeof text, 0));
    }
    void disk()
    {
        pollfd item { mountinfo, POLLPRI, 0 };
        benchmark::DoNotOptimize(poll(&item, 1, 0));
        struct statvfs st;
        benchmark::DoNotOptimize(statvfs("/", &st));
    }
    // What a lookup of C:\OS2\SYSTEM\SWAPPER.DAT costs on a host without /OS2: the exact
    // spelling, then one scan of the root directory.
    void swap_lookup()
    {
        struct stat st;
        benchmark::DoNotOptimize(stat("/OS2", &st));
        int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        alignas(8) char entries[8192];
        while (getdents64(fd, entries, sizeof entries) > 0) { }
        close(fd);
    }
    void clock_and_local_time()
    {
        timespec ts;
        clock_gettime(CLOCK_BOOTTIME, &ts);
        time_t now = std::time(nullptr);
        tm local;
        localtime_r(&now, &local);
        benchmark::DoNotOptimize(local);
    }
};

void BM_Host_MeminfoRead(benchmark::State& state)
{
    HostCalls calls;
    measure(state, [&] { calls.read_meminfo(); });
}
BENCHMARK(BM_Host_MeminfoRead);

void BM_Host_Statvfs(benchmark::State& state)
{
    HostCalls calls;
    measure(state, [&] { calls.disk(); });
}
BENCHMARK(BM_Host_Statvfs);

void BM_Host_SwapLookup(benchmark::State& state)
{
    HostCalls calls;
    measure(state, [&] { calls.swap_lookup(); });
}
BENCHMARK(BM_Host_SwapLookup);

void BM_Host_ClockAndLocalTime(benchmark::State& state)
{
    HostCalls calls;
    measure(state, [&] { calls.clock_and_local_time(); });
}
BENCHMARK(BM_Host_ClockAndLocalTime);

// Everything above once: the floor a host composition is compared with.
void BM_Host_AllCallsOfOneComposition(benchmark::State& state)
{
    HostCalls calls;
    measure(state, [&] {
        calls.read_meminfo();
        calls.disk();
        calls.swap_lookup();
        calls.clock_and_local_time();
    });
}
BENCHMARK(BM_Host_AllCallsOfOneComposition);

}

BENCHMARK_MAIN();
