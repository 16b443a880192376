// The one way from another thread to the window thread: the caller's job is queued, the
// loop runs it between messages, and the caller waits for it. The window system's end
// answers every job still queued with failure, so no caller waits for ever.
#include "base/window_thread.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace pm {

namespace {

    enum class State { Queued, Running, Done, Failed };

    struct Job {
        std::function<void()> const& work;
        State state { State::Queued };
    };

    struct Handoff {
        std::mutex lock;
        std::condition_variable answered;
        std::deque<Job*> queued;
        // queued.size(), written under the lock, so that the loop's look finds an empty queue
        // without taking it (17 instructions a turn instead of 88). A job queued after the
        // look wakes the wait that follows.
        std::atomic<std::size_t> count { 0 };
        bool open { false };
    };

    // Never destroyed: a thread left running at the program's end may still come asking.
    Handoff& handoff()
    {
        static Handoff* s_handoff = new Handoff;
        return *s_handoff;
    }

    void answer(Job& job, State state)
    {
        std::lock_guard guard(handoff().lock);
        job.state = state;
        handoff().answered.notify_all();
    }

}

bool call_on_window_thread(std::function<void()> const& work)
{
    if (base::on_window_thread()) {
        work();
        return true;
    }
    Job job { work };
    std::unique_lock guard(handoff().lock);
    if (!handoff().open)
        return false;
    handoff().queued.push_back(&job);
    handoff().count.store(handoff().queued.size(), std::memory_order_release);
    guard.unlock();
    wake_loop();
    guard.lock();
    handoff().answered.wait(guard, [&] { return job.state == State::Done || job.state == State::Failed; });
    return job.state == State::Done;
}

std::size_t waiting_calls()
{
    std::lock_guard guard(handoff().lock);
    return handoff().queued.size();
}

void run_handed_off()
{
    for (;;) {
        if (handoff().count.load(std::memory_order_acquire) == 0)
            return;
        Job* job = nullptr;
        {
            std::lock_guard guard(handoff().lock);
            if (handoff().queued.empty())
                return;
            job = handoff().queued.front();
            handoff().queued.pop_front();
            handoff().count.store(handoff().queued.size(), std::memory_order_release);
            job->state = State::Running;
        }
        // A job may run the loop itself (a message box), and so the jobs queued after it.
        job->work();
        answer(*job, State::Done);
    }
}

void open_handoff()
{
    std::lock_guard guard(handoff().lock);
    handoff().open = true;
}

void close_handoff()
{
    std::lock_guard guard(handoff().lock);
    handoff().open = false;
    for (Job* job : handoff().queued)
        job->state = State::Failed;
    handoff().queued.clear();
    handoff().count.store(0, std::memory_order_release);
    handoff().answered.notify_all();
}

}
