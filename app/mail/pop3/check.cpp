// A check from the name lookup to the closed socket, and the value each failure leaves.
//
// | what happens                                      | result        |
// |---------------------------------------------------|---------------|
// | the server entry cannot be read                   | -2            |
// | the name cannot be resolved                       | -2            |
// | no socket can be made                             | -1            |
// | no connection within the connect bound            | -2            |
// | TLS handshake or certificate check fails          | -2            |
// | an IMAP server without STARTTLS under imap://     | -2            |
// | a receive fails, the server closes, time is up    | -2            |
// | a reply's line end not within the reply bound     | -2            |
// | USER, PASS or LOGIN refused                       | -1 and a box  |
// | otherwise                                         | the count     |
//
// Each failure also says its cause (cause.h).
#include "mail/pop3/check.h"

#include "mail/pop3/imap_dialogue.h"
#include "mail/pop3/resolve.h"
#include "mail/pop3/server_name.h"
#include "mail/pop3/socket_link.h"
#include "mail/pop3/tls_link.h"

#include <arpa/inet.h>

namespace {

constexpr LONG Lost = -2;
constexpr LONG NoSocket = -1;

// TLS begun on the check's socket when the dialogue asks for it.
class StartTls final : public TlsStarter {
public:
    StartTls(SocketLink& socket, CheckClock const& clock, char const* pszHost)
        : m_tls(socket, clock)
        , m_pszHost(pszHost)
    {
    }
    Link* Start(Failure& failure) override
    {
        if (m_tls.Handshake(m_pszHost))
            return &m_tls;
        failure = m_tls.handshake_failure();
        return nullptr;
    }

private:
    TlsLink m_tls;
    char const* m_pszHost;
};

CheckResult Converse(
    ServerName const& name, Link& link, CheckClock const& clock, PopSettings const& pop, TlsStarter* starttls)
{
    if (name.protocol == Protocol::Imap)
        return RunImapDialogue(link, clock, pop.szPopUser, pop.szPopPassword, starttls);
    return RunDialogue(link, clock, pop.szPopUser, pop.szPopPassword, starttls);
}

CheckResult Run(ServerName const& name, SocketLink& socket, CheckClock const& clock, PopSettings const& pop)
{
    if (name.security == Security::Plain)
        return Converse(name, socket, clock, pop, nullptr);
    StartTls tls(socket, clock, name.host.c_str());
    if (name.security != Security::FromStart)
        return Converse(name, socket, clock, pop, &tls);
    Failure failure;
    Link* link = tls.Start(failure);
    if (!link)
        return { Lost, nullptr, failure };
    return Converse(name, *link, clock, pop, nullptr);
}

}

CheckResult CheckMailbox(PopSettings const& pop, CheckLimits const& limits)
{
    CheckClock clock(limits);
    auto const name = ParseServerName(pop.szPopServer, pop.usPopPort);
    if (!name)
        return { Lost, nullptr, { Cause::BadServerName, {} } };
    in6_addr address6 {};
    std::optional<in_addr> address;
    if (name->fIpv6)
        inet_pton(AF_INET6, name->host.c_str(), &address6);
    else if (!(address = ResolveServer(name->host.c_str())))
        return { Lost, nullptr, { Cause::NameNotFound, {} } };
    if (clock.wait_ms(limits.total_ms) <= 0)
        return { Lost, nullptr, { Cause::NoReply, {} } };
    SocketLink socket(clock, name->fIpv6 ? AF_INET6 : AF_INET);
    if (!socket.opened())
        return { NoSocket, nullptr, socket.connect_failure() };
    if (!(name->fIpv6 ? socket.Connect(address6, name->usPort) : socket.Connect(*address, name->usPort)))
        return { Lost, nullptr, socket.connect_failure() };
    return Run(*name, socket, clock, pop);
}
