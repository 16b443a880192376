// The host kernel's sources read from fixture roots: proc/meminfo and proc/self/mountinfo.
#include "kernel/dos.h"
#include "kernel/host/host_kernel.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Feeds the host kernel meminfo and mountinfo text, some as literal strings and some from fixture
// directories next to this source, and compares the results with expected values. The parser tests
// call the kernel::host functions directly. The fixture tests build a KernelOn over a root
// directory, which makes that kernel the current one, and then go through the Dos calls, so
// parsing, drive lettering and the API records are checked together. A KernelOn has to stay in
// scope for as long as its test makes Dos calls.
std::string fixture(char const* name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

struct KernelOn {
    // The kernel member is built before the body runs, so set_current() receives a finished
    // object. The pointer is borrowed: this struct owns the kernel.
    explicit KernelOn(std::string root)
        : kernel(kernel::HostOptions { std::move(root), "/nonexistent" })
    {
        kernel::set_current(&kernel);
    }
    // Clears the current kernel before the member is destroyed, so no pointer to a dead object
    // stays behind for the next case or test.
    ~KernelOn() { kernel::set_current(nullptr); }
    kernel::HostKernel kernel;
};

constexpr std::uint64_t KiB = 1024;

TEST(Meminfo, ParsesFieldsInBytes)
{
    // The run of blanks after MemAvailable and the HugePages_Total line without a unit are
    // deliberate: neither may disturb the four fields that are read.
    auto info = kernel::host::parse_meminfo("MemTotal: 100 kB\nMemAvailable:   40 kB\nSwapTotal: 30 kB\n"
                                            "SwapFree: 10 kB\nHugePages_Total: 5\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mem_total, 100 * KiB);
    EXPECT_EQ(info->mem_available, 40 * KiB);
    EXPECT_EQ(info->swap_total, 30 * KiB);
    EXPECT_EQ(info->swap_free, 10 * KiB);
    // A prefix of another field's name does not match it.
    EXPECT_FALSE(kernel::host::parse_meminfo("MemAvailableX: 5 kB\n"));
    // Empty text yields no result at all, rather than a result full of zeros.
    EXPECT_FALSE(kernel::host::parse_meminfo(""));
}

// The lines the parser passes over on their first character or compares a word at a time.
TEST(Meminfo, BlanksNamesAndValues)
{
    struct Row {
        char const* text;
        std::optional<std::uint64_t> available; // bytes
    };
    std::string const many_blanks = "MemAvailable:" + std::string(21, ' ') + "5 kB\n";
    Row const rows[] = {
        { "MemAvailable:\t \t  \t7 kB\n", 7 * KiB },
        { many_blanks.c_str(), 5 * KiB },
        { "MemAvailable:         \t 6 kB\n", 6 * KiB }, // a tab after a word of blanks
        { "MemAvailable: 5", 5 * KiB }, // no unit, no line end
        { "MemAvailable: 3 kB\nMemAvailable: 4 kB\n", 3 * KiB }, // the first line counts
        { "MemAvailable: 99999999999999999999 kB\n", UINT64_MAX },
        { "MemAvailable: 18014398509481984 kB\n", UINT64_MAX }, // 2^54 kB is 2^64 bytes
        { "MemAvailable: 18014398509481983 kB\n", 18014398509481983 * KiB },
        { "MemAvailable: 24678068 kB\n", 24678068 * KiB },
        { "MemAvailable: 2467806 kB\n", 2467806 * KiB },
        { "MemAvailable: 246780689 kB\n", 246780689 * KiB },
        { "MemAvailable: 12345678901234567 kB\n", 12345678901234567 * KiB },
        { "MemAvailable: 123456789012345678 kB\n", UINT64_MAX },
        { "MemAvailable: 00000000000000000000000000000042 kB\n", 42 * KiB },
        { "MemAvailable: 1234567:9 kB\n", 1234567 * KiB },
        { "MemAvailable: 12345678", 12345678 * KiB },
        { "Mlocked: 1 kB\nSwapCached: 2 kB\nMemFree: 9 kB\n", 9 * KiB }, // MemFree stands in
        { "MemAvailable: x 5 kB\nMemFree: 8 kB\n", 8 * KiB }, // a malformed first line
        { "MemAvailable:\nMemFree: 8 kB\n", 8 * KiB },
        { "MemAvailable 5 kB\n", std::nullopt }, // no colon
        { "Mem Available: 5 kB\n", std::nullopt },
        { "memavailable: 5 kB\n", std::nullopt },
        { "\n\n", std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        auto info = kernel::host::parse_meminfo(row.text);
        ASSERT_EQ(info.has_value(), row.available.has_value());
        if (info) {
            EXPECT_EQ(info->mem_available, *row.available);
        }
    }
    // Free swap is never more than the swap, in whatever order the lines come.
    auto info = kernel::host::parse_meminfo("SwapFree: 5 kB\nSwapTotal: 1 kB\nMemAvailable: 2 kB\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->swap_total, 1 * KiB);
    EXPECT_EQ(info->swap_free, 1 * KiB);
    EXPECT_EQ(info->mem_total, 2 * KiB); // MemTotal missing: the available memory stands in
}

struct MemoryCase {
    char const* root;
    APIRET mem_avail_rc;
    ULONG phys; // DosMemAvail, when it succeeds
    ULONG total_avail; // QSV_TOTAVAILMEM
    ULONG swap_in_use; // size of the served C:\OS2\SYSTEM\SWAPPER.DAT
};

TEST(Meminfo, FixturesGiveTheMemoryValues)
{
    // In the desktop row 2097148 kB of swap less 1572860 kB free leaves 524288 kB in use, which is
    // the size the swap file must show. Free memory and free swap add up to 3670012 kB, still
    // below the 4194304 kB that 32 bits can hold in bytes, so nothing saturates here.
    MemoryCase const cases[] = {
        { "desktop", NO_ERROR, 2097152 * KiB, (2097152 + 1572860) * KiB, (2097148 - 1572860) * KiB },
        { "old_kernel", NO_ERROR, 131072 * KiB, 131072 * KiB, 0 }, // MemFree stands in, no swap
        { "broken", ERROR_ACCESS_DENIED, 0, 0, 0 },
        { "no_such_fixture", ERROR_ACCESS_DENIED, 0, 0, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.root);
        // Built anew on each pass, so one case's kernel is gone before the next root is read.
        KernelOn on(fixture(c.root));
        // Starts at zero because the failing rows expect zero as well: a refused call must not
        // leave another number here.
        ULONG phys = 0;
        EXPECT_EQ(DosMemAvail(&phys), c.mem_avail_rc);
        EXPECT_EQ(phys, c.phys);
        ULONG values[QSV_MAX] {};
        // This query has to succeed even in the rows where DosMemAvail is refused; the memory
        // value then reads as 0.
        ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, values, sizeof values), NO_ERROR);
        // The query starts at index 1, so the value for index n lies in element n - 1.
        EXPECT_EQ(values[QSV_TOTAVAILMEM - 1], c.total_avail);
        EXPECT_EQ(values[QSV_BOOT_DRIVE - 1], 3u);
        FILEFINDBUF3 found {};
        HDIR dir = HDIR_SYSTEM;
        ULONG count = 1;
        EXPECT_EQ(
            DosFindFirst("C:\\OS2\\SYSTEM\\SWAPPER.DAT", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD),
            NO_ERROR);
        EXPECT_EQ(found.cbFile, c.swap_in_use);
    }
}

TEST(Meminfo, TotalAvailableSaturates)
{
    // 4194300 kB and 100 kB of swap make 4194400 kB, 96 kB more than 32 bits can count in bytes,
    // so the sum must stop at 0xFFFFFFFF.
    std::string text = "MemAvailable: 4194300 kB\nSwapTotal: 100 kB\nSwapFree: 100 kB\n";
    auto info = kernel::host::parse_meminfo(text);
    ASSERT_TRUE(info);
    EXPECT_EQ(kernel::saturate(info->mem_available + info->swap_free), 0xFFFFFFFFu);
    EXPECT_EQ(kernel::saturate(0xFFFFFFFFull), 0xFFFFFFFFu);
    // The last value below the limit must pass through unchanged; clamping starts only above
    // 0xFFFFFFFF.
    EXPECT_EQ(kernel::saturate(0xFFFFFFFEull), 0xFFFFFFFEu);
}

struct DriveRow {
    char letter;
    char const* mount_point;
    char const* fsd_name;
    USHORT type;
};

// The desktop fixture: the second mount of the root device (/home) and of /dev/sdb1
// (/srv/projects), proc, sysfs, tmpfs, devtmpfs and a snap's squashfs have no drive. Each
// drive's mount point is a folder of the fixture, so that its statvfs answers.
TEST(Mountinfo, DesktopDriveTable)
{
    DriveRow const expected[] = {
        { 'C', "/", "EXT4", FSAT_LOCALDRV },
        { 'D', "/boot/efi", "VFAT", FSAT_LOCALDRV },
        { 'E', "/mnt/data", "EXT4", FSAT_LOCALDRV },
        { 'F', "/net/share", "NFS4", FSAT_REMOTEDRV },
        { 'G', "/mnt/remote", "FUSE.SSHFS", FSAT_REMOTEDRV },
        { 'H', "/media/me/DISC", "CDFS", FSAT_LOCALDRV },
        { 'I', "/media/me/My Stick", "EXFAT", FSAT_LOCALDRV },
        { 'J', "/mnt/media", "CIFS", FSAT_REMOTEDRV },
    };
    KernelOn on(fixture("desktop"));
    auto drives = on.kernel.drives();
    // Must stop the test on a mismatch, since the loop uses one index for both tables.
    ASSERT_EQ(drives.size(), std::size(expected));
    for (std::size_t k = 0; k < drives.size(); ++k) {
        SCOPED_TRACE(expected[k].letter);
        EXPECT_EQ(drives[k].mount_point, expected[k].mount_point);

        char device[3] = { expected[k].letter, ':', '\0' };
        // The buffer is read as an FSQBUFFER2, so it needs that record's alignment, which a plain
        // char array does not promise.
        alignas(4) char buffer[1024];
        ULONG length = sizeof buffer;
        ASSERT_EQ(
            DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer), &length), NO_ERROR);
        auto* record = reinterpret_cast<FSQBUFFER2*>(buffer);
        EXPECT_EQ(record->iType, expected[k].type);
        EXPECT_EQ(record->cbName, 2);
        char const* name = reinterpret_cast<char const*>(record->szName);
        EXPECT_STREQ(name, device);
        // The names lie back to back, each with its own terminator that the length fields leave
        // out. For "C:" cbName is 2, so the next name starts at offset 3.
        EXPECT_STREQ(name + record->cbName + 1, expected[k].fsd_name);
        EXPECT_EQ(record->cbFSDName, std::strlen(expected[k].fsd_name));
        // Eight fixed bytes, "C:" with its terminator, then the file system name with its own. For
        // EXT4 that is 8 + 3 + 4 + 1 = 16.
        EXPECT_EQ(length, 8u + 3u + record->cbFSDName + 1u);
    }

    ULONG current = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&current, &map), NO_ERROR);
    // One bit for each letter, A: in bit 0: two diskette drives and the eight table rows set the
    // low ten bits.
    EXPECT_EQ(map, 0x3FFu); // A: to J:
    EXPECT_EQ(current, 3u); // a directory outside the fixture counts as C:

    // Diskette drives are there but never ready; letters beyond the table are not ready.
    for (char const* device : { "A:", "b:", "K:", "Z:" }) {
        alignas(4) char buffer[64];
        ULONG length = sizeof buffer;
        EXPECT_EQ(DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer), &length),
            ERROR_NOT_READY)
            << device;
    }
}

TEST(Mountinfo, MalformedLinesAndMissingTable)
{
    {
        KernelOn on(fixture("old_kernel"));
        auto drives = on.kernel.drives();
        ASSERT_EQ(drives.size(), 2u);
        EXPECT_STREQ(drives[0].fsd_name, "EXT3");
        EXPECT_EQ(drives[1].mount_point, "/mnt/old");
        EXPECT_STREQ(drives[1].fsd_name, "REISERFS");
        // Its mount point is not in the fixture: a file system that does not answer is not ready.
        alignas(4) char buffer[64];
        ULONG length = sizeof buffer;
        EXPECT_EQ(DosQueryFSAttach("D:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer), &length),
            ERROR_NOT_READY);
    }
    {
        // Without a mount table there is still a C:.
        KernelOn on(fixture("broken"));
        auto drives = on.kernel.drives();
        ASSERT_EQ(drives.size(), 1u);
        EXPECT_EQ(drives[0].mount_point, "/");
    }
}

TEST(Mountinfo, FsdNames)
{
    // Most names are just the type in capitals. Both disc file systems share CDFS, and an empty
    // type still gets a printable name.
    struct Row {
        char const* type;
        char const* name;
    } const rows[] = {
        { "iso9660", "CDFS" },
        { "udf", "CDFS" },
        { "ext4", "EXT4" },
        { "btrfs", "BTRFS" },
        { "nfs4", "NFS4" },
        { "fuse.sshfs", "FUSE.SSHFS" },
        { "", "UNKNOWN" },
    };
    for (auto const& row : rows) {
        char out[64];
        kernel::host::fsd_name_for(row.type, out);
        EXPECT_STREQ(out, row.name) << row.type;
    }
}

// Only a path whose every mount, up to "/", is a local disk or memory file system is asked on
// the caller's thread; one that a FUSE daemon or a server answers goes to a worker.
TEST(Mountinfo, PathsAnsweredFromMemory)
{
    std::string const table = "1 0 254:0 / / rw - ext4 /dev/vda rw\n"
                              "2 1 0:30 / /tmp rw - tmpfs tmpfs rw\n"
                              "3 1 8:17 / /mnt/data rw - xfs /dev/sdb1 rw\n"
                              "4 1 0:50 / /mnt/remote rw - fuse.sshfs me@host: rw\n"
                              "5 1 0:51 / /net rw - nfs4 server:/ rw\n"
                              "6 5 8:33 / /net/disk rw - ext4 /dev/sdc1 rw\n"
                              "7 1 0:52 / /auto rw - autofs systemd-1 rw\n";
    auto const mounts = kernel::host::parse_mountinfo(table);
    struct Row {
        char const* path;
        bool at_once;
    } const rows[] = {
        { "/", true },
        { "/home/me", true },
        { "/tmp", true },
        { "/mnt/data", true },
        { "/mnt/remote", false },
        { "/mnt/remote/deeper", false },
        { "/mnt/remotely", true }, // beside the mount, not in it
        { "/net/disk", false }, // a local disk under a server's mount
        { "/auto", false },
    };
    for (auto const& row : rows)
        EXPECT_EQ(kernel::host::answers_from_memory(mounts, row.path), row.at_once) << row.path;

    auto const over_root = kernel::host::parse_mountinfo(table + "8 1 0:60 / / rw - overlay overlay rw\n");
    EXPECT_FALSE(kernel::host::answers_from_memory(over_root, "/home/me")) << "the mount on top is not known";
    EXPECT_FALSE(kernel::host::answers_from_memory({}, "/")) << "no mount table";
}

// The device field: plain numbers are read on the spot, anything else as sscanf reads it.
TEST(Mountinfo, DeviceNumbers)
{
    struct Row {
        char const* device;
        bool parsed;
        unsigned major, minor;
    } const rows[] = {
        { "8:1", true, 8, 1 },
        { "259:65537", true, 259, 65537 },
        { "008:01", true, 8, 1 },
        { "1234567890:7", true, 1234567890, 7 }, // ten digits
        { "8:1x", true, 8, 1 }, // sscanf stops at the x
        { "+8:1", true, 8, 1 },
        { "x:1", false, 0, 0 },
        { "8:", false, 0, 0 },
        { "8-1", false, 0, 0 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.device);
        auto mounts
            = kernel::host::parse_mountinfo(std::string("1 0 ") + row.device + " / /m rw - ext4 /dev/sda1 rw\n");
        ASSERT_EQ(mounts.size(), row.parsed ? 1u : 0u);
        if (row.parsed) {
            EXPECT_EQ(mounts[0].dev_major, row.major);
            EXPECT_EQ(mounts[0].dev_minor, row.minor);
            EXPECT_EQ(mounts[0].mount_point, "/m");
            EXPECT_EQ(mounts[0].source, "/dev/sda1");
        }
    }
}

// Each table in turn parsed against the one before it gives what a parse of its own gives.
TEST(Mountinfo, ReparseAgainstTheTableBefore)
{
    std::string const a = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    std::string const b = "2 1 8:2 / /home rw - ext4 /dev/sda2 rw\n";
    std::string const c = "3 1 0:50 / /mnt/remote rw - fuse.sshfs me@host: rw\n";
    std::string const d = "4 1 8:17 / /mnt/a\\040b rw - xfs /dev/sdb1 rw\n";
    std::string const bad = "5 1 8:33 / /broken\n";
    std::string const tables[] = {
        a + b + d,
        a + b + c + d, // a mount came in the middle
        a + b + c + d + bad, // and a malformed line at the end
        a + c + d + bad, // one went
        a + c + "4 1 8:17 / /mnt/c rw - xfs /dev/sdb1 rw\n" + bad, // one changed
        "",
        d + c + b + a, // all moved
        a + b + c + d.substr(0, d.size() - 1), // no line end
    };
    std::string before;
    std::vector<kernel::host::MountLine> lines;
    for (auto const& table : tables) {
        SCOPED_TRACE(table);
        lines = kernel::host::parse_mount_lines(table, before, std::move(lines));
        before = table;
        auto const got = kernel::host::mounts_of(lines);
        auto const want = kernel::host::parse_mountinfo(table);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].mount_point, want[k].mount_point);
            EXPECT_EQ(got[k].fs_type, want[k].fs_type);
            EXPECT_EQ(got[k].source, want[k].source);
            EXPECT_EQ(got[k].dev_major, want[k].dev_major);
            EXPECT_EQ(got[k].dev_minor, want[k].dev_minor);
        }
    }
}

TEST(Mountinfo, EscapedMountPointsAndManyDevices)
{
    // Mountinfo writes special characters as a backslash and three octal digits: \134 is a
    // backslash and \011 a tab. The doubled backslashes belong to the C++ literal.
    std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "2 1 8:2 / /a\\134b\\011c rw - ext4 /dev/sda2 rw\n";
    // 30 more devices: the table ends at Z:.
    for (int k = 0; k < 30; ++k)
        text += std::to_string(10 + k) + " 1 9:" + std::to_string(k) + " / /d" + std::to_string(k) + " rw - xfs /dev/md"
            + std::to_string(k) + " rw\n";
    auto drives = kernel::host::drives_from_mounts(kernel::host::parse_mountinfo(text));
    ASSERT_EQ(drives.size(), 24u); // C: to Z:
    EXPECT_EQ(drives[1].mount_point, "/a\\b\tc");
    // The first two mounts take C: and D:, so /d0 is element 2 and /d21 is element 23, on Z:. The
    // mounts from /d22 to /d29 get no letter.
    EXPECT_EQ(drives[23].mount_point, "/d21");
}

}
