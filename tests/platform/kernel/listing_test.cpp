// Folder listings through DosFindFirst and DosFindNext: wild cards, attributes, several
// entries to a buffer, search handles; over a fixture root and over the fake kernel.
#include "kernel/dos.h"
#include "kernel/fake/fake_kernel.h"
#include "kernel/host/host_kernel.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every name a search gives, one entry per call, joined by blanks; "!code" on failure.
std::string search(char const* pattern, ULONG attributes)
{
    FILEFINDBUF3 found {};
    // HDIR_CREATE asks for a handle of the search's own, which DosFindFirst writes back into dir
    // for the calls that follow.
    HDIR dir = HDIR_CREATE;
    // On input count is how many entries are wanted, on output how many came. Asking for one makes
    // each call yield a single record, so the loop need not walk offsets.
    ULONG count = 1;
    APIRET rc = DosFindFirst(pattern, &dir, attributes, &found, sizeof found, &count, FIL_STANDARD);
    // A search that fails to start leaves no handle to close, so this returns early. An empty
    // match gives "!18" (ERROR_NO_MORE_FILES), a missing folder "!3" (ERROR_PATH_NOT_FOUND).
    if (rc != NO_ERROR)
        return "!" + std::to_string(rc);
    std::string names;
    while (rc == NO_ERROR && count == 1) {
        // The name is cut by cchName and not by its zero, so a wrong length shows up in the result
        // as well as a wrong name.
        names += (names.empty() ? "" : " ") + std::string(found.achName, found.cchName);
        if (found.attrFile & FILE_DIRECTORY)
            names += "/";
        rc = DosFindNext(dir, &found, sizeof found, &count);
    }
    // The loop may only end because the entries ran out; any other code would otherwise pass as a
    // shorter list.
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES) << pattern;
    EXPECT_EQ(DosFindClose(dir), NO_ERROR) << pattern;
    return names;
}

// Makes a host kernel over the checked-in fixture tree the current one for each test, so the Dos
// calls act on that tree.
class Listing : public ::testing::Test {
protected:
    void SetUp() override { kernel::set_current(&host); }
    // Runs before the members are destroyed, so the current kernel never points at a dead host.
    void TearDown() override { kernel::set_current(nullptr); }

    // Must stay declared before host, whose initializer reads it. The path comes from __FILE__, so
    // the source tree has to be reachable when the test runs.
    std::string root = (fs::path(__FILE__).parent_path() / "fixtures" / "listing").string();
    kernel::HostKernel host { kernel::HostOptions { root, root + "/Docs" } };
};

TEST_F(Listing, WildCardsAndAttributesPickTheEntries)
{
    // Attributes widen a search and do not narrow it: FILE_DIRECTORY adds folders to the normal
    // files, FILE_HIDDEN adds dot names. The expected order is by byte value, which puts
    // ".profile" first and "B.TXT" before "a.txt".
    struct Row {
        char const* pattern;
        ULONG attributes;
        char const* names;
    } const rows[] = {
        { "C:\\*", FILE_NORMAL, "B.TXT a.txt c.doc noext" },
        { "C:\\*", FILE_DIRECTORY, "Apps/ B.TXT Docs/ Empty/ a.txt c.doc noext" },
        { "C:\\*", FILE_DIRECTORY | FILE_HIDDEN, ".profile Apps/ B.TXT Docs/ Empty/ a.txt c.doc noext" },
        { "C:\\*.*", FILE_NORMAL, "B.TXT a.txt c.doc noext" }, // with or without a dot
        { "C:\\*.txt", FILE_NORMAL, "B.TXT a.txt" }, // without regard to case
        { "c:/?.TXT", FILE_NORMAL, "B.TXT a.txt" },
        { "C:\\*o*", FILE_DIRECTORY, "Docs/ c.doc noext" },
        { "C:\\apps\\m*", FILE_NORMAL, "Mutt.sh mailer" },
        { "*.txt", FILE_NORMAL, "notes.txt readme.TXT" }, // the current directory, C:\Docs
        { "C:*", FILE_DIRECTORY, "Old/ notes.txt readme.TXT" }, // C:'s current directory
        { "..\\Empty\\*", FILE_DIRECTORY, "!18" }, // only a hidden entry
        { "C:\\*.pdf", FILE_NORMAL, "!18" },
        { "C:\\Nowhere\\*", FILE_NORMAL, "!3" },
        { "C:\\a.txt\\*", FILE_NORMAL, "!3" }, // a file is no folder
        { "C:\\APPS\\MAILER", FILE_NORMAL, "mailer" }, // no wild card: the one entry
        { "C:\\DOCS", FILE_DIRECTORY, "Docs/" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(search(row.pattern, row.attributes), row.names) << row.pattern;
}

TEST_F(Listing, OneBufferTakesSeveralEntries)
{
    // The buffer is read through FILEFINDBUF3 pointers, hence the alignment. Each of the four
    // names has five characters, so a record takes 29 + 5 + 1 = 35 bytes, rounded up to 36, and
    // all four need 144 of the 200.
    alignas(4) char buffer[200];
    HDIR dir = HDIR_CREATE;
    // More than the folder holds, so that the number of matches sets the result and not the number
    // asked for.
    ULONG count = 10;
    ASSERT_EQ(DosFindFirst("C:\\*", &dir, FILE_NORMAL, buffer, sizeof buffer, &count, FIL_STANDARD), NO_ERROR);
    // A record is 29 bytes before its name; with the name and its zero, rounded up to 4.
    ASSERT_EQ(count, 4u) << "all four fit";
    std::vector<std::string> names;
    std::vector<ULONG> sizes;
    for (char* at = buffer;;) {
        auto* found = reinterpret_cast<FILEFINDBUF3*>(at);
        names.emplace_back(found->achName);
        sizes.push_back(found->cbFile);
        // Offsets are relative to the record they stand in, and a zero marks the last one; without
        // this stop the walk would never leave that record.
        if (!found->oNextEntryOffset)
            break;
        EXPECT_EQ(found->oNextEntryOffset % 4, 0u);
        at += found->oNextEntryOffset;
    }
    EXPECT_EQ(names, (std::vector<std::string> { "B.TXT", "a.txt", "c.doc", "noext" }));
    EXPECT_EQ(sizes, (std::vector<ULONG> { 2, 3, 1, 1 }));
    // The call before overwrote count with its result, so it is set again ahead of each call.
    count = 10;
    EXPECT_EQ(DosFindNext(dir, buffer, sizeof buffer, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0u);

    // A buffer too small for the next entry keeps it for the next call.
    HDIR second = HDIR_CREATE;
    count = 10;
    // 72 bytes hold exactly two records of 36, so B.TXT and a.txt are returned although ten were
    // asked for.
    ASSERT_EQ(DosFindFirst("C:\\*", &second, FILE_NORMAL, buffer, 72, &count, FIL_STANDARD), NO_ERROR);
    EXPECT_EQ(count, 2u);
    count = 10;
    // 30 bytes cannot take even one record of 35, and the call fails instead of returning nothing
    // or a cut name.
    ASSERT_EQ(DosFindNext(second, buffer, 30, &count), ERROR_BUFFER_OVERFLOW);
    count = 10;
    ASSERT_EQ(DosFindNext(second, buffer, sizeof buffer, &count), NO_ERROR);
    EXPECT_EQ(count, 2u);
    // The failed call must not have consumed c.doc: it comes first here, followed by noext, which
    // makes the two entries counted above.
    EXPECT_STREQ(reinterpret_cast<FILEFINDBUF3*>(buffer)->achName, "c.doc");
    // The first search is still open, though exhausted, so the second must have been given another
    // handle.
    EXPECT_NE(dir, second);
    EXPECT_EQ(DosFindClose(dir), NO_ERROR);
    EXPECT_EQ(DosFindClose(second), NO_ERROR);
}

TEST_F(Listing, SearchHandles)
{
    FILEFINDBUF3 found {};
    ULONG count = 1;
    // No search has been opened under this number, so both continuing and closing it are refused.
    EXPECT_EQ(DosFindNext(0x7777, &found, sizeof found, &count), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(0x7777), ERROR_INVALID_HANDLE);
    // DosFindFirst does not adopt a number of the caller's choosing: a value that is neither a
    // request for a handle nor an open one is an error.
    HDIR unknown = 0x7777;
    count = 1;
    EXPECT_EQ(
        DosFindFirst("C:\\*", &unknown, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), ERROR_INVALID_HANDLE);

    // HDIR_SYSTEM is one handle that a new search takes over.
    HDIR system = HDIR_SYSTEM;
    count = 1;
    ASSERT_EQ(DosFindFirst("C:\\*", &system, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
    EXPECT_EQ(system, HDIR_SYSTEM);
    count = 1;
    ASSERT_EQ(DosFindFirst("C:\\APPS\\*", &system, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
    EXPECT_STREQ(found.achName, "Mutt.sh");
    count = 1;
    ASSERT_EQ(DosFindNext(HDIR_SYSTEM, &found, sizeof found, &count), NO_ERROR);
    // The second entry of C:\APPS. Had the first search survived, a.txt would come here.
    EXPECT_STREQ(found.achName, "mailer");
    count = 1;
    EXPECT_EQ(DosFindNext(HDIR_SYSTEM, &found, sizeof found, &count), ERROR_NO_MORE_FILES);

    // A closed handle is gone.
    HDIR created = HDIR_CREATE;
    count = 1;
    ASSERT_EQ(DosFindFirst("C:\\*", &created, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
    ASSERT_EQ(DosFindClose(created), NO_ERROR);
    count = 1;
    EXPECT_EQ(DosFindNext(created, &found, sizeof found, &count), ERROR_INVALID_HANDLE);
}

TEST(FakeListing, FoldersComeFromTheNamesBelowThem)
{
    // No folder is ever created in this test: OS2 and SYSTEM exist only as parts of the file names
    // set below.
    kernel::FakeKernel fake;
    // Declared after fake, so it is destroyed first, while the kernel it refers to still exists.
    kernel::FakeKernelScope scope(fake);
    fake.set_file("C:\\CONFIG.SYS", "x");
    fake.set_file("C:\\OS2\\SYSTEM\\SWAPPER.DAT", "12345");
    fake.set_file("C:\\OS2\\HELP.TXT", "h");
    fake.set_file("C:\\OS2.INI", "i");
    fake.set_file("C:\\HIDDEN.SYS", "", FILE_HIDDEN);
    // OS2 is listed once although two files lie below it, and HIDDEN.SYS is left out because
    // FILE_HIDDEN is not asked for.
    EXPECT_EQ(search("C:\\*", FILE_DIRECTORY), "CONFIG.SYS OS2/ OS2.INI");
    EXPECT_EQ(search("C:\\os2\\*", FILE_DIRECTORY), "HELP.TXT SYSTEM/");
    EXPECT_EQ(search("C:\\OS2\\SYSTEM\\*.DAT", FILE_NORMAL), "SWAPPER.DAT");
    // No file name begins with C:\NONE\, so the folder itself is missing: code 3, not the 18 of a
    // folder without matches.
    EXPECT_EQ(search("C:\\NONE\\*", FILE_NORMAL), "!3");
    EXPECT_EQ(search("C:\\OS2\\SYSTEM\\SWAPPER.DAT", FILE_NORMAL), "SWAPPER.DAT");
}

}
