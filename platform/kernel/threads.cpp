// DosCreateThread: detached threads, counted so that a bounded number run at once and the
// program's end can wait a bounded time for them.
#include "kernel/dos.h"
#include "kernel/kernel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>

namespace kernel {

namespace {

    // The host's resolver needs more than the small stacks such programs ask for.
    constexpr std::size_t MinimumStack = 256 * 1024;

    struct Threads {
        std::mutex lock;
        std::condition_variable ended;
        unsigned running { 0 };
    };

    // Never destroyed: a thread left running at the program's end may still report its end.
    Threads& threads()
    {
        static Threads* s_threads = new Threads;
        return *s_threads;
    }

    struct ThreadStart {
        PFNTHREAD function;
        ULONG param;
    };

    bool reserve_slot()
    {
        std::lock_guard guard(threads().lock);
        if (threads().running >= MaxThreads)
            return false;
        ++threads().running;
        return true;
    }

    void release_slot()
    {
        std::lock_guard guard(threads().lock);
        --threads().running;
        threads().ended.notify_all();
    }

    void* thread_main(void* argument)
    {
        auto* start = static_cast<ThreadStart*>(argument);
        ThreadStart copy = *start;
        delete start;
        copy.function(copy.param);
        release_slot();
        return nullptr;
    }

    std::atomic<TID> s_next_tid { 2 };

}

unsigned running_threads()
{
    std::lock_guard guard(threads().lock);
    return threads().running;
}

bool wait_for_threads(std::chrono::milliseconds limit)
{
    return wait_for_threads_until(std::chrono::steady_clock::now() + limit);
}

bool wait_for_threads_until(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock guard(threads().lock);
    return threads().ended.wait_until(guard, deadline, [] { return threads().running == 0; });
}

}

// Detached: a thread is never joined. ERROR_MAX_THRDS_REACHED when MaxThreads already run
// or the host cannot start one.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG, ULONG cbStack)
{
    using namespace kernel;
    if (!ptid || !pfn)
        return ERROR_INVALID_PARAMETER;
    if (!reserve_slot())
        return ERROR_MAX_THRDS_REACHED;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        release_slot();
        return ERROR_MAX_THRDS_REACHED;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, std::max<std::size_t>(cbStack, MinimumStack));
    auto* start = new (std::nothrow) ThreadStart { pfn, param };
    pthread_t thread;
    int rc = start ? pthread_create(&thread, &attributes, thread_main, start) : ENOMEM;
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete start;
        release_slot();
        return ERROR_MAX_THRDS_REACHED;
    }
    *ptid = s_next_tid++;
    return NO_ERROR;
}

// Counted in /proc/self/fd: a descriptor numbered above the limit (the limit lowered after it
// was opened) takes no place below it. With no limit, or no /proc, the count is ULONG's top.
APIRET DosQueryFreeFileHandles(PULONG pcFree)
{
    if (!pcFree)
        return ERROR_INVALID_PARAMETER;
    constexpr ULONG Unbounded = ~ULONG { 0 };
    *pcFree = Unbounded;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return NO_ERROR;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        if (errno == EMFILE || errno == ENFILE)
            *pcFree = 0;
        return NO_ERROR;
    }
    unsigned long open = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && std::strtoul(entry->d_name, nullptr, 10) < limit.rlim_cur)
            ++open;
    }
    closedir(dir);
    --open; // the directory's own descriptor, free again
    rlim_t const free = open < limit.rlim_cur ? limit.rlim_cur - open : 0;
    *pcFree = free < Unbounded ? static_cast<ULONG>(free) : Unbounded;
    return NO_ERROR;
}
