// The POP3 dialogue of one check, over any link: greeting, [STLS,] USER, PASS, STAT, QUIT.
#pragma once

#include "mail/pop3/link.h"
#include "pm/types.h"

#include <cstddef>
#include <string_view>

// What a check found: a count, -1 or -2; with a refusal, the box's text, shown before the
// -1 is stored; with a failure, why.
struct CheckResult {
    LONG lCount;
    PCSZ pszRefusal { nullptr };
    Failure failure {};
};

// One reply: its line up to and with the LF that ends it, no more of it than the buffer
// holds (the rest of a longer line is read and dropped).
struct Reply {
    static constexpr std::size_t Size = 512;
    char ach[Size];
    std::size_t cb { 0 };
    std::string_view text() const { return { ach, cb }; }
};

// The word at index n (0 first) of text split at white space, empty when there is none.
std::string_view ReplyWord(std::string_view text, int n);
// The status test: the first word is exactly "+OK".
bool IsPositive(Reply const& reply);
// The number at the start of the STAT reply's second word (sign, then digits), 0 when
// there is none; beyond the range of a LONG it stops at the nearest end.
LONG StatCount(Reply const& reply);

// Runs the dialogue from the greeting to QUIT's reply, each reply within the clock's reply
// bound. With starttls, STLS comes first, and the rest runs inside TLS when the server agrees.
CheckResult RunDialogue(
    Link& link, CheckClock const& clock, char const* pszUser, char const* pszPassword, TlsStarter* starttls = nullptr);
