// The dialogue on the wire, byte for byte: each command in one send, each reply read to its
// line end, however the server's bytes are cut into segments or records.
#include "mail/pop3/dialogue.h"

#include <cstring>

namespace {

constexpr LONG Lost = -2;
constexpr LONG Refused = -1;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The server's bytes, taken line by line: what a receive brought beyond one line's end is
// the start of the next reply.
class LineReader {
public:
    LineReader(Link& link, CheckClock const& clock)
        : m_link(&link)
        , m_clock(clock)
    {
    }

    // The next line, within the reply bound from now; false when it did not all come.
    bool Next(Reply& reply)
    {
        Deadline const until = m_clock.deadline(m_clock.limits().reply_ms);
        reply.cb = 0;
        for (;;) {
            while (m_at < m_end) {
                char const c = m_pending[m_at++];
                if (reply.cb < sizeof reply.ach)
                    reply.ach[reply.cb++] = c;
                if (c == '\n')
                    return true;
            }
            m_at = 0;
            m_end = m_link->Receive(m_pending, sizeof m_pending, until);
            if (m_end == 0)
                return false;
        }
    }

    // Goes on over link, with nothing of what came before it.
    void Restart(Link& link)
    {
        m_link = &link;
        m_at = m_end = 0;
    }

private:
    Link* m_link;
    CheckClock const& m_clock;
    char m_pending[Reply::Size];
    std::size_t m_at { 0 };
    std::size_t m_end { 0 };
};

CheckResult LostResult(Link const& link) { return { Lost, nullptr, { link.failure, {} } }; }

// "NAME value\r\n". A value from a hand-edited settings file ends at its first CR or LF,
// so it cannot add commands of its own.
bool SendCommand(Link& link, std::string_view name, char const* pszValue)
{
    char szCommand[8 + 128] = {};
    std::size_t used = name.size() < 7 ? name.size() : 7;
    std::memcpy(szCommand, name.data(), used);
    szCommand[used++] = ' ';
    std::size_t const cbValue = std::strcspn(pszValue, "\r\n");
    std::size_t const n = cbValue < sizeof szCommand - used - 3 ? cbValue : sizeof szCommand - used - 3;
    std::memcpy(szCommand + used, pszValue, n);
    std::memcpy(szCommand + used + n, "\r\n", 3);
    return link.Send(szCommand);
}

// Log out after the outcome is settled: QUIT's reply is waited for but not looked at, so a
// server that just closes changes nothing.
CheckResult Quit(Link& link, LineReader& lines, CheckResult result)
{
    link.Send("QUIT\r\n");
    Reply reply;
    lines.Next(reply);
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

CheckResult RunDialogue(
    Link& plain, CheckClock const& clock, char const* pszUser, char const* pszPassword, TlsStarter* starttls)
{
    Link* link = &plain;
    LineReader lines(plain, clock);
    Reply reply;
    if (!lines.Next(reply)) // the greeting, not looked at
        return LostResult(plain);
    if (starttls) {
        if (!plain.Send("STLS\r\n") || !lines.Next(reply))
            return LostResult(plain);
        if (IsPositive(reply)) {
            Failure failure;
            link = starttls->Start(failure);
            if (!link)
                return { Lost, nullptr, failure };
            lines.Restart(*link); // what came in the clear is not the server's word
        }
    }
    if (!SendCommand(*link, "USER", pszUser) || !lines.Next(reply))
        return LostResult(*link);
    if (!IsPositive(reply))
        return Quit(*link, lines, { Refused, "wrong username", { Cause::UserRefused, {} } });
    if (!SendCommand(*link, "PASS", pszPassword) || !lines.Next(reply))
        return LostResult(*link);
    if (!IsPositive(reply))
        return Quit(*link, lines, { Refused, "wrong passwd", { Cause::PasswordRefused, {} } });
    if (!link->Send("STAT\r\n") || !lines.Next(reply))
        return LostResult(*link);
    return Quit(*link, lines, { StatCount(reply) });
}
