// One mailbox check against a scripted server: every failure row, the status and count
// edge cases, the exact bytes on the wire, the time bounds, and what is left open.
#include "mail/fake_pop3.h"
#include "mail/pop3/check.h"
#include "mail/pop3/resolve.h"

#include <cstdint>
#include <cstring>
#include <dirent.h>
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

// The strings go in exactly as given, so a password with CR LF inside reaches the check unaltered.
// strcpy does not look at the fields' sizes: a longer user or password must still fit with its
// terminator. The port is in host byte order.
PopSettings account(unsigned short port, char const* user = "alice", char const* password = "secret1")
{
    PopSettings pop {};
    std::strcpy(pop.szPopServer, "127.0.0.1");
    pop.usPopPort = port;
    std::strcpy(pop.szPopUser, user);
    std::strcpy(pop.szPopPassword, password);
    return pop;
}

constexpr char Greeting[] = "+OK Dovecot (Debian) ready.\r\n";
// The server makes one entry per receive, not per line, so equality with this list also demands
// that a command arrives whole and that no two arrive together.
std::vector<std::string> const FullDialogue { "USER alice\r\n", "PASS secret1\r\n", "STAT\r\n", "QUIT\r\n" };
// Where the moment the time runs out decides how far the client got.
std::vector<std::string> const Unchecked { "(not compared)" };

// One row of the table: what the server plays and what the check must make of it. The last two
// members have defaults, so a row names them only when it differs; a row with its own password
// must still write {} for the limits before it.
struct Dialogue {
    char const* name;
    std::vector<Turn> script;
    std::vector<std::string> sent; // by the client, one entry per command
    // The message count from 0 up, -1 when the server refused the user or the password, -2 when
    // the check failed on the way.
    LONG count;
    // Null unless the count is -1; EXPECT_STREQ takes two nulls as equal and a null against a text
    // as different.
    char const* refusal;
    Cause cause;
    CheckLimits limits {};
    char const* password { "secret1" };
};

std::vector<Dialogue> dialogues()
{
    // The second value is the one that runs out in the silent rows. It must stay well under the
    // server's own 5000 ms bound, since a server that gave up first would close the connection and
    // the row would see Closed in place of NoReply.
    CheckLimits const quick { 2000, 200, 60000 };
    // Here only the third value can run out: the replies come 150 ms apart, far below 5000, but
    // the third one would be due at about 450 ms, past the 300 for the whole check.
    CheckLimits const short_total { 2000, 5000, 300 };
    std::string const padding(4096, 'x');
    // 4 + 508 = 512 bytes stand before the CR LF, and the number is far too large for a LONG; the
    // row expects it held at INT32_MAX rather than wrapped.
    std::string const digits_to_the_end = "+OK " + std::string(508, '1') + "\r\n";
    // 604 bytes before the CR LF. If the tail were left unread, it would be taken for the reply to
    // USER and every later reply would be off by one.
    std::string const long_greeting = "+OK " + std::string(600, 'g') + "\r\n";
    constexpr auto None = Cause::None;
    // In a script the first turn is the greeting and turn k answers the k-th receive, so a Hangup
    // in second place still lets USER arrive and be recorded. The count is the second word of the
    // STAT reply: "+OK\t+12abc 9" gives 12, as the tab separates, the sign is accepted and the
    // digits stop at "a". The trickled STAT reply has 11 bytes at 200 ms, so that row alone takes
    // over 2 s.
    return {
        { "success, +OK alone before CR LF",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK Logged in.\r\n"), Say("+OK 3 812\r\n"),
                Say("+OK Logging out.\r\n") },
            FullDialogue, 3, nullptr, None },
        { "empty mailbox", { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 0 0\r\n"), Say("+OK\r\n") },
            FullDialogue, 0, nullptr, None },
        { "a negative greeting is not looked at",
            { Say("-ERR busy\r\n"), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 2 10\r\n"), Say("+OK\r\n") }, FullDialogue,
            2, nullptr, None },
        { "USER refused", { Say(Greeting), Say("-ERR no such user\r\n"), Say("+OK\r\n") },
            { "USER alice\r\n", "QUIT\r\n" }, -1, "wrong username", Cause::UserRefused },
        { "+OK. is negative", { Say(Greeting), Say("+OK.\r\n"), Say("+OK\r\n") }, { "USER alice\r\n", "QUIT\r\n" }, -1,
            "wrong username", Cause::UserRefused },
        { "+ok is negative", { Say(Greeting), Say("+ok\r\n"), Say("+OK\r\n") }, { "USER alice\r\n", "QUIT\r\n" }, -1,
            "wrong username", Cause::UserRefused },
        { "PASS refused",
            { Say(Greeting), Say("+OK\r\n"), Say("-ERR [AUTH] Authentication failed.\r\n"),
                Say("+OK Logging out\r\n") },
            { "USER alice\r\n", "PASS secret1\r\n", "QUIT\r\n" }, -1, "wrong passwd", Cause::PasswordRefused },
        { "PASS refused, then the server hangs up at QUIT",
            { Say(Greeting), Say("+OK\r\n"), Say("-ERR\r\n"), Hangup() },
            { "USER alice\r\n", "PASS secret1\r\n", "QUIT\r\n" }, -1, "wrong passwd", Cause::PasswordRefused },
        { "negative STAT reply counts 0",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("-ERR Unknown command.\r\n"), Say("+OK\r\n") },
            FullDialogue, 0, nullptr, None },
        { "STAT without a number counts 0",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK many 812\r\n"), Say("+OK\r\n") }, FullDialogue, 0,
            nullptr, None },
        { "STAT without a second word counts 0",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK\r\n") }, FullDialogue, 0, nullptr,
            None },
        { "signed count, digits up to the first other character",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK\t+12abc 9\r\n"), Say("+OK\r\n") }, FullDialogue,
            12, nullptr, None },
        { "4 KB STAT reply",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 5 100 " + padding + "\r\n"), Say("+OK\r\n") },
            FullDialogue, 5, nullptr, None },
        { "reply whose number runs to the buffer's end",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say(digits_to_the_end), Say("+OK\r\n") }, FullDialogue,
            INT32_MAX, nullptr, None },
        { "greeting longer than the buffer: the rest of its line is not the USER reply",
            { Say(long_greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 4 1\r\n"), Say("+OK\r\n") }, FullDialogue, 4,
            nullptr, None },
        { "replies in pieces: the greeting and USER's reply byte by byte, STAT's one byte every 0.2 s",
            { Trickle(Greeting, 2), Trickle("+OK\r\n", 20), Say("+OK\r\n"), Trickle("+OK 3 812\r\n", 200),
                Say("+OK\r\n") },
            { "USER alice\r\n", "PASS secret1\r\n", "STAT\r\n", "QUIT\r\n" }, 3, nullptr, None },
        { "LF alone ends a reply", { Say("+OK\n"), Say("+OK\n"), Say("+OK\n"), Say("+OK 6 1\n"), Say("+OK\n") },
            FullDialogue, 6, nullptr, None },
        { "CR LF in the stored password ends it",
            { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 1 1\r\n"), Say("+OK\r\n") },
            { "USER alice\r\n", "PASS se\r\n", "STAT\r\n", "QUIT\r\n" }, 1, nullptr, None, {}, "se\r\nDELE 1" },
        { "server closes after the greeting", { Say(Greeting), Hangup() }, { "USER alice\r\n" }, -2, nullptr,
            Cause::Closed },
        { "server closes before the STAT reply", { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Hangup() },
            { "USER alice\r\n", "PASS secret1\r\n", "STAT\r\n" }, -2, nullptr, Cause::Closed },
        { "silent server", { Silence() }, {}, -2, nullptr, Cause::NoReply, quick },
        { "silent after USER", { Say(Greeting), Silence() }, { "USER alice\r\n" }, -2, nullptr, Cause::NoReply, quick },
        { "a greeting without its line end", { Say("+OK ready"), Silence() }, {}, -2, nullptr, Cause::NoReply, quick },
        { "USER's reply cut before its line end", { Say(Greeting), Say("+OK"), Silence() }, { "USER alice\r\n" }, -2,
            nullptr, Cause::NoReply, quick },
        { "whole check out of time",
            { Say(Greeting), Say("+OK\r\n", 150), Say("+OK\r\n", 150), Say("+OK 3 1\r\n", 150), Say("+OK\r\n") },
            Unchecked, -2, nullptr, Cause::NoReply, short_total },
    };
}

TEST(MailCheck, DialogueTable)
{
    for (auto const& d : dialogues()) {
        // The constructor already listens, so the check can connect at once, whether or not the
        // accepting thread has run yet.
        fake::Pop3Server server(d.script);
        CheckResult result = CheckMailbox(account(server.port(), "alice", d.password), d.limits);
        // finish() joins the server's threads; only after that is the record complete and free to
        // read from this thread. The reference points into the server, which lives to the end of
        // the loop body.
        auto const& session = server.finish()[0];
        EXPECT_EQ(result.lCount, d.count) << d.name;
        EXPECT_STREQ(result.pszRefusal, d.refusal) << d.name;
        EXPECT_EQ(result.failure.cause, d.cause) << d.name;
        if (d.sent != Unchecked) {
            EXPECT_EQ(session.received, d.sent) << d.name;
        }
        // A server that hangs up itself returns without another receive, so client_closed stays
        // false there whatever the client does.
        if (d.script.back().kind != Turn::Kind::Close) {
            EXPECT_TRUE(session.client_closed) << d.name << ": the client's socket stays open";
        }
    }
}

TEST(MailCheck, TwoOverlappingChecksEachGetTheirOwnCount)
{
    auto script = [](char const* stat) {
        // The 100 ms before the STAT reply keep both dialogues open at the same time; a count kept
        // in shared storage could then end up in the wrong result.
        return std::vector<Turn> { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say(stat, 100), Say("+OK\r\n") };
    };
    fake::Pop3Server three(script("+OK 3 1\r\n")), five(script("+OK 5 1\r\n"));
    CheckResult a {}, b {};
    std::thread first([&] { a = CheckMailbox(account(three.port())); });
    std::thread second([&] { b = CheckMailbox(account(five.port())); });
    // Both joins come before the results are read, as the threads write them through references.
    first.join();
    second.join();
    EXPECT_EQ(a.lCount, 3);
    EXPECT_EQ(b.lCount, 5);
    EXPECT_EQ(three.finish()[0].received, FullDialogue);
    EXPECT_EQ(five.finish()[0].received, FullDialogue);
}

// The total includes "." and ".." and the descriptor of the directory being read. That surplus is
// the same at each call, so only the difference between two calls means something.
std::size_t open_descriptors()
{
    std::size_t n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}

// A port that is bound but not listening refuses every connection.
TEST(MailCheck, UnreachablePortGivesMinusTwoAndLeavesNoDescriptor)
{
    // Kept open until the check is over, so that the port stays taken and nothing else can start
    // to listen on it.
    int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t len = sizeof address;
    // Port 0 was bound, which lets the system choose a free one; this reads back which.
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &len);
    // Taken after the holder is open, so that the holder counts on both sides of the comparison.
    std::size_t before = open_descriptors();
    CheckResult result = CheckMailbox(account(ntohs(address.sin_port)));
    EXPECT_EQ(result.lCount, -2);
    EXPECT_EQ(result.pszRefusal, nullptr);
    EXPECT_EQ(result.failure.cause, Cause::ConnectRefused);
    EXPECT_EQ(open_descriptors(), before);
    close(holder);
}

// A listener whose queue is full drops further connection attempts unanswered.
TEST(MailCheck, ConnectionThatNeverCompletesIsGivenUp)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(listener, 0);
    socklen_t len = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
    std::vector<int> fillers;
    // With a backlog of 0 a few connections fill the queue. They are non-blocking because those
    // that find it full would otherwise hang the test itself in connect.
    for (int n = 0; n < 4; ++n) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    std::size_t before = open_descriptors();
    // The first limit, 300, is the one that ends this check; 60000 for the whole leaves no doubt
    // which bound was hit.
    CheckResult result = CheckMailbox(account(ntohs(address.sin_port)), { 300, 300, 60000 });
    EXPECT_EQ(result.lCount, -2);
    EXPECT_EQ(result.failure.cause, Cause::ConnectTimedOut);
    EXPECT_EQ(open_descriptors(), before);
    // Closed only now: the fillers hold the queue full for as long as the check is trying.
    for (int fd : fillers)
        close(fd);
    close(listener);
}

TEST(MailCheck, ServerNames)
{
    struct Case {
        char const* text;
        char const* address; // nullptr: not found
    };
    Case const cases[] = {
        { "127.0.0.1", "127.0.0.1" },
        { "localhost", "127.0.0.1" },
        // The dotted test cannot tell this one from failure; the lookup still finds it.
        { "255.255.255.255", "255.255.255.255" },
        { "", nullptr },
        { "no such host", nullptr },
    };
    for (auto const& c : cases) {
        auto found = ResolveServer(c.text);
        if (!c.address) {
            EXPECT_FALSE(found) << c.text;
            continue;
        }
        // An assertion, not an expectation, because the next line dereferences the result.
        ASSERT_TRUE(found) << c.text;
        EXPECT_STREQ(inet_ntoa(*found), c.address) << c.text;
    }
}

TEST(MailCheck, NameThatCannotBeFoundGivesMinusTwo)
{
    PopSettings pop = account(110);
    // Replaces the loopback address from account(). The blanks keep it from being a valid host
    // name, and with no address to connect to, port 110 plays no part.
    std::strcpy(pop.szPopServer, "no such host");
    CheckResult result = CheckMailbox(pop);
    EXPECT_EQ(result.lCount, -2);
    EXPECT_EQ(result.failure.cause, Cause::NameNotFound);
}

// The detail text appears in brackets only when there is one. In the last row the line feed and
// the escape byte each turn into "?", while "[2J" is printable and stays.
TEST(MailCheck, FailureLines)
{
    struct Case {
        char const* server;
        Failure failure;
        char const* line;
    };
    Case const cases[] = {
        { "mail.example.org", { Cause::ConnectRefused, {} }, "mail check of mail.example.org:110: connection refused" },
        { "10.0.0.1", { Cause::NoReply, {} }, "mail check of 10.0.0.1:110: no reply within 30 s" },
        { "10.0.0.1", { Cause::CertificateUntrusted, "self-signed certificate" },
            "mail check of 10.0.0.1:110: certificate not trusted (self-signed certificate)" },
        // A hand-edited server field cannot start a line of its own or send terminal codes.
        { "evil\nserver\x1b[2J", { Cause::Closed, {} },
            "mail check of evil?server?[2J:110: server closed the connection" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(FailureLine(c.server, 110, c.failure), c.line);
}

}
