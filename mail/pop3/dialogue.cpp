// The dialogue on the wire, byte for byte: each command in one send, each reply one receive.
#include "mail/pop3/dialogue.h"

#include "shell/text.h"

#include <cstring>

namespace {

constexpr LONG Lost = -2;
constexpr LONG Refused = -1;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool Receive(Link& link, Reply& reply)
{
    reply.cb = link.Receive(reply.ach, sizeof reply.ach);
    return reply.cb > 0;
}

// "NAME value\r\n". A value from a hand-edited settings file ends at its first CR or LF,
// so it cannot add commands of its own.
bool SendCommand(Link& link, char const* pszName, char const* pszValue)
{
    char szCommand[8 + 128] = {};
    CopyText(szCommand, pszName);
    AppendText(szCommand, " ");
    std::size_t const cbValue = std::strcspn(pszValue, "\r\n");
    std::size_t const used = std::strlen(szCommand);
    std::size_t const n = cbValue < sizeof szCommand - used - 3 ? cbValue : sizeof szCommand - used - 3;
    std::memcpy(szCommand + used, pszValue, n);
    std::memcpy(szCommand + used + n, "\r\n", 3);
    return link.Send(szCommand);
}

// Log out after the outcome is settled: QUIT's reply is waited for but not looked at, so a
// server that just closes changes nothing.
CheckResult Quit(Link& link, CheckResult result)
{
    link.Send("QUIT\r\n");
    Reply reply;
    Receive(link, reply);
    return result;
}

}

std::string_view ReplyWord(std::string_view text, int n)
{
    std::size_t pos = 0;
    for (int word = 0;; ++word) {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        if (pos == end || word == n)
            return text.substr(pos, end - pos);
        pos = end;
    }
}

bool IsPositive(Reply const& reply) { return ReplyWord(reply.text(), 0) == "+OK"; }

LONG StatCount(Reply const& reply)
{
    std::string_view word = ReplyWord(reply.text(), 1);
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    long long value = 0;
    constexpr long long Limit = 2147483648LL; // the magnitude of the lowest LONG
    for (char c : word) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > Limit)
            value = Limit;
    }
    if (negative)
        return static_cast<LONG>(-value);
    return static_cast<LONG>(value < Limit ? value : Limit - 1);
}

CheckResult RunDialogue(Link& link, char const* pszUser, char const* pszPassword)
{
    Reply reply;
    if (!Receive(link, reply)) // the greeting, not looked at
        return { Lost };
    if (!SendCommand(link, "USER", pszUser) || !Receive(link, reply))
        return { Lost };
    if (!IsPositive(reply))
        return Quit(link, { Refused, "wrong username" });
    if (!SendCommand(link, "PASS", pszPassword) || !Receive(link, reply))
        return { Lost };
    if (!IsPositive(reply))
        return Quit(link, { Refused, "wrong passwd" });
    if (!link.Send("STAT\r\n") || !Receive(link, reply))
        return { Lost };
    return Quit(link, { StatCount(reply) });
}
