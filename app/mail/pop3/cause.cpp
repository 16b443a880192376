// The texts of a failed check's line on standard error.
#include "mail/pop3/cause.h"

#include <cstring>

namespace {

// Builds the one-line text of a failed check. FailureLine joins the server, a port where needed,
// the words What picks for the cause, and any detail in brackets. Server and detail both pass
// through Printable, so a line break in either cannot split the line.
std::string What(Failure const& failure, int reply_s)
{
    switch (failure.cause) {
    case Cause::None:
        return {};
    case Cause::NameNotFound:
        return "server name not found";
    case Cause::NoSocket:
        return "no socket could be made";
    case Cause::ConnectRefused:
        return "connection refused";
    case Cause::ConnectTimedOut:
        return "connect timed out";
    case Cause::ConnectFailed:
        return "cannot connect";
    case Cause::NoReply:
        return "no reply within " + std::to_string(reply_s) + " s";
    case Cause::Closed:
        return "server closed the connection";
    case Cause::TlsFailed:
        return "TLS handshake failed";
    case Cause::CertificateUntrusted:
        return "certificate not trusted";
    case Cause::CertificateNameMismatch:
        return "certificate name mismatch";
    case Cause::UserRefused:
        return "user name refused";
    case Cause::PasswordRefused:
        return "user name or password refused";
    case Cause::BadServerName:
        return "server name cannot be read (host, host:port in a scheme, or [IPv6 address])";
    case Cause::NoStartTls:
        return "server offers no STARTTLS; the password was not sent";
    }
    // The switch has no default, so a compiler can warn when a new Cause lacks its text.
    return {};
}

// A hand-edited settings file may hold any bytes in the server's field.
std::string Printable(char const* psz)
{
    std::string text;
    // Null gives an empty string. Each byte outside 0x20 to 0x7E becomes one '?', so a two-byte
    // UTF-8 letter shows as two.
    for (; psz && *psz; ++psz)
        text += *psz >= ' ' && *psz < 0x7F ? *psz : '?';
    return text;
}

}

std::string FailureLine(char const* pszServer, unsigned short usPort, Failure const& failure, int reply_s)
{
    std::string line = "mail check of " + Printable(pszServer);
    // Server box with port 110 gives box:110. The null test comes first because strstr must not be
    // given null.
    if (!pszServer || !std::strstr(pszServer, "://"))
        line += ":" + std::to_string(usPort);
    line += ": ";
    line += What(failure, reply_s);
    if (!failure.detail.empty())
        line += " (" + Printable(failure.detail.c_str()) + ")";
    return line;
}
