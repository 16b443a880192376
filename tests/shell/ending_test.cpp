// Ending is once: a burst of signals closes and saves once; a display that goes away answers
// the box it cannot show at once, with its text on stderr, and the program still ends.
#include "bar/app.h"
#include "resources/ids.h"

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using Ending = App;

// Settings that can't be saved show one box per save: a directory stands at the file's name.
void block_the_settings_file()
{
    std::filesystem::remove(SettingsFileName);
    std::filesystem::create_directory(SettingsFileName);
    std::ofstream(std::string(SettingsFileName) + "/keep") << "x";
}

int count_boxes(headless::Session const& session)
{
    int n = 0;
    for (auto t : session.driver()->top_levels()) {
        auto info = session.driver()->info(t);
        n += info && info->visible && info->title == "file error";
    }
    return n;
}

TEST_F(Ending, SignalBurstClosesAndSavesOnce)
{
    int boxes = 0;
    auto dismiss = [&] {
        boxes += count_boxes(session);
        session.key(VK_ENTER);
    };
    int rc = run(
        {
            [&] {
                block_the_settings_file();
                int const signals[] = { SIGTERM, SIGINT, SIGHUP };
                for (int k = 0; k < 50; ++k)
                    std::raise(signals[k % 3]);
            },
            dismiss,
            dismiss, // only for a second save
            dismiss,
        },
        true, 2);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxes, 1);
}

TEST_F(Ending, LostDisplayAnswersTheBoxAtOnce)
{
    struct Case {
        char const* name;
        bool close_first; // the box is up when the display goes
    } const cases[] = { { "lost, then the close cannot save", false }, { "lost while the box shows", true } };
    for (auto const& c : cases) {
        int boxes = 0;
        testing::internal::CaptureStderr();
        int rc = run({
                         [&] {
                             block_the_settings_file();
                             if (c.close_first)
                                 WinSendMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_CLOSE), nullptr);
                             else
                                 session.driver()->inject_connection_lost();
                         },
                         [&] {
                             boxes += count_boxes(session);
                             session.driver()->inject_connection_lost();
                         },
                         [&] { boxes += count_boxes(session); },
                     },
            true, c.close_first ? 2 : 1);
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 0) << c.name;
        EXPECT_EQ(boxes, c.close_first ? 1 : 0) << c.name;
        EXPECT_TRUE(pm::display_lost()) << c.name;
        if (!c.close_first) {
            EXPECT_NE(err.find("file error: couldn't open file for saving"), std::string::npos)
                << c.name << ": " << err;
        }
        std::filesystem::remove_all(SettingsFileName);
    }
}

}
