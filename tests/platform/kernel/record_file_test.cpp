// Record files in a temporary directory: what a save keeps of the file it replaces, what it
// refuses, and what a read takes as no file at all. Some cases hold only for a user whom
// permissions stop, some only for root; the suite runs as both (see tests/CMakeLists.txt).
#include "kernel/record_file.h"
#include "support/temp_dir.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Has to stay above the 1024-byte limit set in the last test, or the save there would fit and
// succeed.
constexpr std::size_t RecordSize = 1176;

// The old and new texts have the same length and differ in every byte, so a partly written file
// matches neither.
std::string old_text() { return std::string(RecordSize, 'o'); }
std::string new_text() { return std::string(RecordSize, 'n'); }

void write_text(std::string const& path, std::string const& text, mode_t mode)
{
    // The stream closes at the end of this statement, before the mode is set, so modes such as
    // 0444 do not hinder the writing. The explicit chmod also makes the mode independent of the
    // umask.
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

std::string read_text(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty text, which fails a comparison with either
    // record.
    return { std::istreambuf_iterator<char>(in), {} };
}

struct stat stat_of(std::string const& path)
{
    struct stat st { };
    // Looks at a symbolic link itself and does not follow it, which the link case relies on. On
    // failure the fields stay zero.
    lstat(path.c_str(), &st);
    return st;
}

// Root passes permission checks that stop a user, and only root can give files away, so some cases
// make sense for just one of them.
enum class Who { Anyone, User, Root };

struct Case {
    char const* name;
    Who who;
    std::function<void(std::string const& dir)> make; // lays out dir; "cnf" is the name saved
    APIRET load_rc; // what a read at start answers
    bool saved; // the save succeeds
    std::function<void(std::string const& dir, char const* name)> check;
};

// The file at leaf holds `text`, with `mode`, and nothing else is left in its directory.
auto holds(std::string const& leaf, std::string text, mode_t mode, std::size_t entries = 1)
{
    // Captures by copy, because the returned check is stored in the table and runs long after the
    // arguments are gone.
    return [=](std::string const& dir, char const* name) {
        EXPECT_EQ(read_text(dir + "/" + leaf), text) << name;
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky.
        EXPECT_EQ(stat_of(dir + "/" + leaf).st_mode & 07777, mode) << name;
        // Counts the entries beside the leaf, so for dotfiles/real it looks into dotfiles and not
        // into the case's own directory.
        auto listed = std::filesystem::directory_iterator(std::filesystem::path(dir + "/" + leaf).parent_path());
        EXPECT_EQ(static_cast<std::size_t>(std::distance(begin(listed), end(listed))), entries)
            << name << ": a temporary file was left";
    };
}

Case const cases[] = {
    { "a new file is the owner's alone", Who::Anyone, [](std::string const&) {}, ERROR_FILE_NOT_FOUND, true,
        holds("cnf", new_text(), 0600) },
    { "an existing file keeps its mode", Who::Anyone,
        [](std::string const& d) { write_text(d + "/cnf", old_text(), 0644); }, NO_ERROR, true,
        holds("cnf", new_text(), 0644) },
    { "a symbolic link is followed and kept", Who::Anyone,
        [](std::string const& d) {
            mkdir((d + "/dotfiles").c_str(), 0700);
            write_text(d + "/dotfiles/real", old_text(), 0640);
            // The target is relative to the directory of the link, so it leads to the file written
            // just before.
            symlink("dotfiles/real", (d + "/cnf").c_str());
        },
        NO_ERROR, true,
        [](std::string const& d, char const* name) {
            // Renaming a new file over cnf would have turned the link into a plain file and left
            // the real one old.
            EXPECT_TRUE(S_ISLNK(stat_of(d + "/cnf").st_mode)) << name;
            holds("dotfiles/real", new_text(), 0640)(d, name);
        } },
    { "a hard link is written in place", Who::Anyone,
        [](std::string const& d) {
            write_text(d + "/cnf", old_text(), 0644);
            link((d + "/cnf").c_str(), (d + "/other").c_str());
        },
        NO_ERROR, true,
        [](std::string const& d, char const* name) {
            // The second name sees the new text only if the same inode was written. A replacement
            // would leave old text here and a link count of 1.
            EXPECT_EQ(read_text(d + "/other"), new_text()) << name;
            EXPECT_EQ(stat_of(d + "/cnf").st_nlink, 2u) << name;
        } },
    { "a longer file is cut to the record", Who::Anyone,
        [](std::string const& d) { write_text(d + "/cnf", old_text() + "tail", 0600); }, NO_ERROR, true,
        holds("cnf", new_text(), 0600) },
    { "a FIFO is no file and is never written", Who::Anyone,
        [](std::string const& d) { mkfifo((d + "/cnf").c_str(), 0600); }, ERROR_ACCESS_DENIED, false,
        [](std::string const& d, char const* name) { EXPECT_TRUE(S_ISFIFO(stat_of(d + "/cnf").st_mode)) << name; } },
    { "a directory is no file and is never replaced", Who::Anyone,
        [](std::string const& d) { mkdir((d + "/cnf").c_str(), 0700); }, ERROR_ACCESS_DENIED, false,
        [](std::string const& d, char const* name) { EXPECT_TRUE(S_ISDIR(stat_of(d + "/cnf").st_mode)) << name; } },
    { "an unreadable file is kept", Who::User, [](std::string const& d) { write_text(d + "/cnf", old_text(), 0200); },
        ERROR_ACCESS_DENIED, false,
        [](std::string const& d, char const* name) {
            // The file has to be made readable before its text can be compared, so the mode
            // checked next is the one set here, not the 0200 it started with.
            chmod((d + "/cnf").c_str(), 0600);
            holds("cnf", old_text(), 0600)(d, name);
        } },
    { "a read-only file is kept", Who::User, [](std::string const& d) { write_text(d + "/cnf", old_text(), 0444); },
        NO_ERROR, false, holds("cnf", old_text(), 0444) },
    { "a writable file in a read-only directory is written in place", Who::User,
        [](std::string const& d) {
            write_text(d + "/cnf", old_text(), 0600);
            // Without write permission no entry can be added or renamed in the directory, so a
            // save through a temporary file is ruled out and only the file itself can be written.
            chmod(d.c_str(), 0500);
        },
        NO_ERROR, true,
        [](std::string const& d, char const* name) {
            // Gives write permission back, without which the file could not be removed from the
            // directory afterwards.
            chmod(d.c_str(), 0700);
            holds("cnf", new_text(), 0600)(d, name);
        } },
    { "root keeps the user's ownership", Who::Root,
        [](std::string const& d) {
            write_text(d + "/cnf", old_text(), 0600);
            // Neither id is root's, so a replacement file that simply belonged to the saving
            // process would be noticed.
            chown((d + "/cnf").c_str(), 65534, 65534);
        },
        NO_ERROR, true,
        [](std::string const& d, char const* name) {
            EXPECT_EQ(stat_of(d + "/cnf").st_uid, 65534u) << name;
            EXPECT_EQ(stat_of(d + "/cnf").st_gid, 65534u) << name;
            holds("cnf", new_text(), 0600)(d, name);
        } },
};

TEST(RecordFile, SaveKeepsWhatAnInPlaceWriteKeeps)
{
    bool const root = geteuid() == 0;
    for (auto const& c : cases) {
        if ((c.who == Who::User && root) || (c.who == Who::Root && !root))
            continue;
        TempDir dir;
        // The record is named by the bare "cnf", so each case must run inside its own fresh
        // directory.
        dir.enter();
        c.make(dir.path());
        std::string record(RecordSize, '\0');
        ULONG got = 0;
        // The read has to come before the save, which would create the file that the first case
        // expects to be missing.
        EXPECT_EQ(DosReadRecordFile("cnf", record.data(), RecordSize, &got), c.load_rc) << c.name;
        std::string const text = new_text();
        APIRET rc = DosSaveRecordFile("cnf", text.data(), RecordSize);
        // Only success or failure is compared; the exact code is printed for a mismatch.
        EXPECT_EQ(rc == NO_ERROR, c.saved) << c.name << ": " << rc;
        c.check(dir.path(), c.name);
    }
}

// A limit on file size below the record: the save fails (the signal does not end the
// process), the old file stays whole and no temporary file is left, on either way of saving.
TEST(RecordFile, FileSizeLimitFailsTheSaveAndKeepsTheFile)
{
    // A file with a second hard link is written in place and one without is replaced, so the two
    // rounds cover both ways of saving.
    for (bool hard_link : { false, true }) {
        char const* name = hard_link ? "in place" : "atomic";
        TempDir dir;
        dir.enter();
        write_text("cnf", old_text(), 0600);
        if (hard_link)
            link("cnf", "other");
        ULONG got = 0;
        std::string record(RecordSize, '\0');
        ASSERT_EQ(DosReadRecordFile("cnf", record.data(), RecordSize, &got), NO_ERROR) << name;

        // The default action of SIGXFSZ ends the process. Setting it here makes sure that the save
        // itself deals with the signal and does not profit from one already ignored.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered, so an ordinary user can raise it again. Of the 1176
        // bytes, 1024 fit and the rest do not.
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        std::string const text = new_text();
        APIRET rc = DosSaveRecordFile("cnf", text.data(), RecordSize);
        // Restored before the checks, so that the limit does not touch files the test program
        // itself writes.
        setrlimit(RLIMIT_FSIZE, &saved);

        EXPECT_EQ(rc, ERROR_DISK_FULL) << name;
        // For the hard link this is the harder demand: a write in place that simply stopped at the
        // limit would leave 1024 new bytes followed by 152 old ones.
        EXPECT_EQ(read_text("cnf"), old_text()) << name;
        EXPECT_EQ(dir.entries().size(), hard_link ? 2u : 1u) << name;
    }
}

}
