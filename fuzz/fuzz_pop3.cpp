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
#include "mail/pop3/link.h"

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

class Input {
public:
    Input(std::uint8_t const* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string bytes(std::size_t n)
    {
        n = std::min(n, m_size - m_at);
        std::string s(reinterpret_cast<char const*>(m_data + m_at), n);
        m_at += n;
        return s;
    }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_at { 0 };
};

// The check's end of the pair; the server's end is fed one chunk before each receive.
class PairLink final : public Link {
public:
    explicit PairLink(Input& input)
        : m_input(input)
    {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0)
            std::abort();
    }
    ~PairLink() override
    {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    PairLink(PairLink const&) = delete;
    PairLink& operator=(PairLink const&) = delete;

    bool Send(std::string_view bytes) override
    {
        sends.emplace_back(bytes);
        return send(m_fds[0], bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    std::size_t Receive(char* buffer, std::size_t cb, Deadline) override
    {
        feed();
        ssize_t got = recv(m_fds[0], buffer, cb, 0);
        if (got > static_cast<ssize_t>(cb))
            std::abort();
        failure = got == 0 ? Cause::Closed : Cause::NoReply; // nothing there: the time ran out
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

    std::vector<std::string> sends;

private:
    // Lengths 0 to 249 as they are; 250 to 255 are 512 to 3072 bytes, more than one receive takes.
    void feed()
    {
        if (m_closed)
            return;
        if (m_input.empty()) {
            shutdown(m_fds[1], SHUT_WR);
            m_closed = true;
            return;
        }
        std::uint8_t n = m_input.byte();
        std::string chunk = m_input.bytes(n < 250 ? n : static_cast<std::size_t>(n - 249) * 512);
        if (!chunk.empty() && send(m_fds[1], chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN)
            std::abort();
    }

    Input& m_input;
    int m_fds[2] {};
    bool m_closed { false };
};

// A field of the settings record: at most cb - 1 bytes, NUL-terminated.
std::string field(Input& in, std::size_t cb)
{
    std::string s = in.bytes(in.byte() % cb);
    return s.substr(0, std::strlen(s.c_str()));
}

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
