// ChkPop as the bar runs it: the counts around a check, the refusal box and when -1 is
// stored, and checks started by the polling timer and by CheckPOP on threads of their own.
#include "bar/app.h"
#include "kernel/kernel.h"
#include "mail/check_admission.h"
#include "mail/fake_pop3.h"
#include "mail/pop_settings.h"
#include "pm/pm.h"
#include "resources/ids.h"

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

using fake::Say;

constexpr char Greeting[] = "+OK ready\r\n";

void point_settings_at(SETTINGS& s, unsigned short port)
{
    std::strcpy(s.szPopServer, "127.0.0.1");
    s.usPopPort = port;
    std::strcpy(s.szPopUser, "alice");
    std::strcpy(s.szPopPassword, "secret1");
}

// A check on another thread ends soon after its server saw the socket close.
void wait_for_result(LONG before)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lMessages.load() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

// The texts of every window below parent, each followed by "|".
std::string texts_below(HWND parent)
{
    std::string all;
    for (HWND child = WinQueryWindow(parent, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
        char sz[128] = {};
        WinQueryWindowText(child, sizeof sz, sz);
        all += std::string(sz) + "|" + texts_below(child);
    }
    return all;
}

// The message boxes on the screen now.
int boxes_up(headless::Session& session)
{
    int n = 0;
    for (auto tl : session.driver()->top_levels()) {
        auto info = session.driver()->info(tl);
        n += info && info->visible && info->role == display::Role::MessageBox;
    }
    return n;
}

// Until at most `left` check threads run (a refusal waits in its box), within 10 s.
void wait_for_checks(unsigned left)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (kernel::running_threads() > left && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

std::vector<fake::Turn> password_refused()
{
    return { Say(Greeting), Say("+OK\r\n"), Say("-ERR [AUTH] Authentication failed.\r\n"), Say("+OK\r\n") };
}

std::vector<fake::Turn> three_messages()
{
    return { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 3 812\r\n"), Say("+OK\r\n") };
}

std::size_t lines_in(std::string const& text, std::string const& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

using MailThreads = App;

// Run on the window thread, so that the box's own loop runs the script's next step.
TEST_F(MailThreads, RefusalShowsTheBoxAndStoresMinusOneAfterIt)
{
    struct Case {
        char const* name;
        std::vector<fake::Turn> script;
        LONG stored;
        char const* box_text; // nullptr: no box
    };
    Case const cases[] = {
        { "success", { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 3 812\r\n"), Say("+OK\r\n") }, 3,
            nullptr },
        { "user refused", { Say(Greeting), Say("-ERR\r\n"), Say("+OK\r\n") }, -1, "wrong username" },
        { "password refused",
            { Say(Greeting), Say("+OK\r\n"), Say("-ERR [AUTH] Authentication failed.\r\n"), Say("+OK\r\n") }, -1,
            "wrong passwd" },
        { "server gone", { Say(Greeting), fake::Hangup() }, -2, nullptr },
    };
    for (auto const& c : cases) {
        fake::Pop3Server server(c.script);
        point_settings_at(settings, server.port());
        int boxes = 0;
        LONG while_up = 0;
        std::string title, texts;
        bool owned_by_bar = false;
        // The box runs its own loop; when it goes idle, the script's second step answers it.
        auto answer_box = [&] {
            for (auto tl : session.driver()->top_levels()) {
                auto info = session.driver()->info(tl);
                if (!info || !info->visible || info->role != display::Role::MessageBox)
                    continue;
                HWND box = pm::window_of_top_level(tl);
                ++boxes;
                while_up = lMessages.load();
                title = session.title(box);
                texts = texts_below(box);
                owned_by_bar = WinQueryWindow(box, QW_OWNER) == frame();
                session.key(VK_ENTER);
                return;
            }
        };
        run({ [&] {
                 lMessages = 7;
                 ChkPop(0);
                 EXPECT_EQ(lOldMessages.load(), 7) << c.name;
                 EXPECT_EQ(lMessages.load(), c.stored) << c.name;
             },
            answer_box });
        EXPECT_EQ(boxes, c.box_text ? 1 : 0) << c.name;
        if (c.box_text) {
            EXPECT_EQ(while_up, 7) << c.name << ": the old count stays while the box is up";
            EXPECT_EQ(title, "error") << c.name;
            EXPECT_NE(texts.find(std::string(c.box_text) + "|"), std::string::npos) << c.name << ": " << texts;
            EXPECT_TRUE(owned_by_bar) << c.name;
        }
    }
}

TEST_F(MailThreads, PollingTimerAndCheckPopStartChecksThatTheBarShows)
{
    auto script = [] {
        return std::vector<fake::Turn> { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 3 812\r\n"),
            Say("+OK\r\n") };
    };
    {
        fake::Pop3Server server(script());
        point_settings_at(settings, server.port());
        settings.fCheckMail = 1;
        settings.ulPollMinutes = 1;
        run({ [&] {
                 session.advance(60000);
                 EXPECT_EQ(server.finish()[0].received.size(), 4u) << "timer 2 started no check";
                 wait_for_result(-2);
                 EXPECT_EQ(lMessages.load(), 3);
             },
            [&] {
                session.advance(settings.ulRefreshSecs * 1000);
                EXPECT_NE(std::strstr(szBar, "Mail: 3 "), nullptr) << szBar;
                EXPECT_EQ(hcbm, hbm2);
            } });
    }
    {
        fake::Pop3Server server(script());
        point_settings_at(settings, server.port());
        settings.fCheckMail = 0;
        run({ [&] {
            WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CHECKPOP), nullptr);
            EXPECT_EQ(server.finish()[0].received.size(), 4u) << "CheckPOP started no check";
            wait_for_result(-2);
            EXPECT_EQ(lMessages.load(), 3);
        } });
    }
}

// Two checks at once on threads of their own: both run to their ends.
TEST_F(MailThreads, OverlappingChecksOnTheirOwnThreadsBothFinish)
{
    fake::Pop3Server server(
        { Say(Greeting), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 4 1\r\n", 100), Say("+OK\r\n") }, 2);
    point_settings_at(settings, server.port());
    run({ [&] {
        WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CHECKPOP), nullptr);
        WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CHECKPOP), nullptr);
        auto const& sessions = server.finish();
        for (auto const& s : sessions) {
            EXPECT_EQ(s.received.size(), 4u);
            EXPECT_TRUE(s.client_closed);
        }
        wait_for_result(-2);
        EXPECT_EQ(lMessages.load(), 4);
    } });
}

}

namespace {

// Ten minutes of a wrong password on the one-minute poll: one box, one line, and -1 stored by
// every check that came while the box was up; after OK the next refusal shows a box again.
// The first and the last refusal run on the window thread, so that their boxes are up when
// the next step runs.
TEST_F(MailThreads, WrongPasswordOnTheMinutePollKeepsOneBoxAndOneLine)
{
    fake::Pop3Server sound(three_messages());
    fake::Pop3Server server(password_refused(), 12);
    point_settings_at(settings, sound.port());
    settings.fCheckMail = 1;
    settings.ulPollMinutes = 1;
    int boxes_after_ok = -1;
    testing::internal::CaptureStderr();
    run({ [&] {
             ChkPop(0); // a success first: whatever an earlier check wrote is written again
             PopSettings pop = PopSettingsSnapshot();
             pop.usPopPort = server.port();
             StorePopSettings(pop);
             ChkPop(0); // its box runs the next step
             EXPECT_EQ(lMessages.load(), -1);
             boxes_after_ok = boxes_up(session);
             ChkPop(0);
         },
        [&] {
            for (int minute = 0; minute < 10; ++minute) {
                lMessages = 7;
                session.advance(60000);
                wait_for_checks(0);
                EXPECT_EQ(lMessages.load(), -1) << "minute " << minute << ": -1 at once, behind the box";
            }
            EXPECT_EQ(boxes_up(session), 1);
            session.key(VK_ENTER);
        },
        [&] {
            EXPECT_EQ(boxes_up(session), 1) << "a refusal after OK shows its box";
            session.key(VK_ENTER);
        } });
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes_after_ok, 0);
    EXPECT_EQ(server.finish().size(), 12u);
    for (auto const& s : server.finish())
        EXPECT_EQ(s.received.size(), 3u) << "USER, PASS, QUIT";
    EXPECT_EQ(lines_in(err, "\n"), 1u) << err;
    EXPECT_EQ(
        lines_in(err,
            "orvel: mail check of 127.0.0.1:" + std::to_string(server.port()) + ": user name or password refused\n"),
        1u)
        << err;
    EXPECT_EQ(err.find("secret1"), std::string::npos) << err;
}

// A line when the cause changes; a success lets the same cause be written again.
TEST_F(MailThreads, ALineForEachChangeOfCause)
{
    fake::Pop3Server sound(three_messages(), 2);
    fake::Pop3Server hangs_up({ Say(Greeting), fake::Hangup() }, 3);
    int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // bound, not listening: refuses
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t len = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &len);
    USHORT const ports[]
        = { sound.port(), hangs_up.port(), hangs_up.port(), sound.port(), hangs_up.port(), ntohs(address.sin_port) };
    point_settings_at(settings, sound.port());
    testing::internal::CaptureStderr();
    run({ [&] {
        for (USHORT port : ports) {
            PopSettings pop = PopSettingsSnapshot();
            pop.usPopPort = port;
            StorePopSettings(pop);
            ChkPop(0);
        }
    } });
    std::string const err = testing::internal::GetCapturedStderr();
    close(holder);
    std::string const at = "orvel: mail check of 127.0.0.1:";
    EXPECT_EQ(err,
        at + std::to_string(hangs_up.port()) + ": server closed the connection\n" + at + std::to_string(hangs_up.port())
            + ": server closed the connection\n" + at + std::to_string(ntohs(address.sin_port))
            + ": connection refused\n");
}

// The soft limit under which `free` descriptor numbers are free.
rlim_t limit_leaving(rlim_t free)
{
    std::vector<long> open;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            long const fd = std::strtol(entry->d_name, nullptr, 10);
            if (entry->d_name[0] != '.' && fd != dirfd(dir)) // the directory's own is free again
                open.push_back(fd);
        }
        closedir(dir);
    }
    for (rlim_t limit = 1;; ++limit) {
        rlim_t used = 0;
        for (long fd : open)
            used += static_cast<rlim_t>(fd) < limit;
        if (limit - used == free)
            return limit;
    }
}

// With 7 descriptors free a check does not start and changes no count; with 8 it runs.
TEST_F(MailThreads, CheckNeedsEightFreeDescriptors)
{
    fake::Pop3Server server(three_messages());
    point_settings_at(settings, server.port());
    rlimit saved {};
    getrlimit(RLIMIT_NOFILE, &saved);
    testing::internal::CaptureStderr();
    LONG not_started = 0, not_started_old = 0;
    run({ [&] {
        lMessages = 7;
        lOldMessages = 5;
        rlimit low = saved;
        low.rlim_cur = limit_leaving(SpareDescriptors - 1);
        setrlimit(RLIMIT_NOFILE, &low);
        ChkPop(0);
        not_started = lMessages.load();
        not_started_old = lOldMessages.load();
        low.rlim_cur = limit_leaving(SpareDescriptors);
        setrlimit(RLIMIT_NOFILE, &low);
        ChkPop(0);
        setrlimit(RLIMIT_NOFILE, &saved);
    } });
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(not_started, 7);
    EXPECT_EQ(not_started_old, 5);
    EXPECT_EQ(lMessages.load(), 3);
    EXPECT_EQ(server.finish()[0].received.size(), 4u) << "one check, the second, reached the server";
    EXPECT_NE(err.find("orvel: mail check not started: fewer than 8 descriptors free\n"), std::string::npos) << err;
}

}
