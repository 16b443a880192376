// The connection a mailbox check talks over, plain or inside TLS, and the time bounds that
// every wait on it keeps.
#pragma once

#include "mail/pop3/cause.h"

#include <chrono>
#include <cstddef>
#include <string_view>

// How long a check may wait: for the connection, for each reply, and in all.
struct CheckLimits {
    int connect_ms { 10000 };
    int reply_ms { 30000 };
    int total_ms { 60000 };
};

using Deadline = std::chrono::steady_clock::time_point;

// The limits of one check, with the moment its whole time runs out.
class CheckClock {
public:
    explicit CheckClock(CheckLimits const& limits);
    // The wait allowed now for a step bounded by step_ms: at most what is left in all,
    // 0 when the check's time is up.
    int wait_ms(int step_ms) const;
    // When a step bounded by step_ms and begun now must be over.
    Deadline deadline(int step_ms) const;
    CheckLimits const& limits() const { return m_limits; }

private:
    CheckLimits m_limits;
    Deadline m_end;
};

// The milliseconds left until a deadline, 0 when it has passed.
int MsUntil(Deadline until);

class Link {
public:
    virtual ~Link() = default;
    // Sends the bytes as one write; false when they did not all go out.
    virtual bool Send(std::string_view bytes) = 0;
    // One receive of at most cb bytes, waiting until the deadline at most. 0 when the
    // receive failed, the peer closed the connection or the time ran out; failure says which.
    virtual std::size_t Receive(char* buffer, std::size_t cb, Deadline until) = 0;

    // Why the last send or receive that failed did.
    Cause failure { Cause::Closed };
};

// Puts TLS under a dialogue, on the same socket, once the server has agreed to it.
class TlsStarter {
public:
    virtual ~TlsStarter() = default;
    // The link to go on over, or null with failure set.
    virtual Link* Start(Failure& failure) = 0;
};
