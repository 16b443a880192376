// Finding the server's IPv4 address from the text the user typed.
#pragma once

#include <netinet/in.h>
#include <optional>

// A dotted address is taken as it stands; any other text (255.255.255.255 included, which
// the dotted test cannot tell from failure) is looked up as a host name.
std::optional<in_addr> ResolveServer(char const* pszServer);
