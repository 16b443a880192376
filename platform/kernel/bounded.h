// Queries that can block on a file system (statvfs of a drive, the lookup of a file), run on
// worker threads and waited for a bounded time, so that a file system that stops answering
// stops no caller.
#pragma once

#include "kernel/kernel.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kernel {

// Workers that may exist at once, hung ones included; past that a query is late at once.
inline constexpr unsigned MaxProbeWorkers = 32;

// What a job gives back: the step that makes its result known, run once the worker counts
// as free again, so that a caller woken by it finds the worker free rather than starting
// another.
using Publish = std::function<void()>;

// Runs job on a worker thread: a free one, or a new one. A worker that hangs in its job is
// left to it; when the job returns, the worker waits for the next or ends, one free worker
// being enough. false when no worker can be had.
bool run_on_worker(std::function<Publish()> job);
// Workers alive, idle or busy.
unsigned probe_workers();

template <class Answer> struct Probed {
    std::optional<Answer> value; // the fresh answer; when late, the last one known, if any
    bool fresh { false };
};

// One kind of query, by what it asks about (a drive, a file name). ask() runs the query on a
// worker and waits for its answer at most the kernel's probe_bound(). A query that is late
// keeps running; until it returns, ask() for its key starts no other and answers at once.
// The last answers of at most `capacity` keys are kept.
template <class Key, class Answer> class BoundedQueries {
public:
    using Query = std::function<Answer(Kernel&)>;

    explicit BoundedQueries(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    Probed<Answer> ask(Kernel& kernel, Key const& key, Query query)
    {
        std::unique_lock guard(m_lock);
        Slot& slot = slot_for(key);
        if (slot.running)
            return { slot.last, false };
        slot.running = true;
        std::uint64_t const ticket = ++slot.started;
        kernel.enter_query();
        bool const started = run_on_worker([this, &kernel, key, query = std::move(query)]() -> Publish {
            auto answer = std::make_shared<Answer>(query(kernel));
            return [this, &kernel, key, answer] {
                {
                    std::lock_guard done(m_lock);
                    Slot& answered = slot_for(key);
                    answered.last = std::move(*answer);
                    answered.answered = answered.started;
                    answered.running = false;
                }
                m_answered.notify_all();
                kernel.leave_query();
            };
        });
        if (!started) {
            kernel.leave_query();
            slot.running = false;
            return { slot.last, false };
        }
        bool const fresh
            = m_answered.wait_for(guard, kernel.probe_bound(), [&] { return slot_for(key).answered >= ticket; });
        return { slot_for(key).last, fresh };
    }

private:
    struct Slot {
        bool running { false };
        std::uint64_t started { 0 };
        std::uint64_t answered { 0 };
        std::optional<Answer> last;
    };

    // A new key takes the place of one whose query is not running, once the table is full.
    Slot& slot_for(Key const& key)
    {
        auto it = m_slots.find(key);
        if (it != m_slots.end())
            return it->second;
        if (m_slots.size() >= m_capacity) {
            for (auto old = m_slots.begin(); old != m_slots.end(); ++old) {
                if (!old->second.running) {
                    m_slots.erase(old);
                    break;
                }
            }
        }
        return m_slots[key];
    }

    std::size_t const m_capacity;
    std::mutex m_lock;
    std::condition_variable m_answered;
    std::map<Key, Slot> m_slots;
};

}
