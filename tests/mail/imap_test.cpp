// The server entry's forms, the IMAP dialogue against a scripted server with the exact bytes
// on the wire, and STARTTLS and STLS: what a refusal leaves unsent, and that nothing the
// server sent before the upgrade is read as its answer.
#include "mail/fake_pop3.h"
#include "mail/pop3/check.h"
#include "mail/pop3/imap_dialogue.h"
#include "mail/pop3/server_name.h"
#include "mail/pop3/socket_link.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using fake::Hangup;
using fake::Say;
using fake::Silence;
using fake::Trickle;
using fake::Turn;

TEST(ServerName, Forms)
{
    struct Case {
        char const* entry;
        USHORT port_entry;
        // When false, the fields after it are mere filler: the loop goes on to the next row before
        // comparing them.
        bool parsed;
        Protocol protocol;
        Security security;
        char const* host;
        USHORT port;
        // Set for an address in brackets. The host is then expected without the brackets, as in
        // [::1] giving ::1.
        bool ipv6;
    };
    constexpr auto P = Protocol::Pop3;
    constexpr auto I = Protocol::Imap;
    constexpr auto S = Security::Plain;
    Case const cases[] {
        { "mail.example.org", 110, true, P, S, "mail.example.org", 110, false },
        { "mail.example.org", 995, true, P, Security::FromStart, "mail.example.org", 995, false },
        // A bare name is passed on untouched, whatever it holds: the lookup judges it.
        { "no such host:12", 2110, true, P, S, "no such host:12", 2110, false },
        { "pop3://mail.example.org", 2110, true, P, Security::StartIfOffered, "mail.example.org", 110, false },
        { "pop3s://10.0.0.1:2995", 110, true, P, Security::FromStart, "10.0.0.1", 2995, false },
        { "POP3S://h/", 110, true, P, Security::FromStart, "h", 995, false },
        { "imap://mail.example.org", 110, true, I, Security::StartRequired, "mail.example.org", 143, false },
        { "imaps://[::1]:9993", 110, true, I, Security::FromStart, "::1", 9993, true },
        { "imaps://[fe80::1]", 110, true, I, Security::FromStart, "fe80::1", 993, true },
        { "imap://host:65535", 110, true, I, Security::StartRequired, "host", 65535, false },
        { "imap://", 110, false, I, S, "", 0, false },
        { "imap://:143", 110, false, I, S, "", 0, false },
        { "imap://host:0", 110, false, I, S, "", 0, false },
        { "imap://host:65536", 110, false, I, S, "", 0, false },
        { "imap://host:", 110, false, I, S, "", 0, false },
        { "imap://host:14x", 110, false, I, S, "", 0, false },
        { "imap://host/INBOX", 110, false, I, S, "", 0, false },
        { "imap://user@host", 110, false, I, S, "", 0, false },
        { "imap://[::1", 110, false, I, S, "", 0, false },
        { "imap://[mail.example.org]", 110, false, I, S, "", 0, false },
        { "imap://[::1]x", 110, false, I, S, "", 0, false },
        { "imap://::1", 110, false, I, S, "", 0, false },
        { "ftp://host", 110, false, I, S, "", 0, false },
        { "://host", 110, false, I, S, "", 0, false },
    };
    for (Case const& c : cases) {
        auto name = ParseServerName(c.entry, c.port_entry);
        // An ASSERT, so the first row whose outcome differs ends the test and the rows after it
        // are not run. Past this point name and c.parsed agree, and a refused entry must be
        // skipped because the optional holds nothing to read.
        ASSERT_EQ(name.has_value(), c.parsed) << c.entry;
        if (!name)
            continue;
        EXPECT_EQ(name->protocol, c.protocol) << c.entry;
        EXPECT_EQ(name->security, c.security) << c.entry;
        EXPECT_EQ(name->host, c.host) << c.entry;
        EXPECT_EQ(name->usPort, c.port) << c.entry;
        EXPECT_EQ(name->fIpv6, c.ipv6) << c.entry;
    }
}

TEST(ServerName, FailureLinesOfSchemeEntriesStandAsTyped)
{
    // The 110 handed in must not show up here: an entry with a scheme is quoted without the port
    // field, which it does not use.
    EXPECT_EQ(FailureLine("imaps://mail.example.org", 110, { Cause::CertificateUntrusted, {} }),
        "mail check of imaps://mail.example.org: certificate not trusted");
    EXPECT_EQ(FailureLine("imap://h:1143", 110, { Cause::NoStartTls, {} }),
        "mail check of imap://h:1143: server offers no STARTTLS; the password was not sent");
    // A bare name does depend on the port field, so here the line adds it as :110.
    EXPECT_EQ(FailureLine("mail.example.org", 110, { Cause::Closed, {} }),
        "mail check of mail.example.org:110: server closed the connection");
}

TEST(ServerName, EntryThatCannotBeReadIsAFailedCheck)
{
    PopSettings pop {};
    // 99999 is above 65535, so the name cannot be parsed. No server is started for this test: the
    // expected cause is the unreadable name, not a failed connection.
    std::strcpy(pop.szPopServer, "imap://host:99999");
    pop.usPopPort = 110;
    CheckResult const result = CheckMailbox(pop);
    EXPECT_EQ(result.lCount, -2);
    EXPECT_EQ(result.failure.cause, Cause::BadServerName);
}

// TLS that is none: the dialogue goes on over the same plain socket, or fails with cause.
class PlainStarter final : public TlsStarter {
public:
    // Without a cause the handshake succeeds; with one, Start fails and reports that cause.
    PlainStarter(Link& link, Cause cause = Cause::None)
        : m_link(link)
        , m_cause(cause)
    {
    }
    // The returned link is the one the dialogue goes on with. Null means failure, and then the
    // failure argument has been filled in.
    Link* Start(Failure& failure) override
    {
        // Counted before the outcome is chosen, so a failed handshake counts as well.
        ++started;
        if (m_cause == Cause::None)
            return &m_link;
        failure = { m_cause, {} };
        return nullptr;
    }
    int started { 0 };

private:
    // Held by reference, so the link must outlive the starter. The tests declare the socket first,
    // which makes it the later of the two to be destroyed.
    Link& m_link;
    Cause m_cause;
};

// Chooses the function a row runs and whether it is given a starter: Imap is RunImapDialogue
// without one, ImapStartTls is the same with one, and Pop3Stls is RunDialogue with one.
enum class Over { Imap, ImapStartTls, Pop3Stls };

// The rows fill this by position, so a new field belongs at the end with a default; anywhere else
// it would shift the values of the existing rows.
struct Dialogue {
    char const* name;
    // The greeting comes first, then one turn for each thing the client sends. A literal's bytes
    // are a send of their own and need their own turn, which is why a quoted password costs one
    // more Say("+ OK") than a plain one.
    std::vector<Turn> script;
    std::vector<std::string> sent; // by the client, one entry per receive of the server
    // The number of messages on success, -1 when the server refused the user or the password, -2
    // when the check failed for another reason.
    LONG count;
    // Null where nothing was refused; EXPECT_STREQ takes null as equal to null only, so an
    // unexpected text fails the row.
    char const* refusal;
    Cause cause;
    Over run { Over::Imap };
    char const* user { "alice" };
    // Also decides the form on the wire. Plain text goes in quotes, while a quote, a backslash or
    // a byte above ASCII makes it a literal with its length in bytes: se"t is announced as {4}. A
    // CR or LF cuts the value off, so se\r\nx is sent as "se" and cannot start a second command.
    char const* password { "secret1" };
    CheckLimits limits {};
};

constexpr char Greeting[] = "* OK [CAPABILITY IMAP4rev1 STARTTLS] Dovecot (Debian) ready.\r\n";
// These three carry the tags of a plain login, a1 to a3. Rows that begin with STARTTLS, are
// greeted with PREAUTH or are refused early number their commands differently and spell them out.
std::string const Login = "a1 LOGIN \"alice\" \"secret1\"\r\n";
std::string const Status = "a2 STATUS INBOX (UNSEEN)\r\n";
std::string const Logout = "a3 LOGOUT\r\n";

// Builds the table for DialogueTable. The two protocols differ when the upgrade is refused: IMAP
// logs out with -2 and never sends the password, while POP3 goes on in the clear and still counts.
// The IMAP client asks for STARTTLS even if the greeting's capability list lacks it, and the
// server's answer decides. After a successful login, a STATUS that is refused or brings no count
// gives 0, not a failure.
std::vector<Dialogue> dialogues()
{
    // For the two rows whose server falls silent; they must end with NoReply. The others keep the
    // defaults of CheckLimits.
    CheckLimits const quick { 2000, 200, 60000 };
    constexpr auto None = Cause::None;
    // 3007 bytes in one line. The rest of the dialogue must still be understood after it.
    std::string const long_greeting = "* OK " + std::string(3000, 'g') + "\r\n";
    // Some rows turn on exact bytes. In STATUS {12} the literal is "a2 OK (UN)" with its CR LF, 12
    // bytes, so that line is data and the real tagged answer is the later a2 OK; the count is 7.
    // In the injected IMAP row a2 OK, UNSEEN 99 and a3 OK arrive in the same turn as the answer to
    // STARTTLS. They must be dropped at the upgrade, so that LOGIN meets the following a2 NO and
    // gives -1; if they were kept, the check would report 99. The POP3 row does the same with 42.
    return {
        { "success",
            { Say(Greeting), Say("a1 OK Logged in\r\n"), Say("* STATUS INBOX (UNSEEN 4)\r\na2 OK done\r\n"),
                Say("* BYE Logging out\r\na3 OK Logout completed.\r\n") },
            { Login, Status, Logout }, 4, nullptr, None },
        { "lower case, LF alone, a mailbox as a quoted string",
            { Say("* ok hi\n"), Say("a1 ok\n"), Say("* status \"INBOX\" (messages 9 unseen 3)\na2 ok\n"),
                Say("a3 ok\n") },
            { Login, Status, Logout }, 3, nullptr, None },
        { "LOGIN NO is a refusal",
            { Say(Greeting), Say("a1 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n"), Say("a2 OK\r\n") },
            { Login, "a2 LOGOUT\r\n" }, -1, "wrong passwd", Cause::PasswordRefused },
        { "LOGIN BAD is a refusal", { Say(Greeting), Say("a1 BAD nonsense\r\n"), Say("a2 OK\r\n") },
            { Login, "a2 LOGOUT\r\n" }, -1, "wrong passwd", Cause::PasswordRefused },
        { "a password with a quote goes as a literal after the server's +",
            { Say(Greeting), Say("+ OK\r\n"), Say("a1 OK\r\n"), Say("* STATUS INBOX (UNSEEN 1)\r\na2 OK\r\n"),
                Say("a3 OK\r\n") },
            { "a1 LOGIN \"alice\" {4}\r\n", "se\"t\r\n", Status, Logout }, 1, nullptr, None, Over::Imap, "alice",
            "se\"t" },
        { "a backslash in the user and a byte above ASCII in the password: two literals",
            { Say(Greeting), Say("+ go\r\n"), Say("+ go\r\n"), Say("a1 OK\r\n"), Say("a2 OK\r\n"), Say("a3 OK\r\n") },
            { "a1 LOGIN {3}\r\n", "a\\b {2}\r\n", "\xe9x\r\n", Status, Logout }, 0, nullptr, None, Over::Imap, "a\\b",
            "\xe9x" },
        { "a literal refused before its bytes", { Say(Greeting), Say("a1 NO not so\r\n"), Say("a2 OK\r\n") },
            { "a1 LOGIN \"alice\" {4}\r\n", "a2 LOGOUT\r\n" }, -1, "wrong passwd", Cause::PasswordRefused, Over::Imap,
            "alice", "se\"t" },
        { "an OK before the literal's bytes is no login", { Say(Greeting), Say("a1 OK\r\n"), Say("a2 OK\r\n") },
            { "a1 LOGIN \"alice\" {4}\r\n", "a2 LOGOUT\r\n" }, -1, "wrong passwd", Cause::PasswordRefused, Over::Imap,
            "alice", "se\"t" },
        { "CR LF in the stored password ends it",
            { Say(Greeting), Say("a1 OK\r\n"), Say("a2 OK\r\n"), Say("a3 OK\r\n") },
            { "a1 LOGIN \"alice\" \"se\"\r\n", Status, Logout }, 0, nullptr, None, Over::Imap, "alice", "se\r\nx" },
        { "a mailbox name as a literal that holds a tagged line",
            { Say(Greeting), Say("a1 OK\r\n"), Say("* STATUS {12}\r\na2 OK (UN)\r\n (UNSEEN 7)\r\na2 OK\r\n"),
                Say("a3 OK\r\n") },
            { Login, Status, Logout }, 7, nullptr, None },
        { "untagged lines, another tag and a + before the tagged answer",
            { Say(Greeting), Say("* CAPABILITY IMAP4rev1\r\n+ what\r\na9 OK not mine\r\na1 OK\r\n"),
                Say("* 5 EXISTS\r\n* STATUS INBOX (UNSEEN 2)\r\na2 OK\r\n"), Say("a3 OK\r\n") },
            { Login, Status, Logout }, 2, nullptr, None },
        { "a status response's text ending in {5} is no literal",
            { Say(Greeting), Say("a1 OK done {5}\r\n"), Say("* STATUS INBOX (UNSEEN 6)\r\na2 OK\r\n"),
                Say("a3 OK\r\n") },
            { Login, Status, Logout }, 6, nullptr, None },
        { "responses in pieces",
            { Trickle(Greeting, 1), Trickle("a1 OK\r\n", 1),
                Trickle("* STATUS {5}\r\nINBOX (UNSEEN 8)\r\na2 OK\r\n", 1), Say("a3 OK\r\n") },
            { Login, Status, Logout }, 8, nullptr, None },
        { "a greeting longer than the buffer",
            { Say(long_greeting), Say("a1 OK\r\n"), Say("* STATUS INBOX (UNSEEN 5)\r\na2 OK\r\n"), Say("a3 OK\r\n") },
            { Login, Status, Logout }, 5, nullptr, None },
        { "a count beyond a LONG stops at its top",
            { Say(Greeting), Say("a1 OK\r\n"), Say("* STATUS INBOX (UNSEEN 99999999999)\r\na2 OK\r\n"),
                Say("a3 OK\r\n") },
            { Login, Status, Logout }, 2147483647, nullptr, None },
        { "STATUS refused counts 0", { Say(Greeting), Say("a1 OK\r\n"), Say("a2 NO no INBOX\r\n"), Say("a3 OK\r\n") },
            { Login, Status, Logout }, 0, nullptr, None },
        { "PREAUTH: no LOGIN",
            { Say("* PREAUTH ready\r\n"), Say("* STATUS INBOX (UNSEEN 1)\r\na1 OK\r\n"), Say("a2 OK\r\n") },
            { "a1 STATUS INBOX (UNSEEN)\r\n", "a2 LOGOUT\r\n" }, 1, nullptr, None },
        { "BYE greeting", { Say("* BYE too busy\r\n"), Hangup() }, {}, -2, nullptr, Cause::Closed },
        { "server closes after the greeting", { Say(Greeting), Hangup() }, { Login }, -2, nullptr, Cause::Closed },
        { "silent after LOGIN", { Say(Greeting), Silence() }, { Login }, -2, nullptr, Cause::NoReply, Over::Imap,
            "alice", "secret1", quick },
        { "a literal that never ends", { Say(Greeting), Say("a1 OK\r\n"), Say("* STATUS {100}\r\nINBOX"), Silence() },
            { Login, Status }, -2, nullptr, Cause::NoReply, Over::Imap, "alice", "secret1", quick },
        { "STARTTLS, then the dialogue inside",
            { Say(Greeting), Say("a1 OK Begin TLS negotiation now.\r\n"), Say("a2 OK\r\n"),
                Say("* STATUS INBOX (UNSEEN 4)\r\na3 OK\r\n"), Say("a4 OK\r\n") },
            { "a1 STARTTLS\r\n", "a2 LOGIN \"alice\" \"secret1\"\r\n", "a3 STATUS INBOX (UNSEEN)\r\n",
                "a4 LOGOUT\r\n" },
            4, nullptr, None, Over::ImapStartTls },
        { "no STARTTLS: refused before the password",
            { Say("* OK [CAPABILITY IMAP4rev1] ready\r\n"), Say("a1 BAD Unknown command\r\n"), Say("a2 OK\r\n") },
            { "a1 STARTTLS\r\n", "a2 LOGOUT\r\n" }, -2, nullptr, Cause::NoStartTls, Over::ImapStartTls },
        { "answers injected ahead of the handshake are not the server's",
            { Say(Greeting), Say("a1 OK begin\r\na2 OK in\r\n* STATUS INBOX (UNSEEN 99)\r\na3 OK\r\n"),
                Say("a2 NO [AUTHENTICATIONFAILED] failed\r\n"), Say("a3 OK\r\n") },
            { "a1 STARTTLS\r\n", "a2 LOGIN \"alice\" \"secret1\"\r\n", "a3 LOGOUT\r\n" }, -1, "wrong passwd",
            Cause::PasswordRefused, Over::ImapStartTls },
        { "STLS, then the POP3 dialogue inside",
            { Say("+OK ready\r\n"), Say("+OK Begin TLS negotiation\r\n"), Say("+OK\r\n"), Say("+OK\r\n"),
                Say("+OK 3 100\r\n"), Say("+OK\r\n") },
            { "STLS\r\n", "USER alice\r\n", "PASS secret1\r\n", "STAT\r\n", "QUIT\r\n" }, 3, nullptr, None,
            Over::Pop3Stls },
        { "STLS refused: the POP3 dialogue goes on in the clear",
            { Say("+OK ready\r\n"), Say("-ERR Unknown command\r\n"), Say("+OK\r\n"), Say("+OK\r\n"),
                Say("+OK 2 10\r\n"), Say("+OK\r\n") },
            { "STLS\r\n", "USER alice\r\n", "PASS secret1\r\n", "STAT\r\n", "QUIT\r\n" }, 2, nullptr, None,
            Over::Pop3Stls },
        { "POP3 replies injected ahead of the handshake are not the server's",
            { Say("+OK ready\r\n"), Say("+OK begin\r\n+OK\r\n+OK\r\n+OK 42 0\r\n"), Say("-ERR no such user\r\n"),
                Say("+OK\r\n") },
            { "STLS\r\n", "USER alice\r\n", "QUIT\r\n" }, -1, "wrong username", Cause::UserRefused, Over::Pop3Stls },
    };
}

TEST(ImapCheck, DialogueTable)
{
    for (auto const& d : dialogues()) {
        fake::Pop3Server server(d.script);
        // Declared outside the block below so that it outlives the client. The socket, the clock
        // and the starter are gone before finish() is called on the server.
        CheckResult result {};
        {
            CheckClock const clock(d.limits);
            SocketLink socket(clock);
            in_addr loopback {};
            loopback.s_addr = htonl(INADDR_LOOPBACK);
            // Stops the whole test, not just this row: without a connection there is no dialogue
            // to compare.
            ASSERT_TRUE(socket.Connect(loopback, server.port())) << d.name;
            // Made for every row but passed on only in the last two branches; a plain Imap row
            // must not ask for an upgrade at all.
            PlainStarter starter(socket);
            if (d.run == Over::Imap)
                result = RunImapDialogue(socket, clock, d.user, d.password);
            else if (d.run == Over::ImapStartTls)
                result = RunImapDialogue(socket, clock, d.user, d.password, &starter);
            else
                result = RunDialogue(socket, clock, d.user, d.password, &starter);
        }
        // A row opens a single connection, so its session is the first one.
        auto const& session = server.finish()[0];
        EXPECT_EQ(result.lCount, d.count) << d.name;
        EXPECT_STREQ(result.pszRefusal, d.refusal) << d.name;
        EXPECT_EQ(result.failure.cause, d.cause) << d.name;
        // Compares the bytes, their order and how they were split into sends. This is also what
        // shows that no password went out in the rows refused early.
        EXPECT_EQ(session.received, d.sent) << d.name;
    }
}

TEST(ImapCheck, AFailedHandshakeEndsTheCheckWithItsCause)
{
    // The server agrees to the upgrade in both protocols, and it is the starter that then fails.
    for (Over run : { Over::ImapStartTls, Over::Pop3Stls }) {
        bool const imap = run == Over::ImapStartTls;
        fake::Pop3Server server({ Say(imap ? Greeting : "+OK\r\n"), Say(imap ? "a1 OK\r\n" : "+OK\r\n"), Silence() });
        CheckResult result {};
        {
            CheckClock const clock({});
            SocketLink socket(clock);
            in_addr loopback {};
            loopback.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_TRUE(socket.Connect(loopback, server.port()));
            // Fails with a cause that no server reply in this script could produce, so finding it
            // in the result shows that it was passed on unchanged.
            PlainStarter starter(socket, Cause::CertificateUntrusted);
            result = imap ? RunImapDialogue(socket, clock, "alice", "secret1", &starter)
                          : RunDialogue(socket, clock, "alice", "secret1", &starter);
            // Checked inside the block, where the starter still exists. Exactly one start shows
            // that the dialogue got as far as the handshake and did not try again.
            EXPECT_EQ(starter.started, 1);
        }
        EXPECT_EQ(result.lCount, -2);
        EXPECT_EQ(result.failure.cause, Cause::CertificateUntrusted);
        // The one entry is the upgrade command itself. Unlike after a refused STARTTLS, not even a
        // LOGOUT or QUIT follows, since the link is of no more use once the handshake has failed.
        EXPECT_EQ(server.finish()[0].received.size(), 1u) << "nothing after STARTTLS or STLS";
    }
}

// The whole check reads the scheme: imap:// to a server without STARTTLS, on the name's port,
// not the port entry's.
TEST(ImapCheck, SchemeEntryRunsItsDialogueOnItsPort)
{
    fake::Pop3Server server({ Say("* OK ready\r\n"), Say("a1 NO no TLS here\r\n"), Say("a2 OK\r\n") });
    PopSettings pop {};
    std::snprintf(pop.szPopServer, sizeof pop.szPopServer, "imap://127.0.0.1:%u", server.port());
    // Deliberately not the server's port: if the port field were used, the check would not reach
    // this server and the cause would differ.
    pop.usPopPort = 1;
    std::strcpy(pop.szPopUser, "alice");
    std::strcpy(pop.szPopPassword, "secret1");
    CheckResult const result = CheckMailbox(pop);
    EXPECT_EQ(result.lCount, -2);
    EXPECT_EQ(result.failure.cause, Cause::NoStartTls);
    // LOGOUT comes straight after the refusal; a LOGIN between them would mean the password had
    // been sent in the clear.
    EXPECT_EQ(server.finish()[0].received, (std::vector<std::string> { "a1 STARTTLS\r\n", "a2 LOGOUT\r\n" }));
}

}

namespace {

// An address in brackets is reached over IPv6: a listener on ::1 that greets and refuses
// STARTTLS.
TEST(ImapCheck, BracketedAddressIsReachedOverIpv6)
{
    int listener = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 1) != 0) {
        // GTEST_SKIP returns from the test, so the socket has to be closed before it.
        if (listener >= 0)
            close(listener);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    socklen_t len = sizeof address;
    // The port was left at 0 for the kernel to choose; this reads back the one it picked.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
    // On a thread of its own because CheckMailbox blocks until the dialogue is over.
    std::thread server([listener] {
        // Bounded, so that a check which never connects over IPv6 fails the test instead of
        // leaving join() waiting for ever.
        if (!fake::readable(listener, fake::BoundMs))
            return;
        int fd = accept(listener, nullptr, nullptr);
        // The lengths are counted by hand, CR LF included and the closing zero left out: "* OK hi"
        // is 7 bytes, and with CR LF 9. A changed text needs a changed number. MSG_NOSIGNAL turns
        // a write to a closed connection into an error instead of a SIGPIPE that would end the
        // test program.
        send(fd, "* OK hi\r\n", 9, MSG_NOSIGNAL);
        char buffer[256];
        // Whatever arrives is answered as if it were STARTTLS; the bytes themselves are not
        // compared here.
        if (fake::readable(fd, fake::BoundMs) && recv(fd, buffer, sizeof buffer, 0) > 0)
            send(fd, "a1 BAD no\r\n", 11, MSG_NOSIGNAL);
        if (fake::readable(fd, fake::BoundMs) && recv(fd, buffer, sizeof buffer, 0) > 0)
            send(fd, "a2 OK\r\n", 7, MSG_NOSIGNAL);
        close(fd);
    });
    PopSettings pop {};
    // The brackets keep the colons of the address apart from the one before the port. User,
    // password and port field stay empty, as the check must end before a login.
    std::snprintf(pop.szPopServer, sizeof pop.szPopServer, "imap://[::1]:%u", ntohs(address.sin6_port));
    CheckResult const result = CheckMailbox(pop);
    // Before the close, because the thread uses the listener, and before the end of the test,
    // because destroying a thread that was not joined ends the program.
    server.join();
    close(listener);
    EXPECT_EQ(result.lCount, -2);
    // This cause can only follow from an answer to STARTTLS, so it also proves that the listener
    // on ::1 was reached.
    EXPECT_EQ(result.failure.cause, Cause::NoStartTls);
}

}
