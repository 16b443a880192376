// The entry's forms, taken apart here; a bare name is passed on as it stands.
#include "mail/pop3/server_name.h"

#include <arpa/inet.h>
#include <string_view>

namespace {

// Takes a server entry apart into protocol, security, host and port. An entry without "://" is
// copied as it stands and gets its port from the separate field; otherwise ParseServerName finds
// the scheme in the table, starts from that row's defaults, and cuts the host and then an optional
// port off the remaining text. The helpers check each piece, and one that fails makes the whole
// entry unreadable instead of falling back to a default.
struct Scheme {
    std::string_view prefix;
    Protocol protocol;
    Security security;
    USHORT usPort;
};

// Prefixes must be in lower case, since StartsWithNoCase folds only the entry's side. No prefix
// begins another one, so the order of the rows does not matter.
constexpr Scheme Schemes[] {
    { "pop3://", Protocol::Pop3, Security::StartIfOffered, 110 },
    { "pop3s://", Protocol::Pop3, Security::FromStart, 995 },
    { "imap://", Protocol::Imap, Security::StartRequired, 143 },
    { "imaps://", Protocol::Imap, Security::FromStart, 993 },
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

std::optional<USHORT> ParsePort(std::string_view digits)
{
    // Five digits keep value at 99999 or less, so the sum cannot overflow before the range test.
    // Leading zeros pass within that length: "00110" is 110.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<USHORT>(value);
}

// A host name's characters: letters, digits, '-', '.', '_'; an IPv4 address is one of them.
bool IsHostName(std::string_view host)
{
    if (host.empty())
        return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
                || c == '_'))
            return false;
    return true;
}

}

std::optional<ServerName> ParseServerName(char const* pszEntry, USHORT usPortEntry)
{
    std::string_view entry(pszEntry);
    if (entry.find("://") == std::string_view::npos) {
        // Today's form, untouched: the lookup decides what the name means.
        ServerName name;
        // The port alone chooses TLS here; the protocol keeps its default, POP3.
        name.security = usPortEntry == 995 ? Security::FromStart : Security::Plain;
        name.host = entry;
        name.usPort = usPortEntry;
        return name;
    }
    for (Scheme const& scheme : Schemes) {
        if (!StartsWithNoCase(entry, scheme.prefix))
            continue;
        std::string_view rest = entry.substr(scheme.prefix.size());
        // Only one slash is removed; a second one, or a path, is left in the text and fails the
        // checks below.
        if (!rest.empty() && rest.back() == '/')
            rest.remove_suffix(1);
        ServerName name { scheme.protocol, scheme.security, {}, scheme.usPort, false };
        std::string_view host;
        if (!rest.empty() && rest.front() == '[') {
            std::size_t const close = rest.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            // For "[::1]:993" close is 4, so the host is the 3 characters "::1" and ":993" is left
            // for the port.
            host = rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
            // Copied before the test because inet_pton needs a terminated string, which a view
            // into the entry is not.
            name.host = host;
            in6_addr address {};
            if (inet_pton(AF_INET6, name.host.c_str(), &address) != 1)
                return std::nullopt;
            name.fIpv6 = true;
        } else {
            // For "localhost:1430" the host ends at 9 and ":1430" is left. An IPv6 address without
            // brackets is cut at its first colon, so "::1" gives an empty host and is refused.
            std::size_t const colon = rest.find(':');
            host = rest.substr(0, colon);
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
            if (!IsHostName(host))
                return std::nullopt;
            name.host = host;
        }
        // What is left must be a colon and a port. A colon with nothing behind it is refused, as
        // is text straight after the closing bracket.
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            auto port = ParsePort(rest.substr(1));
            if (!port)
                return std::nullopt;
            name.usPort = *port;
        }
        return name;
    }
    return std::nullopt;
}
