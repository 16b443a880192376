// The probes over the fake kernel: free space, usable drives, file sizes, CONFIG.SYS, and
// the probes of a drive whose file system stops answering.
#include "base/clock.h"
#include "kernel/fake/fake_kernel.h"
#include "shell/globals.h"
#include "status/probes.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Drive = kernel::FakeKernel::Drive;

// Each test gets a fresh fake kernel, so drives and files set in one do not reach the next. The
// scope is declared after the kernel it refers to and is therefore destroyed first.
class Probes : public ::testing::Test {
protected:
    kernel::FakeKernel fake;
    kernel::FakeKernelScope scope { fake };
};

// Free space is the product of the three arguments: 8 sectors of 512 bytes make a 4096-byte unit,
// and 262144 of those make 1 GiB.
Drive with_allocation(std::uint64_t sectors_per_unit, std::uint64_t bytes_per_sector, std::uint64_t units_available)
{
    Drive drive = Drive::disk("HPFS", units_available);
    drive.allocation.sectors_per_unit = sectors_per_unit;
    drive.allocation.bytes_per_sector = bytes_per_sector;
    return drive;
}

// The product is taken in 64 bits and held at the top when it does not fit: 2^40 sectors of 2^9
// bytes times 2^20 units would be 2^69 and gives 2^64 - 1. A zero factor, a drive that is not
// ready and a failed query all give 0, so 0 does not tell a full drive from an unreadable one.
TEST_F(Probes, FreeSpace)
{
    struct Row {
        char const* what;
        Drive drive;
        ULONGLONG expected;
    } const rows[] = {
        { "just under 4 GiB", with_allocation(8, 512, 1048575), 4294963200u },
        { "4 GiB", with_allocation(8, 512, 1048576), 4294967296u },
        { "79 GB", with_allocation(8, 512, 19287110), 79000002560u },
        { "beyond 2^40", with_allocation(8, 512, (1u << 28) + 1), (1ull << 40) + 4096 },
        { "32-bit counts all full", with_allocation(8, 512, 0xFFFFFFFFu), 0xFFFFFFFFull * 4096 },
        { "byte units, all but one byte", with_allocation(1, 1, 0xFFFFFFFFu), 4294967295u },
        { "beyond 64 bits", with_allocation(1ull << 40, 512, 1ull << 20), ~0ull },
        { "64 KiB units", with_allocation(128, 512, 65535), 65535u * 65536u },
        { "empty", with_allocation(8, 512, 0), 0 },
        { "1 GiB", with_allocation(8, 512, 262144), 1073741824u },
        { "zero sectors per unit", with_allocation(0, 512, 1000), 0 },
        { "zero bytes per sector", with_allocation(8, 0, 1000), 0 },
        { "not ready", Drive::no_medium(), 0 },
        { "query fails",
            [] {
                // The drive has 1000 free units, so a result of 0 can come only from the error and
                // not from its figures.
                Drive d = Drive::disk("HPFS", 1000);
                d.fs_info_error = ERROR_ACCESS_DENIED;
                return d;
            }(),
            0 },
    };
    for (auto const& row : rows) {
        fake.set_drive('D', row.drive);
        EXPECT_EQ(free_space('D'), row.expected) << row.what;
        EXPECT_EQ(free_space('d'), row.expected) << row.what << " (lower case)";
        // Popups must be enabled again after each probe, on the failing paths as well, or later
        // errors elsewhere in the process would go unreported.
        EXPECT_TRUE(kernel::hard_error_popups()) << row.what;
    }
    EXPECT_EQ(free_space('Q'), 0u); // no such drive
    EXPECT_EQ(free_space('#'), 0u); // not a letter
    EXPECT_EQ(free_space('\0'), 0u);
}

// The result is 0 for a drive that can be used and -1 for one that cannot. CDFS is refused in any
// mix of case but only as the whole name, so CDFS2 passes. Network and RAM drives count as usable.
TEST_F(Probes, CheckDrive)
{
    struct Row {
        char const* what;
        Drive drive;
        int expected;
    } const rows[] = {
        { "CD-ROM", Drive::cdrom(), -1 },
        { "cdfs in lower case",
            [] {
                Drive d = Drive::cdrom();
                d.fs_name = "cdfs";
                return d;
            }(),
            -1 },
        { "CdFs in mixed case",
            [] {
                Drive d = Drive::cdrom();
                d.fs_name = "CdFs";
                return d;
            }(),
            -1 },
        { "CDFS2 is not CDFS",
            [] {
                Drive d = Drive::cdrom();
                d.fs_name = "CDFS2";
                return d;
            }(),
            0 },
        { "no medium", Drive::no_medium(), -1 },
        { "absent", Drive {}, -1 },
        { "FAT", Drive::disk("FAT", 10), 0 },
        { "HPFS", Drive::disk("HPFS", 10), 0 },
        { "network", Drive::network("LAN", 10), 0 },
        { "RAM disk", Drive::disk("RAMFS", 10), 0 },
    };
    for (auto const& row : rows) {
        fake.set_drive('E', row.drive);
        EXPECT_EQ(check_drive('E'), row.expected) << row.what;
        EXPECT_TRUE(kernel::hard_error_popups()) << row.what;
    }
    EXPECT_EQ(check_drive('#'), -1);
    // Drive C is there without being set up, and its letter is accepted in lower case.
    EXPECT_EQ(check_drive('c'), 0);
}

// Paths match without regard to case. A file that is not found, a path without a drive letter and
// a hidden or system file all give 0, the same as an empty file would.
TEST_F(Probes, FileSize)
{
    fake.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", 41943040);
    fake.set_file_size("C:\\HIDDEN.DAT", 100, FILE_HIDDEN);
    fake.set_file_size("C:\\SYSTEM.DAT", 100, FILE_SYSTEM);
    // The low 32 bits of this size are zero and those of the next are 5, so a size cut to 32 bits
    // could not match either expectation.
    fake.set_file_size("C:\\BIG.DAT", 1ull << 33);
    fake.set_file_size("C:\\HUGE.DAT", (1ull << 41) + 5);
    EXPECT_EQ(file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT"), 41943040u);
    EXPECT_EQ(file_size("c:\\os2\\system\\swapper.dat"), 41943040u);
    EXPECT_EQ(file_size("C:\\NO\\SUCH.FILE"), 0u);
    EXPECT_EQ(file_size("\\SWAPPER.DAT"), 0u);
    EXPECT_EQ(file_size("C:\\HIDDEN.DAT"), 0u); // FILE_NORMAL does not match it
    EXPECT_EQ(file_size("C:\\SYSTEM.DAT"), 0u);
    EXPECT_EQ(file_size("C:\\BIG.DAT"), 1ull << 33);
    EXPECT_EQ(file_size("C:\\HUGE.DAT"), (1ull << 41) + 5);
}

// One CONFIG.SYS and the value wanted from it. A null expectation means no matching line, which is
// not the same as an empty string, the result for a key with nothing after its equals sign.
struct ScanCase {
    char const* what;
    std::string config; // empty: no CONFIG.SYS at all
    char const* expected;
};

// The value comes back in upper case, without the blanks after the equals sign and without the
// line end, but with its trailing blanks. The key must be the whole word before the equals sign,
// and the first matching line wins.
TEST_F(Probes, ScanSystemConfig)
{
    // The 499 X fill exactly one piece, so the next begins with the key and is read like a line of
    // its own. SWAPPATH=D:\LONG has 16 characters and 85 Y follow, which makes 101 and brings the
    // line to 600.
    std::string const long_line = std::string(499, 'X') + "SWAPPATH=D:\\LONG" + std::string(101 - 16, 'Y');
    std::string const long_value = "D:\\LONG" + std::string(85, 'Y');
    // clang-format off
    ScanCase const cases[] = {
        { "mixed case and blanks", "  swappath =  c:\\os2\\system 2048 4096\r\n", "C:\\OS2\\SYSTEM 2048 4096" },
        { "tabs", "\tSWAPPATH\t=\tD:\\SWAP 512 1024\n", "D:\\SWAP 512 1024" },
        { "trailing blanks kept", "SWAPPATH=C:\\ 1 2  \r\n", "C:\\ 1 2  " },
        { "indented line does not hide a later one", "  REM x\n    LIBPATH=.;\nSWAPPATH=E:\\ 1 2\n", "E:\\ 1 2" },
        { "REM and SWAPPATHX", "REM SWAPPATH=C:\\\nSWAPPATHX=C:\\\n", nullptr },
        { "first match wins", "SWAPPATH=C:\\A 1 2\nSWAPPATH=C:\\B 1 2\n", "C:\\A 1 2" },
        { "no match", "PROTSHELL=C:\\OS2\\PMSHELL.EXE\n", nullptr },
        { "empty value", "SWAPPATH=\n", "" },
        { "key without equals", "SWAPPATH C:\\ 1 2\n", nullptr },
        { "last line without newline", "REM\nSWAPPATH=F:\\", "F:\\" },
        // 499 characters, then the rest of the line as a piece of its own.
        { "600-character line", long_line + "\n", long_value.c_str() },
        { "no file", "", nullptr },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.config.empty())
            fake.remove_file("C:\\CONFIG.SYS");
        else
            fake.set_config_sys(c.config);
        // Given in lower case to show that the key, like the text of the file, is matched without
        // regard to case.
        char key[] = "swappath";
        char* value = ScanSystemConfig(NULLHANDLE, key);
        if (!c.expected) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.expected);
        }
    }
}

// The boot drive is a number counted from 1 for A, so 4 is D. Both drives hold a CONFIG.SYS with a
// different path, which makes a read from the wrong one visible.
TEST_F(Probes, ScanSystemConfigReadsTheBootDrive)
{
    fake.values[QSV_BOOT_DRIVE - 1] = 4;
    fake.set_config_sys("SWAPPATH=C:\\ 1 2\n");
    fake.set_file("D:\\CONFIG.SYS", "SWAPPATH=D:\\ 1 2\n");
    char* value = ScanSystemConfig(NULLHANDLE, "SWAPPATH");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "D:\\ 1 2");
}

// The wide values keep all 64 bits, while the 32-bit copies narrow in two ways: available memory
// stops at 0xFFFFFFFF, but the millisecond count wraps. 60 days are 5184000000 ms and leave
// 889032704, and 2^45 leaves 0.
TEST_F(Probes, SystemValuesAndFreePhysicalMemory)
{
    base::ManualClock clock;
    // The clock is a local, so it has to be taken out again before the test returns. The checks in
    // between are all EXPECT, which do not leave early, so the reset at the end is reached.
    base::set_clock(&clock);
    struct Row {
        std::uint64_t physical, available, ms;
        ULONG narrow_available, narrow_ms; // what the 32-bit values keep of them
    } const rows[] = {
        { 52428800, 157286400, 200000000, 157286400, 200000000 },
        { 12992275456ull, 5ull << 32, 60ull * 86400000, 0xFFFFFFFFu, static_cast<ULONG>(60ull * 86400000) },
        { (1ull << 40) + 1, (1ull << 41) + 3, 1ull << 45, 0xFFFFFFFFu, 0 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.physical);
        fake.physical_memory = row.physical;
        fake.available_memory = row.available;
        clock.set_boot_ms(row.ms);
        QueryFreePhysicalMemory();
        EXPECT_EQ(ullFPM, row.physical);
        fake.physical_memory = std::nullopt;
        QueryFreePhysicalMemory();
        EXPECT_EQ(ullFPM, row.physical); // a failed read keeps the last value

        // The QSV constants count from 1 and the arrays from 0, hence the -1 at each use.
        fake.values[QSV_PAGE_SIZE - 1] = 4096;
        QuerySystemInfo();
        EXPECT_EQ(aulSysInfo[QSV_PAGE_SIZE - 1], 4096u);
        EXPECT_EQ(aullSysInfo[QSV_PAGE_SIZE - 1], 4096u);
        EXPECT_EQ(aullSysInfo[QSV_TOTAVAILMEM - 1], row.available);
        EXPECT_EQ(aullSysInfo[QSV_MS_COUNT - 1], row.ms);
        EXPECT_EQ(aulSysInfo[QSV_TOTAVAILMEM - 1], row.narrow_available);
        EXPECT_EQ(aulSysInfo[QSV_MS_COUNT - 1], row.narrow_ms);
    }
    base::set_clock(nullptr);
}

// A drive whose file system stops answering: its probes answer within the bound, the free
// space with the last figure known, the readiness test with "not ready"; the query that hangs
// is not started again while it hangs, and once it returns the figures are fresh again.
TEST_F(Probes, HungDrive)
{
    fake.set_drive('D', Drive::disk("FUSE.TEST", 1u << 30)); // 4 TiB
    fake.set_file_size("D:\\SWAPPER.DAT", 5ull << 32);
    ULONGLONG const known = (1ull << 30) * 4096;
    // These three probes must run while the drive still answers, as they obtain the figures kept
    // during the hang.
    EXPECT_EQ(free_space('D'), known);
    EXPECT_EQ(check_drive('D'), 0);
    EXPECT_EQ(file_size("D:\\SWAPPER.DAT"), 5ull << 32);

    fake.hang('D');
    // 7 units differ from the known 2^30, so the rounds below would notice a fresh answer, and the
    // last checks can tell that the old figure was given up.
    fake.drive('D').allocation.units_available = 7; // what it answers once it comes back
    fake.bound = std::chrono::milliseconds(20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(free_space('D'), known);
        // Readiness is not carried over like the two figures: the drive passed a moment ago but
        // must now count as not ready.
        EXPECT_EQ(check_drive('D'), -1);
        EXPECT_EQ(file_size("D:\\SWAPPER.DAT"), 5ull << 32);
        EXPECT_TRUE(kernel::hard_error_popups());
    }
    // One query of each kind hangs, however often it was asked for.
    EXPECT_EQ(fake.hanging(), 3u);
    // The wait is long again, so the answer for C, and later those for D, come from finished
    // queries and not from a timeout.
    fake.bound = std::chrono::seconds(10);
    EXPECT_EQ(free_space('C'), 262144u * 4096); // another drive answers meanwhile
    EXPECT_EQ(check_drive('C'), 0);

    fake.release();
    // 7 units of 4096 bytes are 28672, the figure set during the hang, so the kept one has been
    // replaced.
    EXPECT_EQ(free_space('D'), 7u * 4096);
    EXPECT_EQ(check_drive('D'), 0);
}

// A drive that hangs from its first query has no figure to give: it shows 0 and is not ready.
TEST_F(Probes, HungDriveWithoutAnAnswer)
{
    // The drive has 1000 free units but hangs before anything has asked for them, so the zeros
    // below stand for no known figure.
    fake.set_drive('E', Drive::disk("NFS4", 1000));
    fake.hang('E');
    fake.bound = std::chrono::milliseconds(20);
    EXPECT_EQ(free_space('E'), 0u);
    EXPECT_EQ(check_drive('E'), -1);
    EXPECT_EQ(file_size("E:\\SWAPPER.DAT"), 0u);
    fake.release();
    fake.bound = std::chrono::seconds(10);
    // After the release the first real answer comes through, 4096000 bytes, so the earlier 0 was
    // not kept as a figure.
    EXPECT_EQ(free_space('E'), 1000u * 4096);
}

}
