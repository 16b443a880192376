// TLS over the check's socket with OpenSSL, non-blocking, so every wait keeps its bound.
// The library is loaded when the first TLS check runs: the bar that never checks over TLS
// never maps it.
#include "mail/pop3/tls_link.h"

#include "mail/pop3/socket_link.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

// The library's functions this file calls, by their own names and types.
struct OpenSsl {
// clang-format off
#define ORVEL_TLS_FUNCTIONS(F) \
    F(ERR_clear_error) \
    F(ERR_peek_error) \
    F(ERR_reason_error_string) \
    F(X509_verify_cert_error_string) \
    F(TLS_client_method) \
    F(SSL_CTX_new) \
    F(SSL_CTX_free) \
    F(SSL_CTX_ctrl) \
    F(SSL_CTX_set_default_verify_paths) \
    F(SSL_CTX_set_verify) \
    F(SSL_new) \
    F(SSL_free) \
    F(SSL_set_fd) \
    F(SSL_get0_param) \
    F(X509_VERIFY_PARAM_set1_ip_asc) \
    F(SSL_set_hostflags) \
    F(SSL_ctrl) \
    F(SSL_set1_host) \
    F(SSL_connect) \
    F(SSL_get_verify_result) \
    F(SSL_get_error) \
    F(SSL_write) \
    F(SSL_read) \
    F(SSL_shutdown)
// clang-format on
#define ORVEL_TLS_MEMBER(name) decltype(&::name) name { nullptr };
    // One list makes both the members here and the lookups in Load, so a function added to it is
    // declared and resolved together. decltype only reads the header's declaration, so nothing
    // here needs the library at link time.
    ORVEL_TLS_FUNCTIONS(ORVEL_TLS_MEMBER)
#undef ORVEL_TLS_MEMBER
    bool loaded { false };
};

namespace {

// True when every function was found; libssl's handle reaches libcrypto's too.
bool Load(OpenSsl& ssl)
{
    // RTLD_NOW binds the library's own symbols here, so an unusable library fails now and not in
    // the middle of a handshake. The handle stays open because the table's pointers lead into the
    // library.
    void* library = dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    bool found = true;
#define ORVEL_TLS_LOOKUP(name)                                                                                         \
    ssl.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                             \
    found = found && ssl.name;
    // One missing function makes the whole table count as not loaded, so callers never test single
    // pointers.
    ORVEL_TLS_FUNCTIONS(ORVEL_TLS_LOOKUP)
#undef ORVEL_TLS_LOOKUP
    return found;
}

// The table, loaded once for all check threads; null when the library cannot be had.
OpenSsl const* Library()
{
    static OpenSsl ssl;
    static std::once_flag once;
    // Threads that arrive during the load wait for it, so loaded is settled when it is read below.
    // A failed load is remembered too and is not tried again.
    std::call_once(once, [] { ssl.loaded = Load(ssl); });
    return ssl.loaded ? &ssl : nullptr;
}

}

TlsLink::TlsLink(SocketLink& socket, CheckClock const& clock)
    : m_socket(socket)
    , m_clock(clock)
{
}

TlsLink::~TlsLink()
{
    OpenSsl const* ssl = m_lib;
    // Only Prepare makes the TLS objects, and it runs after m_lib is set, so without the library
    // there is nothing to free.
    if (!ssl)
        return;
    // SSL_shutdown is an error before the handshake has finished, hence the m_connected test.
    if (m_ssl && m_connected) {
        ssl->ERR_clear_error();
        ssl->SSL_shutdown(m_ssl); // one close_notify, not waited for
    }
    // Both free functions accept null, so a Prepare that stopped halfway needs no case of its own.
    ssl->SSL_free(m_ssl);
    ssl->SSL_CTX_free(m_ctx);
    // The error queue belongs to the thread and outlives this object, so it is left empty for the
    // next user.
    ssl->ERR_clear_error();
}

// Builds the context and session without sending a byte. On false, what was already made stays in
// the members for the destructor to free.
bool TlsLink::Prepare(char const* pszServer)
{
    OpenSsl const& ssl = *m_lib;
    m_ctx = ssl.SSL_CTX_new(ssl.TLS_client_method());
    // The header's SSL_CTX_set_min_proto_version is a macro over SSL_CTX_ctrl, and dlsym cannot
    // find a macro, so the call is spelled out.
    if (!m_ctx || !ssl.SSL_CTX_ctrl(m_ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr)
        || !ssl.SSL_CTX_set_default_verify_paths(m_ctx))
        return false;
    // Without SSL_VERIFY_PEER a client finishes the handshake even when the certificate does not
    // verify.
    ssl.SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    m_ssl = ssl.SSL_new(m_ctx);
    // SSL_set_fd does not take over the descriptor: SSL_free leaves it open, and closing it
    // remains the socket's business.
    if (!m_ssl || !ssl.SSL_set_fd(m_ssl, m_socket.fd()))
        return false;
    in_addr address {};
    address.s_addr = inet_addr(pszServer);
    // A host name gives INADDR_NONE and goes on below. An address is matched against the
    // certificate's IP entries, and no server name is sent, since that extension carries host
    // names only.
    if (address.s_addr != INADDR_NONE) {
        // The address in its plain form, so that "127.1" is checked as 127.0.0.1.
        char szAddress[INET_ADDRSTRLEN] = {};
        return inet_ntop(AF_INET, &address, szAddress, sizeof szAddress)
            && ssl.X509_VERIFY_PARAM_set1_ip_asc(ssl.SSL_get0_param(m_ssl), szAddress);
    }
    ssl.SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // The first call tells the server which name is wanted, so it can pick its certificate. The
    // second makes verification compare that name; without it a valid certificate for any other
    // host would pass.
    return ssl.SSL_ctrl(m_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(pszServer))
        && ssl.SSL_set1_host(m_ssl, pszServer);
}

// Must succeed before Send or Receive, which use m_lib and m_ssl unchecked. After false, m_failure
// holds the cause.
bool TlsLink::Handshake(char const* pszServer)
{
    m_lib = Library();
    OpenSsl const* ssl = m_lib;
    if (!ssl) {
        // No TLS library: as if the server could not be reached.
        m_failure = { Cause::TlsFailed, "libssl.so.3 cannot be loaded" };
        return false;
    }
    ssl->ERR_clear_error();
    if (!Prepare(pszServer)) {
        NoteHandshakeFailure();
        return false;
    }
    // Taken once, before the loop, so all rounds of the handshake share one bound.
    Deadline const until = m_clock.deadline(m_clock.limits().reply_ms);
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so an old entry would make a mere
        // wish to wait look like a failure. Send and Receive clear it for the same reason.
        ssl->ERR_clear_error();
        int result = ssl->SSL_connect(m_ssl);
        if (result == 1 && ssl->SSL_get_verify_result(m_ssl) == X509_V_OK) {
            m_connected = true;
            return true;
        }
        // A result of 1 gets here only with a bad certificate verdict, which no waiting can mend.
        // WaitFor leaves NoReply when time ran out; otherwise the cause is read from the verdict
        // or the error queue.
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
    OpenSsl const& ssl = *m_lib;
    // m_ssl is still null when Prepare failed early; the verdict then counts as OK and the error
    // queue is asked instead.
    long const verdict = m_ssl ? ssl.SSL_get_verify_result(m_ssl) : X509_V_OK;
    if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH) {
        m_failure = { Cause::CertificateNameMismatch, ssl.X509_verify_cert_error_string(verdict) };
        return;
    }
    if (verdict != X509_V_OK) {
        m_failure = { Cause::CertificateUntrusted, ssl.X509_verify_cert_error_string(verdict) };
        return;
    }
    char const* reason = ssl.ERR_reason_error_string(ssl.ERR_peek_error());
    m_failure = { Cause::TlsFailed, reason ? reason : "the server closed the connection" };
}

// Sorts out a call that did not succeed: true means the socket is ready and the same call should
// be repeated, false that it is over, with the cause in failure.
bool TlsLink::WaitFor(int result, Deadline until)
{
    int error = m_lib->SSL_get_error(m_ssl, result);
    // The direction comes from the error and not from the operation, because a TLS read may need
    // to write first and a write may need to read.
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

// Partial writes are not enabled, so a positive result means all the bytes were taken. A repeated
// SSL_write must get the same buffer and length, as it does here.
bool TlsLink::Send(std::string_view bytes)
{
    OpenSsl const* ssl = m_lib;
    Deadline const until = m_clock.deadline(m_clock.limits().reply_ms);
    for (;;) {
        ssl->ERR_clear_error();
        int result = ssl->SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (result > 0)
            return true;
        if (!WaitFor(result, until))
            return false;
    }
}

// Returns what one successful read yields, which may be less than cb; 0 means failure. The
// deadline is the caller's, so several calls can share one bound.
std::size_t TlsLink::Receive(char* buffer, std::size_t cb, Deadline until)
{
    OpenSsl const* ssl = m_lib;
    for (;;) {
        ssl->ERR_clear_error();
        int result = ssl->SSL_read(m_ssl, buffer, static_cast<int>(cb));
        if (result > 0)
            return static_cast<std::size_t>(result);
        if (!WaitFor(result, until))
            return 0;
    }
}
