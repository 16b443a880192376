// The settings record against its file layout, built byte by byte from the offset table.
#include "shell/settings.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, so the bytes don't depend on the byte order of the machine that runs
// the test: 0x123456 at 0x68 becomes 56 34 12 00. The index isn't checked, so b must already reach
// at + 3.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Copies the terminator as well. The bytes after it keep their old value, which is zero in the
// records built here, and that matters where whole records are compared.
void put_text(Bytes& b, std::size_t at, char const* s) { std::memcpy(&b[at], s, std::strlen(s) + 1); }

// The stream is a temporary, so it's flushed and closed when the statement ends and a load right
// after sees the whole file. An empty vector still creates the file, with no bytes in it.
void write_file(std::string const& path, Bytes const& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened comes back as an empty vector, so the size or equality check that
// follows is what reports it.
Bytes read_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A record with a distinct value in every field, laid out by offset.
Bytes fixture()
{
    // The size is the last offset plus its field: 0x494 + 4 = 1176. Bytes not set below, such as
    // 0x14 to 0x23, stay zero.
    Bytes b(1176, 0);
    put32(b, 0x00, 0x11);
    // The height comes before the width and y before x; four different numbers show up a swapped
    // pair.
    put32(b, 0x04, 41);
    put32(b, 0x08, 333);
    put32(b, 0x0C, 123);
    put32(b, 0x10, 456);
    put32(b, 0x24, 0);
    put32(b, 0x28, 7);
    put32(b, 0x2C, 1);
    b[0x30] = 'D';
    put32(b, 0x34, 2);
    // From here to 0x64 the flags mostly alternate between 1 and 0, so a flag read from its
    // neighbour's offset gives the wrong value. Only 0x50 and 0x54, both 1, can't be told apart
    // this way.
    put32(b, 0x38, 1);
    put32(b, 0x3C, 0);
    put32(b, 0x40, 1);
    put32(b, 0x44, 0);
    put32(b, 0x48, 1);
    put32(b, 0x4C, 0);
    put32(b, 0x50, 1);
    put32(b, 0x54, 1);
    put32(b, 0x58, 0);
    put32(b, 0x5C, 1);
    put32(b, 0x60, 0);
    put32(b, 0x64, 1);
    put32(b, 0x68, 0x123456);
    put32(b, 0x6C, 0xABCDEF);
    put_text(b, 0x70, "10.DejaVu Sans");
    put32(b, 0xB4, 12);
    put32(b, 0xB8, 8);
    put32(b, 0xBC, 2);
    put_text(b, 0xC0, "pop.example.test");
    // The port takes two bytes, so the texts after it start at 0x142, which isn't a multiple of
    // four.
    put16(b, 0x140, 1110);
    put_text(b, 0x142, "alice");
    put_text(b, 0x182, "secret1");
    put_text(b, 0x192, "/usr/bin/mailer");
    put_text(b, 0x292, "/tmp");
    put_text(b, 0x392, "-check");
    put32(b, 0x494, 45);
    return b;
}

// LoadSettings and SaveSettings take no path, so SetUp enters the temporary directory before each
// test body and the tests expect orvel.cnf there. The member dir must stay declared before path,
// because path is initialised from it.
class SettingsFile : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.path() + "/orvel.cnf";
    void SetUp() override { dir.enter(); }
};

TEST_F(SettingsFile, LoadsEveryFieldFromItsOffset)
{
    write_file(path, fixture());
    LoadSettings();
    EXPECT_EQ(myset.swp.fl, 0x11u);
    EXPECT_EQ(myset.swp.cy, 41);
    EXPECT_EQ(myset.swp.cx, 333);
    EXPECT_EQ(myset.swp.y, 123);
    EXPECT_EQ(myset.swp.x, 456);
    EXPECT_EQ(myset.fHideFrameCtls, 0);
    EXPECT_EQ(myset.ulRefreshSecs, 7u);
    EXPECT_EQ(myset.ulUnits, 1);
    EXPECT_EQ(myset.chDrive, 'D');
    EXPECT_EQ(myset.fFloatOnTop, 2);
    EXPECT_EQ(myset.fShowDate, 1);
    EXPECT_EQ(myset.fShowTime, 0);
    EXPECT_EQ(myset.fDateOnButton, 1);
    EXPECT_EQ(myset.fShowVMem, 0);
    EXPECT_EQ(myset.fShowPMem, 1);
    EXPECT_EQ(myset.fShowSwap, 0);
    EXPECT_EQ(myset.fShowDisk, 1);
    EXPECT_EQ(myset.fCheckMail, 1);
    EXPECT_EQ(myset.fShowUptime, 0);
    EXPECT_EQ(myset.fShowSeconds, 1);
    EXPECT_EQ(myset.fPMemOnButton, 0);
    EXPECT_EQ(myset.fShowBackground, 1);
    EXPECT_EQ(myset.ulFgColor, 0x123456u);
    EXPECT_EQ(myset.ulBgColor, 0xABCDEFu);
    EXPECT_STREQ(myset.szFont, "10.DejaVu Sans");
    EXPECT_EQ(myset.cxSnap, 12);
    EXPECT_EQ(myset.cySnap, 8);
    EXPECT_EQ(myset.fAutoPosition, 2);
    EXPECT_STREQ(myset.szPopServer, "pop.example.test");
    EXPECT_EQ(myset.usPopPort, 1110);
    EXPECT_STREQ(myset.szPopUser, "alice");
    EXPECT_STREQ(myset.szPopPassword, "secret1");
    EXPECT_STREQ(myset.szMailer, "/usr/bin/mailer");
    EXPECT_STREQ(myset.szMailerDir, "/tmp");
    EXPECT_STREQ(myset.szMailerParams, "-check");
    EXPECT_EQ(myset.ulPollMinutes, 45u);
}

// The expected record is built as bytes and compared whole, so a default in the wrong field, or a
// stray byte between fields, fails as well as a wrong value.
TEST_F(SettingsFile, MissingFileGivesTheDefaults)
{
    LoadSettings();
    Bytes expected(1176, 0);
    put32(expected, 0x04, 30);
    put32(expected, 0x08, 300);
    put32(expected, 0x0C, 200);
    put32(expected, 0x10, 20);
    put32(expected, 0x24, 1);
    put32(expected, 0x28, 3);
    put32(expected, 0x2C, 2);
    expected[0x30] = 'C';
    // The offsets left out, 0x54, 0x5C and 0x64, are mail checking, seconds and the background,
    // which are off by default.
    for (std::size_t flag : { 0x34, 0x38, 0x3C, 0x40, 0x44, 0x48, 0x4C, 0x50, 0x58, 0x60, 0xBC })
        put32(expected, flag, 1);
    put32(expected, 0x68, 0x00FF00);
    put_text(expected, 0x70, "9.WarpSans Bold");
    put32(expected, 0xB4, 10);
    put32(expected, 0xB8, 5);
    put16(expected, 0x140, 110);
    put32(expected, 0x494, 3);
    // Viewing the object as unsigned char is allowed for any type and takes in the padding too.
    Bytes actual(reinterpret_cast<unsigned char const*>(&myset), reinterpret_cast<unsigned char const*>(&myset) + 1176);
    EXPECT_EQ(actual, expected);
}

// A file that exists but holds nothing counts as found, so the defaults of the missing-file case
// must not appear.
TEST_F(SettingsFile, EmptyFileGivesAllZerosAndNoDefaults)
{
    write_file(path, {});
    LoadSettings();
    SETTINGS zero {};
    // The braces needn't clear padding, and memcmp compares it, so the whole object is cleared by
    // hand.
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&myset, &zero, sizeof zero), 0);
}

TEST_F(SettingsFile, ShortFileLeavesTheRestZero)
{
    Bytes b = fixture();
    // The cut falls just after ulUnits at 0x2C and just before chDrive at 0x30. The drive must
    // then read as zero, not as the default 'C'.
    b.resize(0x30);
    write_file(path, b);
    LoadSettings();
    EXPECT_EQ(myset.ulUnits, 1);
    EXPECT_EQ(myset.chDrive, 0);
    EXPECT_EQ(myset.szFont[0], 0);
}

TEST_F(SettingsFile, LongFileIsReadTo1176BytesAndRewrittenExact)
{
    Bytes b = fixture();
    b.resize(1500, 0xEE);
    write_file(path, b);
    LoadSettings();
    EXPECT_EQ(myset.ulPollMinutes, 45u);
    SaveSettings(NULLHANDLE, NULLHANDLE); // no frame: the position query changes nothing
    Bytes saved = read_file(path);
    // Stops the test on a wrong size, since the comparison below steps 0x24 bytes into the saved
    // data. The 0xEE tail must be gone from the file.
    ASSERT_EQ(saved.size(), 1176u);
    // Compares from 0x24 on, leaving out the window position at the front of the record.
    EXPECT_TRUE(std::equal(saved.begin() + 0x24, saved.end(), b.begin() + 0x24));
}

TEST_F(SettingsFile, SaveThenLoadIsByteExactAndANewFileIsTheOwners)
{
    LoadSettings();
    SaveSettings(NULLHANDLE, NULLHANDLE);
    auto perms = std::filesystem::status(path).permissions();
    // The first save had no file to replace, so this is the mode the program itself gives: read
    // and write for the owner only.
    EXPECT_EQ(
        perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    write_file(path, fixture());
    LoadSettings();
    SaveSettings(NULLHANDLE, NULLHANDLE);
    Bytes first = read_file(path);
    LoadSettings();
    SaveSettings(NULLHANDLE, NULLHANDLE);
    // The second round trip must reproduce the first save exactly, and the directory must hold
    // nothing besides the settings file.
    EXPECT_EQ(read_file(path), first);
    EXPECT_EQ(dir.entries(), std::vector<std::string> { "orvel.cnf" });
}

// What stands at the file's name decides what a save may do with it: a FIFO is read as no
// file (without blocking) and never written; a file's mode and a link to it stay.
TEST_F(SettingsFile, SaveKeepsWhatStandsThere)
{
    struct Case {
        char const* name;
        std::function<void()> make;
        bool defaults; // the load found no file
        std::function<void()> check;
    } const cases[] = {
        { "FIFO", [&] { mkfifo(path.c_str(), 0600); }, true, [&] { EXPECT_TRUE(std::filesystem::is_fifo(path)); } },
        { "mode 0644",
            [&] {
                write_file(path, fixture());
                std::filesystem::permissions(path, std::filesystem::perms(0644));
            },
            false, [&] { EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0644)); } },
        { "symbolic link",
            [&] {
                write_file(path + ".real", fixture());
                // The target is relative, so it's resolved from the link's own directory.
                std::filesystem::create_symlink("orvel.cnf.real", path);
            },
            false,
            [&] {
                EXPECT_TRUE(std::filesystem::is_symlink(path));
                EXPECT_EQ(read_file(path + ".real").size(), 1176u);
                // 77 fits in the low byte at 0x494, so one byte shows that the save went through
                // the link to the real file.
                EXPECT_EQ(read_file(path + ".real")[0x494], 77);
            } },
    };
    for (auto const& c : cases) {
        // Removing a link removes only the link, so the real file is removed separately. A name
        // that doesn't exist is no error here.
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".real");
        c.make();
        LoadSettings();
        // The poll interval tells the two outcomes apart: 3 is the default, 45 comes from the
        // fixture.
        EXPECT_EQ(myset.ulPollMinutes, c.defaults ? 3u : 45u) << c.name;
        myset.ulPollMinutes = 77;
        SaveSettings(NULLHANDLE, NULLHANDLE);
        c.check();
    }
}

// A write that fails part-way (here: a file-size limit below the record) keeps the old file.
TEST_F(SettingsFile, FailedWriteKeepsTheOldFileAndNoTemporary)
{
    Bytes old = fixture();
    write_file(path, old);
    LoadSettings();
    myset.ulPollMinutes = 99;

    // By default this signal ends the process when a write passes the limit. With it ignored, the
    // write returns an error that SaveSettings can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again without privileges. At 100 bytes, the
    // 1176-byte record can't be written in full.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    SaveSettings(NULLHANDLE, NULLHANDLE);
    // The limit covers the whole process, so it's put back before the checks.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(read_file(path), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string> { "orvel.cnf" });
}

}
