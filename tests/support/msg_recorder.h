// Message sequences: a recording subclass that logs what windows receive, and a comparison
// of the log with an expected table that prints both on a mismatch.
#pragma once

#include "pm/pm.h"
#include "pm/win.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace msgflags {
inline constexpr unsigned sent = 1u << 0; // came through WinSendMsg
inline constexpr unsigned posted = 1u << 1; // came through the queue
inline constexpr unsigned defproc = 1u << 2; // sent while the default procedure ran
inline constexpr unsigned mp1 = 1u << 3; // compare mp1
inline constexpr unsigned mp2 = 1u << 4; // compare mp2
}

struct Expected {
    ULONG msg;
    unsigned flags;
    MPARAM mp1 { nullptr };
    MPARAM mp2 { nullptr };
};

struct Received {
    HWND hwnd;
    ULONG msg;
    bool posted;
    bool defproc;
    MPARAM mp1;
    MPARAM mp2;
};

// One recorder at a time; it subclasses the windows it watches and lets every message
// go on to the procedure that was there before.
class MsgRecorder {
public:
    MsgRecorder() { s_current = this; }
    ~MsgRecorder()
    {
        for (auto const& [hwnd, old] : m_old)
            if (WinIsWindow(NULLHANDLE, hwnd))
                WinSubclassWindow(hwnd, old);
        s_current = nullptr;
    }
    MsgRecorder(MsgRecorder const&) = delete;
    MsgRecorder& operator=(MsgRecorder const&) = delete;

    void watch(HWND hwnd) { m_old[hwnd] = WinSubclassWindow(hwnd, &MsgRecorder::procedure); }
    void ignore(ULONG msg) { m_ignored.insert(msg); }
    void clear() { m_log.clear(); }
    std::vector<Received> const& log() const { return m_log; }
    std::vector<ULONG> messages() const
    {
        std::vector<ULONG> out;
        for (auto const& r : m_log)
            out.push_back(r.msg);
        return out;
    }
    std::vector<ULONG> messages_to(HWND hwnd) const
    {
        std::vector<ULONG> out;
        for (auto const& r : m_log)
            if (r.hwnd == hwnd)
                out.push_back(r.msg);
        return out;
    }

private:
    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2)
    {
        MsgRecorder* self = s_current;
        auto call = pm::current_call();
        if (self && !self->m_ignored.count(msg))
            self->m_log.push_back({ hwnd, msg, call.posted, call.from_default_proc, m1, m2 });
        PFNWP old = self ? self->m_old[hwnd] : nullptr;
        return old ? old(hwnd, msg, m1, m2) : WinDefWindowProc(hwnd, msg, m1, m2);
    }

    static inline MsgRecorder* s_current = nullptr;
    std::map<HWND, PFNWP> m_old;
    std::set<ULONG> m_ignored;
    std::vector<Received> m_log;
};

inline std::string describe(Received const& r)
{
    char line[160];
    std::snprintf(line, sizeof line, "%#06x %s%s mp1=%#lx mp2=%#lx", static_cast<unsigned>(r.msg),
        r.posted ? "posted" : "sent", r.defproc ? " defproc" : "", static_cast<unsigned long>(LONGFROMMP(r.mp1)),
        static_cast<unsigned long>(LONGFROMMP(r.mp2)));
    return line;
}

inline std::string describe(Expected const& e)
{
    char line[160];
    std::snprintf(line, sizeof line, "%#06x %s%s%s%s", static_cast<unsigned>(e.msg),
        (e.flags & msgflags::posted) ? "posted" : "sent", (e.flags & msgflags::defproc) ? " defproc" : "",
        (e.flags & msgflags::mp1) ? (" mp1=" + std::to_string(LONGFROMMP(e.mp1))).c_str() : "",
        (e.flags & msgflags::mp2) ? (" mp2=" + std::to_string(LONGFROMMP(e.mp2))).c_str() : "");
    return line;
}

inline bool matches(Expected const& e, Received const& r)
{
    using namespace msgflags;
    return e.msg == r.msg && ((e.flags & posted) != 0) == r.posted && ((e.flags & defproc) != 0) == r.defproc
        && (!(e.flags & mp1) || e.mp1 == r.mp1) && (!(e.flags & mp2) || e.mp2 == r.mp2);
}

// Compares the recorder's log with the table, reports both lists when they differ, and
// clears the log for the next step.
inline void expect_sequence(MsgRecorder& recorder, std::vector<Expected> const& expected, char const* context)
{
    auto const& log = recorder.log();
    bool same = log.size() == expected.size()
        && std::equal(
            expected.begin(), expected.end(), log.begin(), [](auto const& e, auto const& r) { return matches(e, r); });
    if (!same) {
        std::string diff;
        std::size_t n = std::max(log.size(), expected.size());
        for (std::size_t i = 0; i < n; ++i) {
            std::string want = i < expected.size() ? describe(expected[i]) : "(nothing)";
            std::string got = i < log.size() ? describe(log[i]) : "(nothing)";
            bool ok = i < expected.size() && i < log.size() && matches(expected[i], log[i]);
            diff += (ok ? "   " : " ! ") + want + std::string(36 - std::min<std::size_t>(want.size(), 35), ' ') + got
                + "\n";
        }
        ADD_FAILURE() << context << ": message sequence differs (expected | received)\n" << diff;
    }
    recorder.clear();
}
