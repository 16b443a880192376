// The whole bar, on the headless screen and the real clock, against hostile POP3 peers on
// loopback: 200 checks started in a burst against a server that accepts and never answers;
// one that sends 10 MB without a line end and closes; one that resets the connection at each
// step of the dialogue; one that sends its sound replies one byte a second; then a sound one;
// then IMAP peers under imap://: a literal of 4 GB announced, a reset at each step, and a
// server without STARTTLS that must never hear a LOGIN. Meanwhile a window of
// its own on the window thread notes how late each WM_TIMER is handled (and answers the
// message boxes of refused checks). Afterwards the open descriptors and the threads must be
// what they were before, and each kind of check must have stored its value.
//
// Prints one line per peer and the timer lateness; exits 1 on any mismatch.
#include "bar/bar.h"
#include "display/headless/headless.h"
#include "kernel/kernel.h"
#include "mail/mail.h"
#include "mail/pop_settings.h"
#include "pm/pm.h"
#include "pm/win.h"
#include "resources/ids.h"
#include "shell/orvel.h"
#include "system/startup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The greeting and the replies to USER, PASS, STAT and QUIT.
constexpr char const* SoundReplies[] = { "+OK ready\r\n", "+OK\r\n", "+OK\r\n", "+OK 3 812\r\n", "+OK bye\r\n" };
constexpr int Turns = 5;

// ---- Peers ----

// The IMAP peers speak before TLS, all a plain peer can reach under imap://: the greeting
// and the answer to STARTTLS, then LOGOUT's.
constexpr char const* ImapReplies[] = { "* OK ready\r\n", "a1 NO no TLS here\r\n", "a2 OK bye\r\n" };
constexpr int ImapTurns = 3;

enum class Kind { Silent, Flood, Reset, Trickle, Sound, ImapLiteral, ImapReset, ImapNoTls };

bool wait_fd(int fd, short events, int ms)
{
    pollfd pfd { fd, events, 0 };
    return poll(&pfd, 1, ms) > 0;
}

// A listener on a loopback port; each connection is served on a thread of its own by the
// kind's behaviour. Every wait is bounded, and stop() ends and joins everything.
class Peer {
public:
    explicit Peer(Kind kind)
        : m_kind(kind)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(m_listener, 256) != 0) {
            std::perror("listener");
            std::exit(2);
        }
        socklen_t len = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &len);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { accept_all(); });
    }
    ~Peer() { stop(); }
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;

    USHORT port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    // Whether any client sent a LOGIN.
    bool saw_login() const { return m_saw_login.load(); }

    void stop()
    {
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (auto& t : m_workers)
            t.join();
        m_workers.clear();
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
    }

private:
    void accept_all()
    {
        while (!m_stop) {
            if (!wait_fd(m_listener, POLLIN, 50))
                continue;
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            int index = m_connections++;
            m_workers.emplace_back([this, fd, index] {
                serve(fd, index);
                close(fd);
            });
        }
    }

    // Until the client closes or stop() is called; what the client sends is read and dropped.
    bool client_still_there(int fd, int ms)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && Clock::now() < end) {
            if (!wait_fd(fd, POLLIN, 20))
                continue;
            char buffer[512];
            if (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                return false;
        }
        return !m_stop;
    }

    // Waits for the client's next command (bounded); false when it closed.
    bool next_command(int fd)
    {
        auto end = Clock::now() + 10s;
        while (!m_stop && Clock::now() < end) {
            if (!wait_fd(fd, POLLIN, 20))
                continue;
            char buffer[512];
            ssize_t const n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0 && std::string_view(buffer, static_cast<std::size_t>(n)).find("LOGIN") != std::string_view::npos)
                m_saw_login = true;
            return n > 0;
        }
        return false;
    }

    // 10 MB, then the end of the function closes.
    void flood(int fd)
    {
        std::string const chunk(64 * 1024, 'x');
        for (std::size_t sent = 0; sent < 10u << 20 && !m_stop;) {
            if (!wait_fd(fd, POLLOUT, 20))
                continue;
            ssize_t n = send(fd, chunk.data(), std::min(chunk.size(), (10u << 20) - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN)
                break;
            if (n > 0)
                sent += static_cast<std::size_t>(n);
        }
    }

    void serve(int fd, int index)
    {
        switch (m_kind) {
        case Kind::Silent:
            while (client_still_there(fd, 100)) { }
            break;
        case Kind::Flood:
            flood(fd);
            break;
        case Kind::ImapLiteral: {
            // A literal of 4 GB announced ahead of STARTTLS's answer, 10 MB of it, then a close.
            std::string const announce = "* OK ready\r\n";
            send(fd, announce.data(), announce.size(), MSG_NOSIGNAL);
            if (!next_command(fd))
                return;
            std::string const literal = "* 1 FETCH (BODY[] {4294967295}\r\n";
            send(fd, literal.data(), literal.size(), MSG_NOSIGNAL);
            flood(fd);
            break;
        }
        case Kind::ImapReset:
            for (int turn = 0; turn < ImapTurns; ++turn) {
                if (turn > 0 && !next_command(fd))
                    return;
                if (turn == index) {
                    linger hard { 1, 0 };
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    return;
                }
                send(fd, ImapReplies[turn], std::strlen(ImapReplies[turn]), MSG_NOSIGNAL);
            }
            break;
        case Kind::ImapNoTls:
            for (int turn = 0; turn < ImapTurns; ++turn) {
                if (turn > 0 && !next_command(fd))
                    return;
                send(fd, ImapReplies[turn], std::strlen(ImapReplies[turn]), MSG_NOSIGNAL);
            }
            while (next_command(fd)) { } // whatever else comes, to see whether it is a LOGIN
            break;
        case Kind::Reset:
            // Connection k answers the first k turns soundly, then resets in place of turn k.
            for (int turn = 0; turn < Turns; ++turn) {
                if (turn > 0 && !next_command(fd))
                    return;
                if (turn == index) {
                    linger hard { 1, 0 };
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    return;
                }
                send(fd, SoundReplies[turn], std::strlen(SoundReplies[turn]), MSG_NOSIGNAL);
            }
            break;
        case Kind::Trickle: {
            std::string all;
            for (auto const* reply : SoundReplies)
                all += reply;
            for (char c : all) {
                if (send(fd, &c, 1, MSG_NOSIGNAL) != 1 || !client_still_there(fd, 1000))
                    break;
            }
            break;
        }
        case Kind::Sound:
            for (int turn = 0; turn < Turns; ++turn) {
                if (turn > 0 && !next_command(fd))
                    return;
                send(fd, SoundReplies[turn], std::strlen(SoundReplies[turn]), MSG_NOSIGNAL);
            }
            client_still_there(fd, 5000);
            break;
        }
    }

    Kind m_kind;
    int m_listener { -1 };
    USHORT m_port { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::atomic<bool> m_saw_login { false };
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

// ---- The probe on the window thread ----

constexpr ULONG ProbeTimer = 1;
constexpr ULONG ProbePeriodMs = 50;

struct Probe {
    std::mutex lock;
    std::vector<double> lateness_ms;
    Clock::time_point last {};
    std::atomic<int> boxes { 0 };
    // The bar's client window, handed to the controller once the window thread has made it.
    std::atomic<HWND> bar { NULLHANDLE };
};
Probe g_probe;

// Refused checks show a box each; the user here dismisses every one at the next tick.
void dismiss_boxes()
{
    auto* driver = dynamic_cast<display::headless::HeadlessDriver*>(startup::current_driver());
    if (!driver)
        return;
    for (auto tl : driver->top_levels()) {
        auto info = driver->info(tl);
        if (!info || !info->visible || info->role != display::Role::MessageBox)
            continue;
        if (WinDismissDlg(pm::window_of_top_level(tl), DID_OK))
            ++g_probe.boxes;
    }
}

MRESULT ProbeWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_TIMER)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    auto now = Clock::now();
    {
        std::lock_guard guard(g_probe.lock);
        if (g_probe.last != Clock::time_point {}) {
            double gap = std::chrono::duration<double, std::milli>(now - g_probe.last).count();
            g_probe.lateness_ms.push_back(std::max(0.0, gap - ProbePeriodMs));
        }
        g_probe.last = now;
    }
    if (!g_probe.bar.load())
        g_probe.bar = hwndMain;
    dismiss_boxes();
    return nullptr;
}

// ---- What the process holds ----

int count_entries(char const* path)
{
    int n = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(path))
        ++n;
    return n;
}
int open_descriptors() { return count_entries("/proc/self/fd"); }
int threads() { return count_entries("/proc/self/task"); }

template <typename Predicate> bool wait_for(std::chrono::milliseconds limit, Predicate done)
{
    auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// ---- The runs ----

struct Run {
    char const* peer;
    Kind kind;
    int checks;
    bool one_at_a_time;
    LONG expected; // what every check of the run stores
    LONG expected_last; // what the last one stores, when it differs (the reset after QUIT's turn)
    int expected_boxes; // -1: one for each connection
    bool imap { false }; // the server as imap://127.0.0.1:PORT
};

constexpr LONG Marker = 7;

// CheckPOP from the menu, handed to the window thread; it starts the check's thread there.
void check_pop()
{
    WinSendMsg(g_probe.bar.load(), WM_COMMAND, MPFROMSHORT(IDM_CHECKPOP), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

bool all_checks_ended() { return kernel::running_threads() == 0; }

bool run(Run const& r)
{
    Peer peer(r.kind);
    PopSettings pop {};
    if (r.imap)
        std::snprintf(pop.szPopServer, sizeof pop.szPopServer, "imap://127.0.0.1:%u", peer.port());
    else
        std::strcpy(pop.szPopServer, "127.0.0.1");
    pop.usPopPort = peer.port();
    std::strcpy(pop.szPopUser, "alice");
    std::strcpy(pop.szPopPassword, "secret1");
    StorePopSettings(pop);
    int const boxes_before = g_probe.boxes.load();
    auto const start = Clock::now();
    bool ok = true;
    std::string stored;
    lMessages = Marker;
    if (r.one_at_a_time) {
        for (int n = 0; n < r.checks; ++n) {
            lMessages = Marker;
            check_pop();
            if (!wait_for(90s, all_checks_ended))
                ok = false;
            LONG const want = n == r.checks - 1 ? r.expected_last : r.expected;
            stored += (stored.empty() ? "" : " ") + std::to_string(lMessages.load());
            ok = ok && lMessages.load() == want;
        }
    } else {
        for (int n = 0; n < r.checks; ++n)
            check_pop();
        if (!wait_for(90s, all_checks_ended))
            ok = false;
        stored = std::to_string(lMessages.load());
        ok = ok && lMessages.load() == r.expected;
    }
    double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peer.stop();
    int const boxes = g_probe.boxes.load() - boxes_before;
    int const want_boxes = r.expected_boxes < 0 ? peer.connections() : r.expected_boxes;
    ok = ok && boxes == want_boxes && peer.connections() > 0 && !peer.saw_login();
    std::printf("| %-38s | %6d | %9d | %-16s | %5d | %6.1f | %s\n", r.peer, r.checks, peer.connections(),
        stored.c_str(), boxes, seconds, ok ? "ok" : "MISMATCH");
    std::fflush(stdout);
    return ok;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void controller(bool& ok)
{
    if (!wait_for(10s, [] { return g_probe.bar.load() != NULLHANDLE; })) {
        std::fprintf(stderr, "the bar did not start\n");
        ok = false;
        return;
    }
    std::this_thread::sleep_for(200ms); // the start-up's own threads, if any, are gone
    int const fds_before = open_descriptors();
    int const threads_before = threads();

    Run const runs[] = {
        { "accepts, never answers (burst)", Kind::Silent, 200, false, -2, -2, 0 },
        { "10 MB without a line end", Kind::Flood, 4, false, -2, -2, 0 },
        { "resets at greeting/USER/PASS/STAT/QUIT", Kind::Reset, 5, true, -2, 3, 0 },
        { "one byte a second", Kind::Trickle, 2, false, 3, 3, 0 },
        { "sound server, afterwards", Kind::Sound, 1, false, 3, 3, 0 },
        { "IMAP: 4 GB literal, 10 MB of it", Kind::ImapLiteral, 4, false, -2, -2, 0, true },
        { "IMAP: resets, greeting/STARTTLS/LOGOUT", Kind::ImapReset, 3, true, -2, -2, 0, true },
        { "IMAP: no STARTTLS, never a LOGIN", Kind::ImapNoTls, 20, false, -2, -2, 0, true },
    };
    std::printf("| %-38s | %6s | %9s | %-16s | %5s | %6s |\n", "peer", "checks", "ran", "stored", "boxes", "s");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(8, '-').c_str(),
        std::string(11, '-').c_str(), std::string(18, '-').c_str(), std::string(7, '-').c_str(),
        std::string(8, '-').c_str());
    for (auto const& r : runs)
        ok = run(r) && ok;

    int const fds_after = open_descriptors();
    int const threads_after = threads();
    std::printf("descriptors %d before, %d after; threads %d before, %d after\n", fds_before, fds_after, threads_before,
        threads_after);
    ok = ok && fds_before == fds_after && threads_before == threads_after;
    {
        std::lock_guard guard(g_probe.lock);
        std::printf("WM_TIMER lateness on the window thread (%zu ticks of %u ms): median %.2f ms, 99th percentile "
                    "%.2f ms, worst %.2f ms\n",
            g_probe.lateness_ms.size(), static_cast<unsigned>(ProbePeriodMs), percentile(g_probe.lateness_ms, 0.5),
            percentile(g_probe.lateness_ms, 0.99), percentile(g_probe.lateness_ms, 1.0));
    }
    WinPostMsg(g_probe.bar.load(), WM_CLOSE, nullptr, nullptr);
}

}

int main()
{
    setenv("TZ", "UTC", 1);
    char dir[] = "/tmp/orvel-hostile-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return 2;
    // The headless screen on the real clock; the bar itself is the program as it ships.
    startup::set_driver_factory([] { return std::make_unique<display::headless::HeadlessDriver>(); });
    HAB const anchor = WinInitialize(0);
    WinCreateMsgQueue(anchor, 0);
    WinRegisterClass(anchor, "orvel.probe", ProbeWndProc, 0, 0);
    HWND probe
        = WinCreateWindow(HWND_OBJECT, "orvel.probe", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    WinStartTimer(anchor, probe, ProbeTimer, ProbePeriodMs);

    bool ok = true;
    std::thread control([&ok] { controller(ok); });
    OrvelMain();
    control.join();
    std::filesystem::remove_all(dir);
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
