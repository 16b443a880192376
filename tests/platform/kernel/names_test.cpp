// The OS/2 file-name view over a temporary tree, the served system files, and DosFOpen.
#include "kernel/dos.h"
#include "kernel/fake/fake_kernel.h"
#include "kernel/host/host_kernel.h"
#include "support/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders and replaces any earlier content. The stream is a temporary
// that closes at the end of its statement, so the file is complete on return.
void write_file(std::string const& path, std::string const& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A root with C: and a D: mounted at /data; the current directory is C:\Home\Me.
class NameView : public ::testing::Test {
protected:
    // The tree and its proc files are laid out before restart builds the host over them.
    void SetUp() override
    {
        root = dir.path();
        // Two mounts in the kernel's mountinfo format: the root, which shows as C:, and /data,
        // which shows as D:. The mount points are relative to the test's root, so /data means root
        // + "/data".
        write_file(root + "/proc/self/mountinfo",
            "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
            "2 1 8:2 / /data rw - xfs /dev/sda2 rw\n");
        // The swap figures decide the size of the served SWAPPER.DAT: 4096 - 1024 = 3072 kB in
        // use.
        write_file(root + "/proc/meminfo", "MemAvailable: 1000 kB\nSwapTotal: 4096 kB\nSwapFree: 1024 kB\n");
        write_file(root + "/Home/Me/Notes.TXT", "notes");
        write_file(root + "/Home/Me/.hidden", "h");
        write_file(root + "/etc/Hosts", "hosts");
        write_file(root + "/data/Music/Song.ogg", "song!");
        fs::create_directories(root + "/Empty Dir");
        // Begins with the same letters as the mount point /data, to catch a drive lookup that
        // compares plain string prefixes.
        fs::create_directories(root + "/database");
        restart(root + "/Home/Me");
    }
    void TearDown() override { kernel::set_current(nullptr); }

    void restart(std::string working_directory)
    {
        // The assignment below destroys the previous host, so it must stop being current first.
        // Tests call this again to move to another working directory.
        kernel::set_current(nullptr);
        host = std::make_unique<kernel::HostKernel>(kernel::HostOptions { root, std::move(working_directory) });
        kernel::set_current(host.get());
    }

    // The host path a name resolves to, relative to the root; "!" and the code on failure.
    std::string resolve(char const* name)
    {
        std::string path;
        APIRET rc = host->host_path_of(name, path);
        if (rc != NO_ERROR)
            return "!" + std::to_string(rc);
        // Cutting the root off makes the expected paths independent of where the temporary
        // directory lies. A path outside the root comes back whole and so fails the comparison.
        return path.substr(0, root.size()) == root ? path.substr(root.size()) : path;
    }

    APIRET find(char const* name, FILEFINDBUF3& found, ULONG attributes = FILE_NORMAL)
    {
        // Clears what an earlier call left, so a search that fills in nothing cannot pass on old
        // values.
        std::memset(&found, 0, sizeof found);
        // The system handle is taken over by the next search, so callers may look up one name
        // after another without closing anything.
        HDIR search = HDIR_SYSTEM;
        ULONG count = 1;
        return DosFindFirst(name, &search, attributes, &found, sizeof found, &count, FIL_STANDARD);
    }

    // Takes over the stream and closes it. A null stream gives "(null)", so a failed open shows as
    // a text mismatch instead of a crash.
    static std::string read_all(FILE* file)
    {
        std::string text;
        if (!file)
            return "(null)";
        char buffer[64];
        std::size_t n;
        // The loop ends on a read of zero bytes, so contents longer than the 64-byte buffer are
        // gathered piece by piece.
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
        return text;
    }

    // Members are destroyed in reverse order: the host goes before the root string and the
    // directory it works on.
    TempDir dir;
    std::string root;
    std::unique_ptr<kernel::HostKernel> host;
};

TEST_F(NameView, NamesResolveWithoutRegardToCase)
{
    // Only the last part of a name may be missing: D:song.ogg still resolves, while C:\NOPE\FILE
    // fails with 3 because its folder does not exist. In C:\etc\.\..\ETC\hosts the dot stays in
    // etc, the two dots return to the top, and ETC then matches etc again.
    struct Row {
        char const* name;
        char const* path;
    } const rows[] = {
        { "C:\\HOME\\ME\\NOTES.TXT", "/Home/Me/Notes.TXT" },
        { "c:/home/me/notes.txt", "/Home/Me/Notes.TXT" },
        { "C:\\ETC\\HOSTS", "/etc/Hosts" },
        { "C:\\etc\\.\\..\\ETC\\hosts", "/etc/Hosts" },
        { "\\ETC\\HOSTS", "/etc/Hosts" }, // on the current drive
        { "notes.txt", "/Home/Me/Notes.TXT" }, // relative to the current directory
        { "..\\..\\etc\\hosts", "/etc/Hosts" },
        { "C:notes.txt", "/Home/Me/Notes.TXT" }, // C:'s current directory
        { "D:\\MUSIC\\SONG.OGG", "/data/Music/Song.ogg" },
        { "d:\\music", "/data/Music" },
        { "D:song.ogg", "/data/song.ogg" }, // other drives start at their top; may be missing
        { "C:\\EMPTY DIR", "/Empty Dir" },
        { "C:\\", "/" },
        { "C:\\NOPE\\FILE", "!3" }, // ERROR_PATH_NOT_FOUND
        { "E:\\X", "!15" }, // ERROR_INVALID_DRIVE
        { "A:\\X", "!21" }, // ERROR_NOT_READY
        { "", "!123" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(resolve(row.name), row.path) << row.name;
}

TEST_F(NameView, ExactSpellingIsPreferred)
{
    // Puts hosts beside the Hosts from SetUp, which takes a file system that tells case apart.
    // Both hold five bytes, so the returned name and not the size shows which one was found.
    write_file(root + "/etc/hosts", "lower");
    FILEFINDBUF3 found;
    ASSERT_EQ(find("C:\\etc\\hosts", found), NO_ERROR);
    EXPECT_STREQ(found.achName, "hosts");
    EXPECT_EQ(found.cbFile, 5u);
    ASSERT_EQ(find("C:\\etc\\Hosts", found), NO_ERROR);
    EXPECT_STREQ(found.achName, "Hosts");
}

TEST_F(NameView, CurrentDriveFollowsTheWorkingDirectory)
{
    struct Row {
        std::string working_directory;
        // Drives count from A: as 1, so 3 is C: and 4 is D:.
        ULONG drive;
        char const* name;
        char const* path;
    } const rows[] = {
        { root + "/data/Music", 4, "song.ogg", "/data/Music/Song.ogg" },
        { root + "/data", 4, "\\MUSIC", "/data/Music" }, { root + "/etc", 3, "\\DATA\\MUSIC", "/data/Music" },
        { root + "/database", 3, "x", "/database/x" }, // /data is no prefix of /database
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.working_directory);
        restart(row.working_directory);
        ULONG current = 0, map = 0;
        ASSERT_EQ(DosQueryCurrentDisk(&current, &map), NO_ERROR);
        EXPECT_EQ(current, row.drive);
        // One bit for each drive, A: in the lowest: 1 + 2 + 4 + 8 covers A: to D:. The map is the
        // same whichever drive is current.
        EXPECT_EQ(map, 0xFu);
        EXPECT_EQ(resolve(row.name), row.path);
    }
}

TEST_F(NameView, FindFirstMatchesNormalFilesOnly)
{
    // A name without wild cards that matches nothing gives ERROR_NO_MORE_FILES, be it missing,
    // hidden or a directory that was not asked for.
    struct Row {
        char const* name;
        ULONG attributes;
        APIRET rc;
        ULONG size;
    } const rows[] = {
        { "C:\\HOME\\ME\\NOTES.TXT", FILE_NORMAL, NO_ERROR, 5 },
        { "C:\\HOME\\ME\\.HIDDEN", FILE_NORMAL, ERROR_NO_MORE_FILES, 0 },
        { "C:\\HOME\\ME\\.HIDDEN", FILE_HIDDEN, NO_ERROR, 1 },
        { "C:\\HOME\\ME", FILE_NORMAL, ERROR_NO_MORE_FILES, 0 },
        { "C:\\HOME\\ME", FILE_DIRECTORY, NO_ERROR, 0 },
        { "C:\\HOME\\ME\\MISSING", FILE_NORMAL, ERROR_NO_MORE_FILES, 0 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        FILEFINDBUF3 found;
        EXPECT_EQ(find(row.name, found, row.attributes), row.rc);
        // The size reported for a directory is left unchecked, since it depends on the file system
        // below.
        if (row.rc == NO_ERROR && row.attributes != FILE_DIRECTORY) {
            EXPECT_EQ(found.cbFile, row.size);
        }
    }
    FILEFINDBUF3 found;
    ASSERT_EQ(find("c:\\home\\me\\notes.txt", found), NO_ERROR);
    // "Notes.TXT" is 5 + 1 + 3 characters, without the closing zero. The name comes back as
    // spelled on disk, not as asked for.
    EXPECT_EQ(found.cchName, 9);
    EXPECT_STREQ(found.achName, "Notes.TXT");
}

TEST_F(NameView, ServedSystemFiles)
{
    FILEFINDBUF3 found;
    // SetUp writes neither this file nor CONFIG.SYS, so until the real files are written further
    // down the host answers for both itself.
    ASSERT_EQ(find("C:\\OS2\\SYSTEM\\SWAPPER.DAT", found), NO_ERROR);
    EXPECT_EQ(found.cbFile, 3072u * 1024u); // SwapTotal - SwapFree
    ASSERT_EQ(find("\\os2\\system\\swapper.dat", found), NO_ERROR); // C: is current
    // The served names belong to C: alone; on D: the path is looked up in /data, which has no OS2
    // folder.
    EXPECT_EQ(find("D:\\OS2\\SYSTEM\\SWAPPER.DAT", found), ERROR_PATH_NOT_FOUND);

    std::string const config = "SWAPPATH=C:\\OS2\\SYSTEM 2048 4096\n";
    EXPECT_EQ(read_all(DosFOpen("C:\\CONFIG.SYS", "r")), config); // CR LF read as LF
    EXPECT_EQ(read_all(DosFOpen("c:\\config.sys", "rb")), "SWAPPATH=C:\\OS2\\SYSTEM 2048 4096\r\n");
    ASSERT_EQ(find("C:\\CONFIG.SYS", found), NO_ERROR);
    // The size counts raw bytes. The expected text has one LF where the content has CR LF, hence
    // one more.
    EXPECT_EQ(found.cbFile, config.size() + 1);

    // Real files at those names take precedence.
    write_file(root + "/config.sys", "REM mine\r\nSWAPPATH=D:\\ 512 1024\r\n");
    // Written while the same host is running, so it must look at the disk again and not keep to
    // its earlier answer. The folder's mixed case shows that real files are matched without regard
    // to case here too.
    write_file(root + "/os2/System/swapper.dat", std::string(1234, 'x'));
    EXPECT_EQ(read_all(DosFOpen("C:\\CONFIG.SYS", "r")), "REM mine\nSWAPPATH=D:\\ 512 1024\n");
    ASSERT_EQ(find("C:\\OS2\\SYSTEM\\SWAPPER.DAT", found), NO_ERROR);
    EXPECT_EQ(found.cbFile, 1234u);
}

TEST_F(NameView, TextModeFoldsOnlyCarriageReturnLineFeed)
{
    // Covers a CR inside a line, an empty line and a CR at the very end. Only the three CR LF
    // pairs lose their CR; both lone ones must survive.
    write_file(root + "/dos.txt", "one\r\ntwo\rthree\r\n\r\n\r");
    EXPECT_EQ(read_all(DosFOpen("C:\\DOS.TXT", "r")), "one\ntwo\rthree\n\n\r");
    EXPECT_EQ(read_all(DosFOpen("C:\\DOS.TXT", "rt")), "one\ntwo\rthree\n\n\r");
    EXPECT_EQ(read_all(DosFOpen("C:\\DOS.TXT", "rb")), "one\r\ntwo\rthree\r\n\r\n\r");

    // A CR LF that straddles the stream's buffer is folded too.
    std::string big(8191, 'a');
    write_file(root + "/big.txt", big + "\r\nz");
    EXPECT_EQ(read_all(DosFOpen("C:\\BIG.TXT", "r")), big + "\nz");

    // fgets sees lines as a program expects them.
    FILE* file = DosFOpen("dos.txt", "r"); // the current directory is C:\Home\Me
    // dos.txt lies at the top of C:, so the bare name is not found from C:\Home\Me, and opening it
    // for reading gives null.
    EXPECT_EQ(file, nullptr);
    file = DosFOpen("\\dos.txt", "r");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_TRUE(std::fgets(line, sizeof line, file));
    EXPECT_STREQ(line, "one\n");
    std::fclose(file);

    // Writing goes to the host path, creating the file.
    file = DosFOpen("C:\\HOME\\ME\\NEW.TXT", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    // The existing folders keep their spelling on disk, while the new file takes the one it was
    // asked for.
    EXPECT_TRUE(fs::exists(root + "/Home/Me/NEW.TXT"));
}

// The checked-in fixture's directories have not changed for long, so their listings are kept
// between lookups; the answers must not change with that.
TEST(KeptListings, AnswerAsTheDirectoriesDo)
{
    std::string root = (fs::path(__FILE__).parent_path() / "fixtures" / "desktop").string();
    kernel::HostKernel host(kernel::HostOptions { root, root });
    // Repeats the same lookups on one host, so that the later rounds can be answered from kept
    // listings.
    for (int round = 0; round < 3; ++round) {
        std::string path;
        ASSERT_EQ(host.host_path_of("C:\\PROC\\SELF\\MOUNTINFO", path), NO_ERROR) << round;
        EXPECT_EQ(path, root + "/proc/self/mountinfo") << round;
        ASSERT_EQ(host.host_path_of("c:\\Proc\\Meminfo", path), NO_ERROR) << round;
        EXPECT_EQ(path, root + "/proc/meminfo") << round;
        // A failed lookup must stay the same over the rounds as well.
        EXPECT_EQ(host.host_path_of("C:\\OS2\\SYSTEM\\SWAPPER.DAT", path), ERROR_PATH_NOT_FOUND) << round;
    }
}

TEST_F(NameView, NewEntriesAreFoundAtOnce)
{
    EXPECT_EQ(resolve("C:\\ETC\\NEWFILE"), "/etc/NEWFILE") << "may be missing: the spelling asked for";
    // The lookup just before has already searched this directory, so a listing kept from it would
    // miss the new file.
    write_file(root + "/etc/NewFile", "n");
    EXPECT_EQ(resolve("C:\\ETC\\NEWFILE"), "/etc/NewFile");
    fs::rename(root + "/etc/NewFile", root + "/etc/Renamed");
    // After the rename the old name counts as missing again, so the spelling asked for comes back
    // and not the stale NewFile.
    EXPECT_EQ(resolve("C:\\ETC\\NEWFILE"), "/etc/NEWFILE");
    EXPECT_EQ(resolve("C:\\ETC\\RENAMED"), "/etc/Renamed");
}

TEST(FakeFiles, ServeContentInTextMode)
{
    kernel::FakeKernel fake;
    kernel::FakeKernelScope scope(fake);
    // The content carries CR LF; the fake has to fold it in text mode as the host does, so fgets
    // sees "a" and a plain newline.
    fake.set_config_sys("a\r\nb\r\n");
    FILE* file = DosFOpen("c:\\config.sys", "r");
    ASSERT_NE(file, nullptr);
    char line[8];
    ASSERT_TRUE(std::fgets(line, sizeof line, file));
    EXPECT_STREQ(line, "a\n");
    std::fclose(file);
    fake.remove_file("C:\\CONFIG.SYS");
    // Once the file is removed the open fails; the fake must not fall back to some default
    // content.
    EXPECT_EQ(DosFOpen("C:\\CONFIG.SYS", "r"), nullptr);
}

}
