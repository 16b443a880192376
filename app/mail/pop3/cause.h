// Why a mailbox check failed, and the one line that tells the user.
#pragma once

#include <string>

enum class Cause {
    None,
    NameNotFound,
    NoSocket,
    ConnectRefused,
    ConnectTimedOut,
    ConnectFailed,
    NoReply,
    Closed,
    TlsFailed,
    CertificateUntrusted,
    CertificateNameMismatch,
    UserRefused,
    PasswordRefused,
    BadServerName,
    NoStartTls,
};

// What a failure was and, where the system says more, its own words ("self-signed
// certificate", "Network is unreachable"). Never holds anything the user typed as a secret.
struct Failure {
    Cause cause { Cause::None };
    std::string detail;
};

// "mail check of SERVER:PORT: WHAT", with the server's text cut to printable characters; an
// entry with a scheme stands as typed, its port in it or implied.
// reply_s is the reply bound that a missing reply ran out of.
std::string FailureLine(char const* pszServer, unsigned short usPort, Failure const& failure, int reply_s = 30);
