// The server entry read as a protocol, a way into TLS, a host and a port: either a bare host
// name or address with the port entry beside it, or a name with a scheme in front.
#pragma once

#include "pm/types.h"

#include <optional>
#include <string>

enum class Protocol { Pop3, Imap };

enum class Security {
    Plain,
    FromStart, // TLS before the first byte of the dialogue
    StartIfOffered, // STLS when the server agrees, else plain
    StartRequired, // STARTTLS, or no check at all
};

struct ServerName {
    Protocol protocol { Protocol::Pop3 };
    Security security { Security::Plain };
    std::string host; // without brackets
    USHORT usPort { 0 };
    bool fIpv6 { false }; // the host was an address in brackets
};

// | entry                  | protocol | security       | port                |
// |------------------------|----------|----------------|---------------------|
// | host (no "://")        | POP3     | TLS on 995     | the port entry      |
// | pop3://host[:port]     | POP3     | STLS if offered| given, else 110     |
// | pop3s://host[:port]    | POP3     | from the start | given, else 995     |
// | imap://host[:port]     | IMAP     | STARTTLS       | given, else 143     |
// | imaps://host[:port]    | IMAP     | from the start | given, else 993     |
// A host may be [an IPv6 address]; one "/" may end the entry. Nothing when the entry cannot
// be read: an unknown scheme, an empty host, a port of 0, above 65535 or not all digits.
std::optional<ServerName> ParseServerName(char const* pszEntry, USHORT usPortEntry);
