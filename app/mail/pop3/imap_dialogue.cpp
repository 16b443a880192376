// The IMAP dialogue on the wire: each command's tag a<n>, its parts sent one by one where a
// literal must wait for the server's "+", and every response read whole, literals and all,
// however its bytes are cut.
#include "mail/pop3/imap_dialogue.h"

#include <cstring>
#include <string>

namespace {

// Gets a mailbox's unseen count by holding one IMAP conversation from greeting to LOGOUT.
// RunImapDialogue decides the steps, Session turns each into a tagged command and waits for its
// answer, and ResponseReader cuts the received bytes into responses. Literal contents are dropped
// there, so the parsing below works on one flat line. The STATUS data comes back through the
// callback given to Session::Command, where UnseenCount picks out the number. Session and its
// reader each point at the link, and both must change over when TLS starts. A broken link ends the
// conversation at once; a refusal or a count is still followed by LOGOUT.
constexpr LONG Lost = -2;
constexpr LONG Refused = -1;
// Marks a position beyond the response buffer; no real index into it can have this value.
constexpr std::size_t NotKept = static_cast<std::size_t>(-1);

// Folds only a to z, so the result does not depend on the locale, and bytes outside ASCII must
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// The server's bytes, taken response by response.
class ResponseReader {
public:
    ResponseReader(Link& link, CheckClock const& clock)
        : m_link(&link)
        , m_clock(clock)
    {
    }

    // Goes on over link, with nothing of what came before it.
    void Restart(Link& link)
    {
        m_link = &link;
        m_at = m_end = 0;
    }

    // The next response, within the reply bound from now; false when it did not all come.
    bool Next(ImapResponse& response)
    {
        // Taken once for the whole response, literals included, so a server that sends a byte now
        // and then cannot stretch the wait.
        Deadline const until = m_clock.deadline(m_clock.limits().reply_ms);
        response.cb = 0;
        Announcement literal;
        bool cr = false; // the byte before the LF
        for (;;) {
            char c;
            if (!Byte(c, until))
                return false;
            if (c != '\n') {
                // See is given the position c is about to take, so it has to run before Keep moves
                // cb on.
                literal.See(c, response.cb < sizeof response.ach ? response.cb : NotKept);
                Keep(response, c);
                cr = c == '\r';
                continue;
            }
            // An LF ends the response unless a literal was announced just before it. In a status
            // response such as "* OK see {5}" the braces are plain text, and waiting for five more
            // bytes would hang until the deadline.
            if (!literal.complete() || !MayHoldLiterals(response.text())) {
                // The last kept byte is tested as well: when the line was cut off, or its LF comes
                // right after a literal, that byte need not be the CR that cr remembers.
                if (cr && response.cb > 0 && response.ach[response.cb - 1] == '\r')
                    --response.cb;
                return true;
            }
            // Puts an empty quoted string where the announcement stood. For "* STATUS {5}" the
            // brace is at 9, so cb goes back to 9 and then to 11, leaving "* STATUS """ for the
            // rest of the line to follow. A brace that was not kept leaves nothing to replace.
            if (literal.brace != NotKept) {
                response.cb = literal.brace;
                Keep(response, '"');
                Keep(response, '"');
            }
            // The literal's bytes bypass See and Keep, so an LF or a "{3}" inside it neither ends
            // the response nor announces another literal.
            if (!Skip(literal.length, until))
                return false;
            // Without this reset, an LF soon after the literal could find the old announcement
            // still complete and skip the same length again.
            literal = {};
        }
    }

private:
    // Watches a line for "{digits}" or "{digits}\r" just before its LF.
    struct Announcement {
        enum class State { None, Digits, Closed, ClosedCr } state { State::None };
        std::size_t brace { NotKept };
        unsigned long long length { 0 };
        int digits { 0 };

        void See(char c, std::size_t at)
        {
            // At most 12 digits are taken, which keeps length far from overflow; a 13th falls
            // through to the reset and the text no longer counts as an announcement.
            if (state == State::Digits && c >= '0' && c <= '9' && digits < 12) {
                length = length * 10 + static_cast<unsigned>(c - '0');
                ++digits;
                return;
            }
            if (state == State::Digits && c == '}' && digits > 0) {
                state = State::Closed;
                return;
            }
            if (state == State::Closed && c == '\r') {
                state = State::ClosedCr;
                return;
            }
            *this = {};
            // The reset comes first, so a new brace always starts afresh: in "{{5}" the second one
            // counts.
            if (c == '{') {
                state = State::Digits;
                brace = at;
            }
        }
        bool complete() const { return state == State::Closed || state == State::ClosedCr; }
    };

    // Bytes beyond the buffer are dropped but still read, so the next response starts at its own
    // first byte.
    static void Keep(ImapResponse& response, char c)
    {
        if (response.cb < sizeof response.ach)
            response.ach[response.cb++] = c;
    }

    // Overwrites m_pending, so it may be called only when every byte in it has been used. On
    // failure both indexes are 0, which again means empty.
    bool Fill(Deadline until)
    {
        m_at = 0;
        m_end = m_link->Receive(m_pending, sizeof m_pending, until);
        return m_end > 0;
    }

    bool Byte(char& c, Deadline until)
    {
        if (m_at == m_end && !Fill(until))
            return false;
        c = m_pending[m_at++];
        return true;
    }

    // Reads and drops a literal's bytes.
    bool Skip(unsigned long long n, Deadline until)
    {
        while (n > 0) {
            if (m_at == m_end && !Fill(until))
                return false;
            std::size_t const have = m_end - m_at;
            std::size_t const take = n < have ? static_cast<std::size_t>(n) : have;
            m_at += take;
            n -= take;
        }
        return true;
    }

    Link* m_link;
    CheckClock const& m_clock;
    char m_pending[ImapResponse::Size];
    // The bytes from m_at up to m_end are received but not yet read. They stay between calls of
    // Next, because one receive may bring several responses.
    std::size_t m_at { 0 };
    std::size_t m_end { 0 };
};

// Ok, No, Bad and Other are answers to a command, Other being a status that cannot be taken as one
// of the first three. Broken means the link failed and no answer came.
enum class Outcome { Ok, No, Bad, Other, Continue, Broken };

class Session {
public:
    Session(Link& link, CheckClock const& clock)
        : m_link(&link)
        , m_reader(link, clock)
    {
    }

    Link& link() { return *m_link; }
    ResponseReader& reader() { return m_reader; }
    // The reader restarts together with the link: bytes that arrived behind the STARTTLS answer
    // would otherwise be read as if they had come through TLS. The tag count goes on. Neither link
    // is owned here, so both must outlive their use.
    void Upgrade(Link& link)
    {
        m_link = &link;
        m_reader.Restart(link);
    }

    // Sends "a<n> " and the parts, each literal's bytes only after the server's "+", then
    // waits for the tagged response; untagged ones on the way are offered to untagged.
    template <typename Untagged>
    Outcome Command(std::string_view words, std::string const* args, std::size_t nargs, Untagged untagged)
    {
        std::string const tag = "a" + std::to_string(++m_tag);
        std::string line = tag + " " + std::string(words);
        for (std::size_t i = 0; i < nargs; ++i) {
            std::string_view arg = args[i];
            // Only an argument that starts with a brace is a literal, as ImapString builds it. The
            // first "}\r\n" ends its announcement; whatever follows is the value. Arguments must
            // not be empty, since front() is read.
            std::size_t const announce = arg.find("}\r\n");
            line += " ";
            if (arg.front() != '{' || announce == std::string_view::npos) {
                line += arg;
                continue;
            }
            // With the user bob and the password a"b, the first send is a1 LOGIN "bob" {3} with
            // its CR LF. After the "+", the second is a"b with the CR LF that closes the command.
            line += arg.substr(0, announce + 3);
            if (!m_link->Send(line))
                return Outcome::Broken;
            Outcome const early = Await(tag, untagged, true);
            // Answered before the literal: the command is over, and an OK to half a command
            // is no success.
            if (early != Outcome::Continue)
                return early == Outcome::Ok ? Outcome::Other : early;
            line = arg.substr(announce + 3);
        }
        line += "\r\n";
        if (!m_link->Send(line))
            return Outcome::Broken;
        return Await(tag, untagged, false);
    }

    Outcome Command(std::string_view words)
    {
        return Command(words, nullptr, 0, [](std::string_view) {});
    }

    // Why the last send or receive that failed did.
    Cause failure() const { return m_link->failure; }

private:
    // The tagged response's status, or Continue for a "+" when one was wanted.
    template <typename Untagged> Outcome Await(std::string const& tag, Untagged& untagged, bool continuation)
    {
        ImapResponse response;
        for (;;) {
            if (!m_reader.Next(response))
                return Outcome::Broken;
            std::string_view const first = ReplyWord(response.text(), 0);
            if (first == "+") {
                if (continuation)
                    return Outcome::Continue;
                continue;
            }
            if (first == "*") {
                untagged(response.text());
                continue;
            }
            // A response with another tag does not answer this command, so the wait goes on.
            if (first != tag)
                continue;
            std::string_view const status = ReplyWord(response.text(), 1);
            if (EqualNoCase(status, "OK"))
                return Outcome::Ok;
            if (EqualNoCase(status, "NO"))
                return Outcome::No;
            return EqualNoCase(status, "BAD") ? Outcome::Bad : Outcome::Other;
        }
    }

    Link* m_link;
    ResponseReader m_reader;
    int m_tag { 0 };
};

// Reads the failure kept by the current link, so it must be called before anything else is sent or
// received.
CheckResult LostResult(Session& session) { return { Lost, nullptr, { session.failure(), {} } }; }

// Log out after the outcome is settled: the answer is waited for but not looked at.
CheckResult Logout(Session& session, CheckResult result)
{
    session.Command("LOGOUT");
    return result;
}

}

bool MayHoldLiterals(std::string_view text)
{
    std::string_view const first = ReplyWord(text, 0);
    if (first == "+")
        return false;
    // The status is the second word in "* OK" and "a1 OK" alike. In "* 3 FETCH" that word is a
    // number, so literals remain possible.
    std::string_view const status = ReplyWord(text, 1);
    for (std::string_view word : { "OK", "NO", "BAD", "BYE", "PREAUTH" })
        if (EqualNoCase(status, word))
            return false;
    return true;
}

std::optional<LONG> UnseenCount(std::string_view text)
{
    if (ReplyWord(text, 0) != "*" || !EqualNoCase(ReplyWord(text, 1), "STATUS"))
        return std::nullopt;
    // ReplyWord returns a view into text, so the pointer difference is the word's offset, and 6 is
    // the length of STATUS. In "* STATUS INBOX (UNSEEN 3)" that gives 2 + 6 = 8, the space before
    // the mailbox.
    std::size_t at = static_cast<std::size_t>(ReplyWord(text, 1).data() - text.data()) + 6;
    while (at < text.size() && text[at] == ' ')
        ++at;
    // The mailbox: a quoted string, with its escapes, or an atom.
    if (at < text.size() && text[at] == '"') {
        // Steps over escaped characters, so a quote or "(" within the name does not end it early.
        // An unclosed string can carry at past the end, which the size test before the list
        // catches.
        for (++at; at < text.size() && text[at] != '"'; ++at)
            if (text[at] == '\\')
                ++at;
        ++at;
    } else {
        while (at < text.size() && text[at] != ' ' && text[at] != '(')
            ++at;
    }
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size() || text[at] != '(')
        return std::nullopt;
    std::size_t const close = text.find(')', at);
    std::string_view const list
        = text.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
    // The list alternates names and values, so stepping by two keeps a value from being taken for
    // a name.
    for (int n = 0;; n += 2) {
        std::string_view const name = ReplyWord(list, n);
        if (name.empty())
            return std::nullopt;
        if (!EqualNoCase(name, "UNSEEN"))
            continue;
        std::string_view const digits = ReplyWord(list, n + 1);
        if (digits.empty())
            return std::nullopt;
        long long value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            // Clamped after each digit, so value never exceeds ten times the limit plus 9 and
            // cannot overflow, however many digits come.
            if (value > 2147483647LL)
                value = 2147483647LL;
        }
        return static_cast<LONG>(value);
    }
}

std::string ImapString(char const* pszValue)
{
    std::string_view const value(pszValue, std::strcspn(pszValue, "\r\n"));
    bool quotable = true;
    // A byte above 0x7F fails one of the two range tests whether char is signed or not, and so
    // makes the value a literal.
    for (char c : value)
        quotable = quotable && c >= ' ' && c < 0x7F && c != '"' && c != '\\';
    if (quotable)
        return "\"" + std::string(value) + "\"";
    return "{" + std::to_string(value.size()) + "}\r\n" + std::string(value);
}

CheckResult RunImapDialogue(
    Link& plain, CheckClock const& clock, char const* pszUser, char const* pszPassword, TlsStarter* starttls)
{
    Session session(plain, clock);
    ImapResponse greeting;
    if (!session.reader().Next(greeting))
        return LostResult(session);
    std::string_view const status = ReplyWord(greeting.text(), 1);
    if (EqualNoCase(status, "BYE"))
        return { Lost, nullptr, { Cause::Closed, {} } };
    bool const logged_in = EqualNoCase(status, "PREAUTH");
    if (starttls) {
        Outcome const agreed = session.Command("STARTTLS");
        if (agreed == Outcome::Broken)
            return LostResult(session);
        // LOGIN lies beyond this point, so without the server's OK to STARTTLS the name and
        // password are not sent.
        if (agreed != Outcome::Ok)
            return Logout(session, { Lost, nullptr, { Cause::NoStartTls, {} } });
        Failure failure;
        Link* tls = starttls->Start(failure);
        if (!tls)
            return { Lost, nullptr, failure };
        session.Upgrade(*tls); // what came in the clear is not the server's word
    }
    if (!logged_in) {
        std::string const credentials[] { ImapString(pszUser), ImapString(pszPassword) };
        Outcome const login = session.Command("LOGIN", credentials, 2, [](std::string_view) {});
        if (login == Outcome::Broken)
            return LostResult(session);
        if (login != Outcome::Ok) // NO, BAD, or a status no server should give
            return Logout(session, { Refused, "wrong passwd", { Cause::PasswordRefused, {} } });
    }
    // Each readable STATUS response overwrites the count, so the last one stands; with none it
    // stays 0.
    LONG count = 0;
    Outcome const asked = session.Command("STATUS INBOX (UNSEEN)", nullptr, 0, [&count](std::string_view text) {
        if (auto unseen = UnseenCount(text))
            count = *unseen;
    });
    if (asked == Outcome::Broken)
        return LostResult(session);
    return Logout(session, { count });
}
