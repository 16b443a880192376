// One run of the bar as it lives for weeks, shortened: start-up, a minute of refreshes, the
// settings notebook opened and closed, a mailbox check, and the close that saves.
// scripts/memcheck.sh runs this under valgrind.
#include "bar/app.h"
#include "mail/fake_pop3.h"
#include "resources/ids.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using fake::Say;
using WholeRun = App;

constexpr USHORT NotebookId = 300;

TEST_F(WholeRun, StartRefreshNotebookCheckAndClose)
{
    fake::Pop3Server server(
        { Say("+OK ready\r\n"), Say("+OK\r\n"), Say("+OK\r\n"), Say("+OK 3 812\r\n"), Say("+OK\r\n") });
    std::strcpy(settings.szPopServer, "127.0.0.1");
    settings.usPopPort = server.port();
    std::strcpy(settings.szPopUser, "alice");
    std::strcpy(settings.szPopPassword, "secret1");
    bool notebook_seen = false;
    run({ [&] { session.advance(60000); },
        [&] { WinPostMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(CMDSRC_MENU, FALSE)); },
        [&] {
            // Inside the notebook's own loop, when it has one: its close button.
            if (HWND dialog = WinWindowFromID(HWND_DESKTOP, NotebookId)) {
                notebook_seen = true;
                WinSendMsg(dialog, WM_CLOSE, nullptr, nullptr);
            }
        },
        [&] {
            WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CHECKPOP), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            EXPECT_EQ(server.finish()[0].received.size(), 4u);
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (lMessages.load() == -2 && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
            session.advance(settings.ulRefreshSecs * 1000);
            EXPECT_NE(std::strstr(szBar, "Mail: 3 "), nullptr) << szBar;
        } });
    EXPECT_EQ(std::filesystem::file_size(SettingsFileName), sizeof(SETTINGS));
    if (!notebook_seen)
        GTEST_LOG_(INFO) << "the Settings command opened no notebook";
}

}
