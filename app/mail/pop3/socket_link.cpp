// The plain connection: a non-blocking socket, each wait in poll() with its bound.
#include "mail/pop3/socket_link.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Provides the time limits of a check and the plain TCP link that keeps to them. CheckClock fixes
// the end of the whole check when it is built, and each step gets its own bound or the time left,
// whichever is less. SocketLink never blocks in a socket call: it tries the call, sleeps in
// WaitReady when the socket is not ready, and tries again. Connect failures go to m_failure, later
// ones to the failure field of Link.
CheckClock::CheckClock(CheckLimits const& limits)
    : m_limits(limits)
    , m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.total_ms))
{
}

// Rounds down, so less than one millisecond left already counts as no time. With 4200 ms left, a
// step of 30000 gets 4200 and a step of 1000 gets 1000.
int CheckClock::wait_ms(int step_ms) const
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() < step_ms ? static_cast<int>(left.count()) : step_ms;
}

Deadline CheckClock::deadline(int step_ms) const
{
    Deadline const step = std::chrono::steady_clock::now() + std::chrono::milliseconds(step_ms);
    return step < m_end ? step : m_end;
}

// Rounded up, so that a wait does not wake just before its deadline and find it not yet passed.
int MsUntil(Deadline until)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// True also when poll reports an error or a hang-up, so the caller learns the real state from its
// next socket call. A signal restarts the wait with only the time left: interrupted after 300 of
// 1000 ms, it goes on for about 700. Callers rule out a negative timeout, which poll would take as
// no limit.
bool WaitReady(int fd, short events, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd pfd { fd, events, 0 };
        int rc = poll(&pfd, 1, timeout_ms);
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        timeout_ms = static_cast<int>(left.count());
    }
}

// Keeps a reference to the clock, which must outlive the link. Check opened() before connecting.
SocketLink::SocketLink(CheckClock const& clock, int family)
    : m_clock(clock)
    , m_fd(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    if (m_fd < 0)
        m_failure = { Cause::NoSocket, std::strerror(errno) };
}

SocketLink::~SocketLink()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool SocketLink::Connect(in_addr address, USHORT usPort)
{
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(usPort);
    server.sin_addr = address;
    return ConnectTo(reinterpret_cast<sockaddr const*>(&server), sizeof server);
}

bool SocketLink::Connect(in6_addr const& address, USHORT usPort)
{
    sockaddr_in6 server {};
    server.sin6_family = AF_INET6;
    server.sin6_port = htons(usPort);
    server.sin6_addr = address;
    return ConnectTo(reinterpret_cast<sockaddr const*>(&server), sizeof server);
}

bool SocketLink::ConnectTo(sockaddr const* server, socklen_t cb)
{
    if (connect(m_fd, server, cb) == 0)
        return true;
    // A non-blocking connect normally ends here with EINPROGRESS; any other error is final.
    if (errno != EINPROGRESS)
        return Failed(errno);
    int wait = m_clock.wait_ms(m_clock.limits().connect_ms);
    if (wait <= 0 || !WaitReady(m_fd, POLLOUT, wait)) {
        m_failure = { Cause::ConnectTimedOut, {} };
        return false;
    }
    // Writable means only that the attempt is over, so SO_ERROR must be read to tell success from
    // failure. Read before the wait, it could show 0 for a connect still under way.
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return Failed(errno);
    return error == 0 || Failed(error);
}

// Returns false in every case, so a caller can record the error and return in one statement.
bool SocketLink::Failed(int error)
{
    if (error == ECONNREFUSED)
        m_failure = { Cause::ConnectRefused, {} };
    else if (error == ETIMEDOUT)
        m_failure = { Cause::ConnectTimedOut, {} };
    else
        m_failure = { Cause::ConnectFailed, std::strerror(error) };
    return false;
}

// One send; only a full socket buffer, which a command of a few bytes never meets, makes it
// wait and send the rest.
bool SocketLink::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which would by default end the process.
        ssize_t sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        failure = Cause::Closed;
        if (sent == 0 || errno != EAGAIN)
            return false;
        // Each wait gets a new reply bound, but the clock still caps them all by the check's total
        // time.
        int wait = m_clock.wait_ms(m_clock.limits().reply_ms);
        failure = Cause::NoReply;
        if (wait <= 0 || !WaitReady(m_fd, POLLOUT, wait))
            return false;
    }
    return true;
}

std::size_t SocketLink::Receive(char* buffer, std::size_t cb, Deadline until)
{
    for (;;) {
        // Worked out again on each round, so signals and false wake-ups do not extend the
        // deadline.
        int wait = MsUntil(until);
        if (wait <= 0 || !WaitReady(m_fd, POLLIN, wait)) {
            failure = Cause::NoReply;
            return 0;
        }
        ssize_t got = recv(m_fd, buffer, cb, 0);
        if (got > 0)
            return static_cast<std::size_t>(got);
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            failure = Cause::Closed;
            return 0;
        }
    }
}
