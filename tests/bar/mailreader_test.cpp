// The mail button starts the mail reader of the settings: its parameters as stored, split
// without a shell, in its directory (the bar's own when none is stored), once per press.
#include "app.h"
#include "shell/text.h"
#include "support/recording_program.h"

#include <filesystem>

namespace {

class MailReader : public App { };

TEST_F(MailReader, EachPressStartsTheReaderWithTheStoredParametersInTheStoredDirectory)
{
    RecordingProgram reader(dir.path());
    std::string const work = dir.path() + "/mail";
    std::filesystem::create_directory(work);
    CopyText(settings.szMailer, reader.path().c_str());
    CopyText(settings.szMailerParams, "-compose \"to=me@example.org,subject=a b\" $HOME");
    CopyText(settings.szMailerDir, work.c_str());
    std::string const bar_dir = std::filesystem::current_path().string();

    auto press = [&] { session.click(headless::Where(hwndButton, POINTL { 7, 5 })); };
    std::vector<std::string> first, second;
    run({ press,
        [&] {
            ASSERT_TRUE(reader.wait()) << "the reader was not started";
            first = reader.record();
            myset.szMailerDir[0] = '\0';
            press();
        },
        [&] {
            ASSERT_TRUE(reader.wait()) << "the second press started nothing";
            second = reader.record();
        } });
    std::vector<std::string> const expected { std::filesystem::canonical(work).string(), "-compose",
        "to=me@example.org,subject=a b", "$HOME" };
    EXPECT_EQ(first, expected);
    ASSERT_EQ(second.size(), expected.size());
    EXPECT_EQ(second[0], bar_dir);
    EXPECT_EQ(lMessages.load(), -2) << "the counts are left alone";
}

}
