// The IMAP dialogue of a mailbox check against a server that answers with random bytes, split
// at random across the receives (pair_link.h). The input gives the user name and password
// (any bytes), then the server's chunks.
//
// Whatever arrives, the check must send only the dialogue's commands, in order, LOGIN's parts
// each in one send, and its result and cause must match how far the dialogue went.
#include "mail/pop3/imap_dialogue.h"
#include "pair_link.h"

#include <string>
#include <vector>

namespace {

using fuzz::field;
using fuzz::Input;
using fuzz::PairLink;

// LOGIN as its sends: cut after each literal's announcement.
std::vector<std::string> LoginSends(std::string const& user, std::string const& password)
{
    std::string const line = "a1 LOGIN " + ImapString(user.c_str()) + " " + ImapString(password.c_str()) + "\r\n";
    std::vector<std::string> sends;
    std::size_t from = 0;
    // A literal's bytes end at their first CR or LF, so a "}\r\n" among them ends the line.
    for (std::size_t at; from < line.size() && (at = line.find("}\r\n", from)) != std::string::npos;) {
        sends.push_back(line.substr(from, at + 3 - from));
        from = at + 3;
    }
    if (from < line.size())
        sends.push_back(line.substr(from));
    return sends;
}

bool IsPrefix(std::vector<std::string> const& part, std::vector<std::string> const& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    Input in(data, size);
    std::string const user = field(in, 64);
    std::string const password = field(in, 16);
    PairLink link(in);
    CheckClock const clock({});
    CheckResult const result = RunImapDialogue(link, clock, user.c_str(), password.c_str());

    std::vector<std::string> const login = LoginSends(user, password);
    std::vector<std::string> full = login;
    full.insert(full.end(), { "a2 STATUS INBOX (UNSEEN)\r\n", "a3 LOGOUT\r\n" });
    std::vector<std::string> const preauth { "a1 STATUS INBOX (UNSEEN)\r\n", "a2 LOGOUT\r\n" };
    std::vector<std::string> const& sends = link.sends;
    bool fine = false;
    if (result.pszRefusal) {
        // LOGIN, or a first part of it up to a literal the server refused, then LOGOUT.
        std::vector<std::string> const said(sends.begin(), sends.end() - (sends.empty() ? 0 : 1));
        fine = result.lCount == -1 && std::strcmp(result.pszRefusal, "wrong passwd") == 0
            && result.failure.cause == Cause::PasswordRefused && !said.empty() && IsPrefix(said, login)
            && sends.back() == "a2 LOGOUT\r\n";
    } else if (result.lCount == -2 || result.failure.cause != Cause::None) {
        // Lost on the way; a greeting of BYE sends nothing.
        fine = result.lCount == -2 && (IsPrefix(sends, full) || IsPrefix(sends, preauth))
            && (result.failure.cause == link.failure || (sends.empty() && result.failure.cause == Cause::Closed));
    } else {
        fine = result.lCount >= 0 && (sends == full || sends == preauth);
    }
    if (!fine)
        std::abort();
    return 0;
}
