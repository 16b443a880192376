// ChkPop as the bar runs it: the counts around a check, the refusal box and when -1 is
// stored, and checks started by the polling timer and by CheckPOP on threads of their own.
#include "bar/app.h"
#include "mail/fake_pop3.h"
#include "mail/pop_settings.h"
#include "pm/pm.h"
#include "resources/ids.h"

#include <chrono>
#include <cstring>
#include <string>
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
