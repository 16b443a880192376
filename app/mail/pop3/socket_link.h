// A TCP connection to the server, with every wait bounded by the check's clock.
#pragma once

#include "mail/pop3/link.h"
#include "pm/types.h"

#include <netinet/in.h>

class SocketLink final : public Link {
public:
    // A socket of the family: AF_INET, or AF_INET6 for an address in brackets.
    explicit SocketLink(CheckClock const& clock, int family = AF_INET);
    ~SocketLink() override;
    SocketLink(SocketLink const&) = delete;
    SocketLink& operator=(SocketLink const&) = delete;

    // False when no socket could be made.
    bool opened() const { return m_fd >= 0; }
    // Connects within the connect bound; false when it failed or took too long.
    bool Connect(in_addr address, USHORT usPort);
    bool Connect(in6_addr const& address, USHORT usPort);
    // Why the socket could not be made or connected.
    Failure const& connect_failure() const { return m_failure; }
    int fd() const { return m_fd; }

    bool Send(std::string_view bytes) override;
    std::size_t Receive(char* buffer, std::size_t cb, Deadline until) override;

private:
    bool ConnectTo(sockaddr const* server, socklen_t cb);
    // Notes why a connect failed with error; false.
    bool Failed(int error);

    CheckClock const& m_clock;
    int m_fd { -1 };
    Failure m_failure;
};

// Waits until fd is ready for events (POLLIN or POLLOUT), at most timeout_ms.
bool WaitReady(int fd, short events, int timeout_ms);
