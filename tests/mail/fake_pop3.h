// A scripted POP3 peer on loopback: it greets, answers each command it receives with the
// next turn of its script and records exactly what the client sent, one entry per receive.
// Every wait is bounded, so a client that misbehaves fails the test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fake {

struct Turn {
    enum class Kind { Say, Close, Silent, Trickle };
    Kind kind { Kind::Say };
    std::string text;
    int delay_ms { 0 };
};
inline Turn Say(std::string text, int delay_ms = 0) { return { Turn::Kind::Say, std::move(text), delay_ms }; }
// The text one byte at a time, each after delay_ms.
inline Turn Trickle(std::string text, int delay_ms) { return { Turn::Kind::Trickle, std::move(text), delay_ms }; }
// Closes the connection in place of an answer.
inline Turn Hangup() { return { Turn::Kind::Close, {}, 0 }; }
// Never answers; waits for the client to go.
inline Turn Silence() { return { Turn::Kind::Silent, {}, 0 }; }

// What one connection saw: each receive of the client's bytes, and whether the client
// closed its end in the end.
struct Session {
    std::vector<std::string> received;
    bool client_closed { false };
};

constexpr int BoundMs = 5000;

inline bool readable(int fd, int ms)
{
    pollfd pfd { fd, POLLIN, 0 };
    return poll(&pfd, 1, ms) > 0;
}

class Pop3Server {
public:
    // Turn 0 is the greeting; turn k answers the k-th receive. Serves `connections`
    // connections at once, each with the whole script.
    explicit Pop3Server(std::vector<Turn> script, int connections = 1)
        : m_script(std::move(script))
        , m_sessions(static_cast<std::size_t>(connections))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 16);
        socklen_t len = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &len);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { accept_all(); });
    }
    ~Pop3Server()
    {
        finish();
        close(m_listener);
    }
    Pop3Server(Pop3Server const&) = delete;
    Pop3Server& operator=(Pop3Server const&) = delete;

    unsigned short port() const { return m_port; }

    // Waits (bounded) until every connection has ended and returns what each saw.
    std::vector<Session> const& finish()
    {
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (auto& t : m_workers)
            if (t.joinable())
                t.join();
        return m_sessions;
    }

private:
    void accept_all()
    {
        for (auto& session : m_sessions) {
            if (!readable(m_listener, BoundMs))
                return;
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            m_workers.emplace_back([this, fd, &session] { serve(fd, session); });
        }
    }

    void serve(int fd, Session& session)
    {
        for (std::size_t turn = 0; turn < m_script.size(); ++turn) {
            if (turn > 0 && !take(fd, session))
                break;
            Turn const& t = m_script[turn];
            if (t.kind == Turn::Kind::Close) {
                close(fd);
                return;
            }
            if (t.kind == Turn::Kind::Silent)
                break;
            if (t.kind == Turn::Kind::Trickle) {
                for (char c : t.text) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(t.delay_ms));
                    send(fd, &c, 1, MSG_NOSIGNAL);
                }
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(t.delay_ms));
            send(fd, t.text.data(), t.text.size(), MSG_NOSIGNAL);
        }
        // Whatever else comes, until the client closes.
        while (!session.client_closed && take(fd, session)) { }
        close(fd);
    }

    // One receive into the record; false at the client's close or after the bound.
    static bool take(int fd, Session& session)
    {
        if (!readable(fd, BoundMs))
            return false;
        char buffer[8192];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // A close with replies left unread arrives as a reset.
            session.client_closed = n == 0 || errno == ECONNRESET;
            return false;
        }
        session.received.emplace_back(buffer, static_cast<std::size_t>(n));
        return true;
    }

    std::vector<Turn> m_script;
    std::vector<Session> m_sessions;
    int m_listener { -1 };
    unsigned short m_port { 0 };
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

}
