// The fuzzed mail dialogues' server: the input read as chunks that the server's end of a socket
// pair is fed, one before each receive of the check's end.
#pragma once

#include "mail/pop3/link.h"

#include <algorithm>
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

namespace fuzz {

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
inline std::string field(Input& in, std::size_t cb)
{
    std::string s = in.bytes(in.byte() % cb);
    return s.substr(0, std::strlen(s.c_str()));
}

}
