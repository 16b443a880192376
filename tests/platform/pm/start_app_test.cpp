// WinStartApp: parameters split without a shell, the program started in its directory, its
// end noticed and the child reaped, and failures that start nothing.
#include "pm/shl.h"
#include "pm_fixture.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "system/start_app.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using Arguments = std::vector<std::string>;

TEST(SplitParameters, QuotesAndBackslashesWithoutExpansion)
{
    struct Case {
        char const* text;
        Arguments expected;
    } const cases[] = {
        { "", {} },
        { " \t ", {} },
        { "-a -b", { "-a", "-b" } },
        // clang-format off
        { "  -a   b  ", { "-a", "b" } },
        { "\"two words\" x", { "two words", "x" } },
        { "a\"b c\"d", { "ab cd" } },
        { "\"\" x", { "", "x" } },
        { "C:\\MAIL\\INBOX \\\\server\\share", { "C:\\MAIL\\INBOX", "\\\\server\\share" } },
        { "\\\"quoted\\\"", { "\"quoted\"" } },
        { "a\\\\\"b c\"", { "a\\b c" } },
        { "a\\\\\\\"b", { "a\\\"b" } },
        { "$HOME *.eml ~ `id` ;|&> 'x y'", { "$HOME", "*.eml", "~", "`id`", ";|&>", "'x", "y'" } },
        { "\"unclosed x", { "unclosed x" } },
        { "tab\there\nnext", { "tab", "here", "next" } },
    };
    // clang-format on
    for (auto const& c : cases)
        EXPECT_EQ(apps::split_parameters(c.text), c.expected) << "[" << c.text << "]";
}

class StartAppTest : public PmTest {
public:
    // The result points into the three strings, so they must outlive it and stay unmodified while
    // it is in use. They come by non-const reference because the fields are filled from their
    // writable data().
    PROGDETAILS details(std::string& exe, std::string& params, std::string& work)
    {
        PROGDETAILS pd {};
        pd.Length = sizeof pd;
        pd.pszExecutable = exe.data();
        pd.pszParameters = params.data();
        pd.pszStartupDir = work.data();
        return pd;
    }

    // The next WM_APPTERMINATENOTIFY, taken from the loop, which waits for the reaper's post;
    // a watchdog ends the wait if none comes.
    QMSG wait_for_end()
    {
        std::mutex lock;
        std::condition_variable cv;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock guard(lock);
            // The predicate covers a notification that arrives before this thread starts to wait:
            // done is then already true and nothing is posted. Only after 20 seconds with done
            // still false does WM_QUIT go out, which makes WinGetMsg return false, so the caller's
            // check of msg fails instead of the test hanging.
            if (!cv.wait_for(guard, std::chrono::seconds(20), [&] { return done; }))
                WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
        });
        QMSG qmsg {};
        // Other messages are dispatched as usual; the notification itself is handed back
        // undispatched, so the caller can check its window and parameters.
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0) && qmsg.msg != WM_APPTERMINATENOTIFY)
            WinDispatchMsg(hab, &qmsg);
        {
            // Setting done under the lock keeps the change from falling between the watchdog's
            // test of it and its sleep, where the notify would be lost.
            std::lock_guard guard(lock);
            done = true;
        }
        cv.notify_one();
        // The watchdog uses lock, cv and done by reference, so it must finish before they go out
        // of scope.
        watchdog.join();
        return qmsg;
    }

    // Belongs to the fixture, so each test starts with its own directory.
    TempDir dir;
};

// No shell: what a shell would expand arrives as it stands.
TEST_F(StartAppTest, StartsTheProgramWithItsArgumentsInItsDirectoryAndReapsIt)
{
    RecordingProgram program(dir.path());
    // The space in the name shows that the start-up directory is taken whole, not split as the
    // parameters are.
    std::filesystem::create_directory(dir.path() + "/work dir");
    HWND notify = child(HWND_DESKTOP, 0, 0, 10, 10);
    std::string exe = program.path(), params = "one \"two words\" $HOME *", work = dir.path() + "/work dir";
    PROGDETAILS pd = details(exe, params, work);
    HAPP happ = WinStartApp(notify, &pd, nullptr, nullptr, SAF_INSTALLEDCMDLINE);
    ASSERT_NE(happ, NULLHANDLE);
    QMSG end = wait_for_end();
    ASSERT_EQ(end.msg, WM_APPTERMINATENOTIFY) << "the program's end was not noticed";
    EXPECT_EQ(end.hwnd, notify);
    // The handle returned by the start identifies the program in the notification; below it also
    // serves as the process id under /proc.
    EXPECT_EQ(LONGFROMMP(end.mp1), happ);
    EXPECT_EQ(LONGFROMMP(end.mp2), 0u);
    EXPECT_TRUE(program.wait());
    // The record begins with the directory the program ran in, followed by its arguments.
    // canonical() resolves links in the temporary path, so the comparison is between real paths.
    Arguments expected { std::filesystem::canonical(work).string(), "one", "two words", "$HOME", "*" };
    EXPECT_EQ(program.record(), expected);
    // An ended child keeps its /proc entry until its parent waits for it, so a missing entry shows
    // that it was reaped.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(happ))) << "left as a zombie";
}

// An OS/2 name goes through the kernel's name view (C: is the root, any case); a bare name
// is looked up on PATH; an empty directory leaves the caller's.
TEST_F(StartAppTest, FindsTheProgramByOs2NameAndOnPath)
{
    RecordingProgram program(dir.path());
    std::string os2 = "C:" + program.path();
    // Turns a path such as /tmp/x/record.sh into C:\TMP\X\RECORD.SH. The cast to unsigned char is
    // needed because toupper is undefined for negative values.
    for (auto& ch : os2)
        ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string path_before = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test's directory goes in front, so record.sh is found there first, and the old entries
    // stay for whatever else is looked up.
    setenv("PATH", (dir.path() + ":" + path_before).c_str(), 1);
    struct Case {
        char const* name;
        std::string exe;
    } const cases[] = { { "drive-letter name", os2 }, { "bare name on PATH", "record.sh" } };
    for (auto const& c : cases) {
        std::string exe = c.exe, params = "one", work;
        PROGDETAILS pd = details(exe, params, work);
        ASSERT_NE(WinStartApp(NULLHANDLE, &pd, nullptr, nullptr, SAF_INSTALLEDCMDLINE), NULLHANDLE) << c.name;
        // Waits for this start's record before reading it and before the next case starts the same
        // program.
        ASSERT_TRUE(program.wait()) << c.name;
        Arguments expected { std::filesystem::current_path().string(), "one" };
        EXPECT_EQ(program.record(), expected) << c.name;
    }
    setenv("PATH", path_before.c_str(), 1);
}

TEST_F(StartAppTest, WhatCannotStartStartsNothing)
{
    RecordingProgram program(dir.path());
    // The file exists but is created without execute permission. The temporary stream closes at
    // the end of the statement, so the text is written before any start is tried.
    std::ofstream(dir.path() + "/plain.txt") << "not a program\n";
    struct Case {
        char const* name;
        std::string exe;
        std::string work;
    } const cases[] = {
        { "empty name", "", "" },
        { "missing program", dir.path() + "/missing", "" },
        { "missing bare name", "orvel-no-such-program", "" },
        { "missing directory", program.path(), dir.path() + "/missing" },
        { "not executable", dir.path() + "/plain.txt", "" },
    };
    for (auto const& c : cases) {
        std::string exe = c.exe, params, work = c.work;
        PROGDETAILS pd = details(exe, params, work);
        EXPECT_EQ(WinStartApp(NULLHANDLE, &pd, nullptr, nullptr, SAF_INSTALLEDCMDLINE), NULLHANDLE) << c.name;
    }
    // Only the missing directory case names a program that could run, so a record here would mean
    // that it was started somewhere else instead.
    EXPECT_FALSE(program.wait(std::chrono::milliseconds(0)));
}

}
