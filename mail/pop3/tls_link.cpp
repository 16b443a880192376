// TLS over the check's socket with OpenSSL, non-blocking, so every wait keeps its bound.
#include "mail/pop3/tls_link.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include "mail/pop3/socket_link.h"

TlsLink::TlsLink(SocketLink& socket, CheckClock const& clock)
    : m_socket(socket)
    , m_clock(clock)
{
}

TlsLink::~TlsLink()
{
    if (m_ssl && m_connected) {
        ERR_clear_error();
        SSL_shutdown(m_ssl); // one close_notify, not waited for
    }
    SSL_free(m_ssl);
    SSL_CTX_free(m_ctx);
    ERR_clear_error();
}

bool TlsLink::Prepare(char const* pszServer)
{
    m_ctx = SSL_CTX_new(TLS_client_method());
    if (!m_ctx || !SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION) || !SSL_CTX_set_default_verify_paths(m_ctx))
        return false;
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    m_ssl = SSL_new(m_ctx);
    if (!m_ssl || !SSL_set_fd(m_ssl, m_socket.fd()))
        return false;
    in_addr address {};
    address.s_addr = inet_addr(pszServer);
    if (address.s_addr != INADDR_NONE) {
        // The address in its plain form, so that "127.1" is checked as 127.0.0.1.
        char szAddress[INET_ADDRSTRLEN] = {};
        return inet_ntop(AF_INET, &address, szAddress, sizeof szAddress)
            && X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), szAddress);
    }
    SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set_tlsext_host_name(m_ssl, pszServer) && SSL_set1_host(m_ssl, pszServer);
}

bool TlsLink::Handshake(char const* pszServer)
{
    ERR_clear_error();
    if (!Prepare(pszServer))
        return false;
    for (;;) {
        ERR_clear_error();
        int result = SSL_connect(m_ssl);
        if (result == 1) {
            m_connected = SSL_get_verify_result(m_ssl) == X509_V_OK;
            return m_connected;
        }
        if (!WaitFor(result))
            return false;
    }
}

bool TlsLink::WaitFor(int result)
{
    int error = SSL_get_error(m_ssl, result);
    short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (!events)
        return false;
    int wait = m_clock.wait_ms(m_clock.limits().reply_ms);
    return wait > 0 && WaitReady(m_socket.fd(), events, wait);
}

bool TlsLink::Send(std::string_view bytes)
{
    for (;;) {
        ERR_clear_error();
        int result = SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (result > 0)
            return true;
        if (!WaitFor(result))
            return false;
    }
}

std::size_t TlsLink::Receive(char* buffer, std::size_t cb)
{
    for (;;) {
        ERR_clear_error();
        int result = SSL_read(m_ssl, buffer, static_cast<int>(cb));
        if (result > 0)
            return static_cast<std::size_t>(result);
        if (!WaitFor(result))
            return 0;
    }
}
