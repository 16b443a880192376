// A check from the name lookup to the closed socket, and the value each failure leaves.
//
// | what happens                                   | result        |
// |------------------------------------------------|---------------|
// | the name cannot be resolved                    | -2            |
// | no socket can be made                          | -1            |
// | no connection within the connect bound         | -2            |
// | TLS handshake or certificate check fails       | -2            |
// | a receive fails, the server closes, time is up | -2            |
// | a reply's line end not within the reply bound  | -2            |
// | USER or PASS refused                           | -1 and a box  |
// | otherwise                                      | the STAT count|
//
// Each failure also says its cause (cause.h).
#include "mail/pop3/check.h"

#include "mail/pop3/resolve.h"
#include "mail/pop3/socket_link.h"
#include "mail/pop3/tls_link.h"

namespace {

constexpr LONG Lost = -2;
constexpr LONG NoSocket = -1;

}

CheckResult CheckMailbox(PopSettings const& pop, CheckLimits const& limits)
{
    CheckClock clock(limits);
    auto address = ResolveServer(pop.szPopServer);
    if (!address)
        return { Lost, nullptr, { Cause::NameNotFound, {} } };
    if (clock.wait_ms(limits.total_ms) <= 0)
        return { Lost, nullptr, { Cause::NoReply, {} } };
    SocketLink socket(clock);
    if (!socket.opened())
        return { NoSocket, nullptr, socket.connect_failure() };
    if (!socket.Connect(*address, pop.usPopPort))
        return { Lost, nullptr, socket.connect_failure() };
    if (pop.usPopPort != PopTlsPort)
        return RunDialogue(socket, clock, pop.szPopUser, pop.szPopPassword);
    TlsLink tls(socket, clock);
    if (!tls.Handshake(pop.szPopServer))
        return { Lost, nullptr, tls.handshake_failure() };
    return RunDialogue(tls, clock, pop.szPopUser, pop.szPopPassword);
}
