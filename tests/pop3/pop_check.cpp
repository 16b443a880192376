// Runs one mailbox check, as a check thread of the bar runs it, against the server on the
// command line, and prints what it found: the count (or -1, -2), then the refusal if any;
// a failure's line goes to standard error, as the bar writes it.
//
//   pop_check SERVER PORT USER PASSWORD
#include "mail/pop3/check.h"
#include "shell/text.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SERVER PORT USER PASSWORD\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // as the bar does: a server that hangs up ends the check
    PopSettings pop {};
    CopyText(pop.szPopServer, argv[1]);
    pop.usPopPort = static_cast<USHORT>(std::strtoul(argv[2], nullptr, 10));
    CopyText(pop.szPopUser, argv[3]);
    CopyText(pop.szPopPassword, argv[4]);
    CheckResult result = CheckMailbox(pop);
    if (result.failure.cause != Cause::None)
        std::fprintf(stderr, "orvel: %s\n", FailureLine(pop.szPopServer, pop.usPopPort, result.failure).c_str());
    if (result.pszRefusal)
        std::printf("%d %s\n", static_cast<int>(result.lCount), result.pszRefusal);
    else
        std::printf("%d\n", static_cast<int>(result.lCount));
    return 0;
}
