// The workers of the bounded queries: detached threads that never take a signal, so that one
// hung in a file system neither holds up the program's end nor swallows its SIGTERM.
#include "kernel/bounded.h"

#include <deque>
#include <pthread.h>
#include <signal.h>

namespace kernel {

namespace {

    // statvfs and a file's lookup need little; the name resolution keeps a few paths.
    constexpr std::size_t WorkerStack = 256 * 1024;

    struct Pool {
        std::mutex lock;
        std::condition_variable work;
        std::deque<std::function<Publish()>> jobs;
        unsigned workers { 0 };
        unsigned free { 0 }; // workers not in a job: waiting, or about to wait
    };

    // Never destroyed: a worker hung in a file system may outlive main.
    Pool& pool()
    {
        static Pool* s_pool = new Pool;
        return *s_pool;
    }

    // A worker counts itself free before it publishes a result: the caller woken by the
    // result asks again at once, and would otherwise find no free worker and start a thread,
    // which then ends again.
    void* worker_main(void*)
    {
        Pool& p = pool();
        std::unique_lock guard(p.lock);
        for (;;) {
            if (p.jobs.empty() && p.free > 1) {
                --p.free;
                --p.workers;
                return nullptr;
            }
            p.work.wait(guard, [&] { return !p.jobs.empty(); });
            auto job = std::move(p.jobs.front());
            p.jobs.pop_front();
            --p.free;
            guard.unlock();
            Publish publish = job();
            guard.lock();
            ++p.free;
            guard.unlock();
            if (publish)
                publish();
            guard.lock();
        }
    }

    bool start_worker()
    {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return false;
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attributes, WorkerStack);
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        pthread_t thread;
        int rc = pthread_create(&thread, &attributes, worker_main, nullptr);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        pthread_attr_destroy(&attributes);
        return rc == 0;
    }

}

bool run_on_worker(std::function<Publish()> job)
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    if (p.free <= p.jobs.size()) {
        if (p.workers >= MaxProbeWorkers || !start_worker())
            return false;
        ++p.workers;
        ++p.free;
    }
    p.jobs.push_back(std::move(job));
    p.work.notify_one();
    return true;
}

unsigned probe_workers()
{
    std::lock_guard guard(pool().lock);
    return pool().workers;
}

}
