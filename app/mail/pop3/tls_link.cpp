// TLS over the check's socket with OpenSSL, non-blocking, so every wait keeps its bound.
#include "mail/pop3/tls_link.h"

#include "mail/pop3/socket_link.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

// Carries the dialogue over TLS on the socket's descriptor, which freeing the session does not
// close. Handshake comes first and once per object: through Prepare it creates the context and
// session that Send and Receive use. When an OpenSSL call cannot finish, WaitFor polls for the
// direction it wants and the caller repeats the call, until the deadline passes. WaitFor leaves
// its cause in failure; a failed handshake also fills m_failure.
TlsLink::TlsLink(SocketLink& socket, CheckClock const& clock)
    : m_socket(socket)
    , m_clock(clock)
{
}

TlsLink::~TlsLink()
{
    // A close_notify belongs only to a session whose handshake completed; after a failed one the
    // session is just freed.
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
    if (!m_ctx || !SSL_CTX_ctrl(m_ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr)
        || !SSL_CTX_set_default_verify_paths(m_ctx))
        return false;
    // Makes SSL_connect itself fail on a bad certificate; a client without this flag would carry
    // on.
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
    in6_addr address6 {};
    if (inet_pton(AF_INET6, pszServer, &address6) == 1)
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), pszServer);
    // Addresses have returned by now, so only names are sent as SNI. The flag refuses a partial
    // wildcard such as mail*, while * as a whole label still matches.
    SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_ctrl(m_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(pszServer))
        && SSL_set1_host(m_ssl, pszServer);
}

bool TlsLink::Handshake(char const* pszServer)
{
    ERR_clear_error();
    if (!Prepare(pszServer)) {
        NoteHandshakeFailure();
        return false;
    }
    // Taken once, before the loop, so all rounds of the handshake share one bound.
    Deadline const until = m_clock.deadline(m_clock.limits().reply_ms);
    for (;;) {
        // SSL_get_error also consults the thread's error queue, so a stale entry could turn a mere
        // wait into a failure.
        ERR_clear_error();
        int result = SSL_connect(m_ssl);
        if (result == 1 && SSL_get_verify_result(m_ssl) == X509_V_OK) {
            m_connected = true;
            return true;
        }
        if (result == 1 || !WaitFor(result, until)) {
            if (failure != Cause::NoReply)
                NoteHandshakeFailure();
            else
                m_failure = { Cause::NoReply, {} };
            return false;
        }
    }
}

// The certificate's verdict first: a handshake that failed over it says nothing else useful.
void TlsLink::NoteHandshakeFailure()
{
    // The session is null when Prepare failed early; the reason then comes from the error queue.
    long const verdict = m_ssl ? SSL_get_verify_result(m_ssl) : X509_V_OK;
    if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH) {
        m_failure = { Cause::CertificateNameMismatch, X509_verify_cert_error_string(verdict) };
        return;
    }
    if (verdict != X509_V_OK) {
        m_failure = { Cause::CertificateUntrusted, X509_verify_cert_error_string(verdict) };
        return;
    }
    char const* reason = ERR_reason_error_string(ERR_peek_error());
    m_failure = { Cause::TlsFailed, reason ? reason : "the server closed the connection" };
}

bool TlsLink::WaitFor(int result, Deadline until)
{
    int error = SSL_get_error(m_ssl, result);
    // The direction comes from OpenSSL, not from the caller, since a TLS write may need to read
    // first and a read may need to write.
    short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    failure = Cause::Closed;
    if (!events)
        return false;
    int wait = MsUntil(until);
    if (wait > 0 && WaitReady(m_socket.fd(), events, wait))
        return true;
    failure = Cause::NoReply;
    return false;
}

bool TlsLink::Send(std::string_view bytes)
{
    Deadline const until = m_clock.deadline(m_clock.limits().reply_ms);
    for (;;) {
        ERR_clear_error();
        // A retry must pass the same bytes again, as this loop does. Partial writes are not
        // enabled, so a positive result means everything was written.
        int result = SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (result > 0)
            return true;
        if (!WaitFor(result, until))
            return false;
    }
}

std::size_t TlsLink::Receive(char* buffer, std::size_t cb, Deadline until)
{
    for (;;) {
        ERR_clear_error();
        // Reading comes before polling because decrypted bytes may already wait inside the
        // session, where poll cannot see them.
        int result = SSL_read(m_ssl, buffer, static_cast<int>(cb));
        if (result > 0)
            return static_cast<std::size_t>(result);
        if (!WaitFor(result, until))
            return 0;
    }
}
