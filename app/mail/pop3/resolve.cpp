// The server's address: the dotted form first, then a name lookup that overlapping checks
// may run at once.
#include "mail/pop3/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

std::optional<in_addr> ResolveServer(char const* pszServer)
{
    in_addr address {};
    address.s_addr = inet_addr(pszServer);
    if (address.s_addr != INADDR_NONE)
        return address;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(pszServer, nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    address = reinterpret_cast<sockaddr_in const*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}
