// The POP3 dialogue of a mailbox check against a server that answers with random bytes, split
// at random across the receives, over a socket pair in this process. The input gives the user
// name and password (any bytes), then the server's chunks: before each receive the next chunk
// is written to the server's end; an empty chunk is a receive whose time runs out, and after
// the last one the server closes.
//
// Whatever arrives, the check must send only the dialogue's commands, each in one send and in
// order (the values cut at a line end, so nothing can be added), and its result and the cause
// it gives must match how far the dialogue went.
#include "mail/pop3/dialogue.h"
#include "pair_link.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using fuzz::field;
using fuzz::Input;
using fuzz::PairLink;

std::string command(char const* name, std::string const& value)
{
    return std::string(name) + " " + value.substr(0, value.find_first_of("\r\n")) + "\r\n";
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    Input in(data, size);
    std::string const user = field(in, 64);
    std::string const password = field(in, 16);
    PairLink link(in);
    CheckClock const clock({});
    CheckResult const result = RunDialogue(link, clock, user.c_str(), password.c_str());

    std::vector<std::string> const full { command("USER", user), command("PASS", password), "STAT\r\n", "QUIT\r\n" };
    std::vector<std::string> expected;
    Cause cause = Cause::None;
    if (result.pszRefusal) {
        bool const at_user = std::strcmp(result.pszRefusal, "wrong username") == 0;
        if (result.lCount != -1 || (!at_user && std::strcmp(result.pszRefusal, "wrong passwd") != 0))
            std::abort();
        expected = at_user ? std::vector { full[0], full[3] } : std::vector { full[0], full[1], full[3] };
        cause = at_user ? Cause::UserRefused : Cause::PasswordRefused;
    } else if (result.lCount == -2 && link.sends.size() < full.size()) {
        // Lost on the way: a first part of the dialogue, with no QUIT after a missing reply.
        // (A STAT reply may give -2 as its count; then the whole dialogue was sent.)
        expected.assign(full.begin(), full.begin() + static_cast<long>(link.sends.size()));
        cause = link.failure;
    } else {
        expected = full;
    }
    if (link.sends != expected || result.failure.cause != cause)
        std::abort();
    return 0;
}
