// The IMAP dialogue of one check, over the same links as the POP3 one: greeting,
// [STARTTLS,] LOGIN, STATUS INBOX (UNSEEN), LOGOUT.
#pragma once

#include "mail/pop3/dialogue.h"
#include "mail/pop3/link.h"

#include <cstddef>
#include <optional>
#include <string_view>

// One response, tagged, untagged ("*") or a continuation ("+"), from its first byte to the
// line end that is not a literal's announcement: without that CR LF, each literal in it
// replaced by "" (its bytes are read and dropped), and no more of it than the buffer holds.
struct ImapResponse {
    static constexpr std::size_t Size = 1024;
    char ach[Size];
    std::size_t cb { 0 };
    std::string_view text() const { return { ach, cb }; }
};

// Whether a response's line may announce a literal: not a continuation and not a status
// response (OK, NO, BAD, BYE, PREAUTH), whose text is free and ends at its line end.
bool MayHoldLiterals(std::string_view text);
// The UNSEEN count of a "* STATUS mailbox (... UNSEEN n ...)" response; beyond the range of
// a LONG it stops at its top; nothing for any other response.
std::optional<LONG> UnseenCount(std::string_view text);
// A LOGIN argument as the wire carries it: "quoted" when every byte is printable ASCII but a
// quote and a backslash, else a literal "{n}\r\n" followed by the bytes. The value ends at its
// first CR or LF, as a POP3 command's does.
std::string ImapString(char const* pszValue);

// Runs the dialogue from the greeting to LOGOUT's response, each response within the clock's
// reply bound. With starttls, STARTTLS comes first and is required: a server that refuses it
// hears nothing more than LOGOUT.
CheckResult RunImapDialogue(
    Link& link, CheckClock const& clock, char const* pszUser, char const* pszPassword, TlsStarter* starttls = nullptr);
