// The same dialogue inside TLS: the system's trusted certificates (SSL_CERT_FILE and
// SSL_CERT_DIR honoured), the server's name checked, TLS 1.2 or newer.
#pragma once

#include "mail/pop3/link.h"

struct ssl_ctx_st;
struct ssl_st;
class SocketLink;

class TlsLink final : public Link {
public:
    TlsLink(SocketLink& socket, CheckClock const& clock);
    ~TlsLink() override;
    TlsLink(TlsLink const&) = delete;
    TlsLink& operator=(TlsLink const&) = delete;

    // The handshake within the reply bound, with the certificate checked against the name
    // as typed (a dotted or IPv6 address against the certificate's IP addresses). False on any
    // failure.
    bool Handshake(char const* pszServer);
    // Why the handshake failed.
    Failure const& handshake_failure() const { return m_failure; }

    bool Send(std::string_view bytes) override;
    std::size_t Receive(char* buffer, std::size_t cb, Deadline until) override;

private:
    bool Prepare(char const* pszServer);
    void NoteHandshakeFailure();
    // After an operation that returned result: waits until the deadline at most for what it
    // wants, false if it failed.
    bool WaitFor(int result, Deadline until);

    SocketLink& m_socket;
    CheckClock const& m_clock;
    ssl_ctx_st* m_ctx { nullptr };
    ssl_st* m_ssl { nullptr };
    bool m_connected { false };
    Failure m_failure;
};
