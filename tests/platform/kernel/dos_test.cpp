// The Dos entries: argument checks, the fake kernel behind them, and the host kernel's C:.
#include "base/clock.h"
#include "kernel/dos.h"
#include "kernel/fake/fake_kernel.h"
#include "kernel/kernel.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/statvfs.h>

namespace {

// The call is stored and run later, so the whole table can be built before any entry is called;
// the text names the row in a failure message.
struct ArgumentCase {
    char const* what;
    std::function<APIRET()> call;
    APIRET rc;
};

// Most rows spoil one argument of a call that succeeds in another row, so the code returned can be
// traced to that argument.
TEST(DosArguments, BadArgumentsGiveTheErrorCode)
{
    kernel::FakeKernel fake;
    // The scope is declared after the fake and so is destroyed before it; the fake outlives its
    // use behind the Dos entries.
    kernel::FakeKernelScope scope(fake);
    ULONG values[QSV_MAX];
    ULONGLONG wide[QSV_MAX];
    FSALLOCATE alloc;
    FSALLOCATEL alloc_wide;
    ULONGLONG bytes;
    FILEFINDBUF3L found_wide;
    // A char array may start at any address, so it is aligned to 4 before it is read through a
    // PFSQBUFFER2.
    alignas(4) char attach[64];
    auto* fsq = reinterpret_cast<PFSQBUFFER2>(attach);
    ULONG length = sizeof attach;
    ULONG small = 12; // 8 + "C:" + NUL + "HPFS" + NUL needs 16
    FILEFINDBUF3 found;
    HDIR dir = HDIR_SYSTEM;
    // The zero count has a variable of its own, so the rows that set count back to 1 can't disturb
    // it.
    ULONG count = 1, none = 0;
    COUNTRYCODE code {};
    COUNTRYCODE other { 49, 0 };
    COUNTRYINFO info;
    ULONG got;
    PVOID block;
    TID tid;
    // Stored in capitals and found below as "c:\swap.dat" too, so the lookup must ignore case in
    // both the drive and the name.
    fake.set_file("C:\\SWAP.DAT", "12345");

    // The sizes sit right at the limits: 25 values of 4 bytes need 100, so 99 overflows, and the
    // wide form needs 200. The rows that ask for value 26 pass 104 or 208 bytes, enough for 26
    // values, so only the range check can refuse them. The lambdas capture by reference and share
    // the locals above.
    ArgumentCase const cases[] = {
        { "sysinfo ok", [&] { return DosQuerySysInfo(1, 25, values, 100); }, NO_ERROR },
        { "sysinfo one", [&] { return DosQuerySysInfo(5, 5, values, 4); }, NO_ERROR },
        { "sysinfo start 0", [&] { return DosQuerySysInfo(0, 5, values, 100); }, ERROR_INVALID_PARAMETER },
        { "sysinfo start 26", [&] { return DosQuerySysInfo(26, 26, values, 100); }, ERROR_INVALID_PARAMETER },
        { "sysinfo last 26", [&] { return DosQuerySysInfo(1, 26, values, 104); }, ERROR_INVALID_PARAMETER },
        { "sysinfo reversed", [&] { return DosQuerySysInfo(6, 5, values, 100); }, ERROR_INVALID_PARAMETER },
        { "sysinfo null", [&] { return DosQuerySysInfo(1, 1, nullptr, 4); }, ERROR_INVALID_PARAMETER },
        { "sysinfo short", [&] { return DosQuerySysInfo(1, 25, values, 99); }, ERROR_BUFFER_OVERFLOW },
        { "sysinfoL ok", [&] { return DosQuerySysInfoL(1, 25, wide, 200); }, NO_ERROR },
        { "sysinfoL short", [&] { return DosQuerySysInfoL(1, 25, wide, 199); }, ERROR_BUFFER_OVERFLOW },
        { "sysinfoL last 26", [&] { return DosQuerySysInfoL(1, 26, wide, 208); }, ERROR_INVALID_PARAMETER },
        { "sysinfoL null", [&] { return DosQuerySysInfoL(1, 1, nullptr, 8); }, ERROR_INVALID_PARAMETER },
        { "fsinfo ok", [&] { return DosQueryFSInfo(3, FSIL_ALLOC, &alloc, 18); }, NO_ERROR },
        { "fsinfo current", [&] { return DosQueryFSInfo(0, FSIL_ALLOC, &alloc, 18); }, NO_ERROR },
        { "fsinfo level", [&] { return DosQueryFSInfo(3, 2, &alloc, 18); }, ERROR_INVALID_LEVEL },
        { "fsinfo short", [&] { return DosQueryFSInfo(3, FSIL_ALLOC, &alloc, 17); }, ERROR_BUFFER_OVERFLOW },
        { "fsinfo null", [&] { return DosQueryFSInfo(3, FSIL_ALLOC, nullptr, 18); }, ERROR_INVALID_PARAMETER },
        { "fsinfoL ok", [&] { return DosQueryFSInfo(3, FSIL_ALLOCL, &alloc_wide, 32); }, NO_ERROR },
        { "fsinfoL short", [&] { return DosQueryFSInfo(3, FSIL_ALLOCL, &alloc_wide, 31); }, ERROR_BUFFER_OVERFLOW },
        { "fsinfo drive 27", [&] { return DosQueryFSInfo(27, FSIL_ALLOC, &alloc, 18); }, ERROR_INVALID_DRIVE },
        { "fsinfo absent", [&] { return DosQueryFSInfo(4, FSIL_ALLOC, &alloc, 18); }, ERROR_INVALID_DRIVE },
        { "fsinfo no medium", [&] { return DosQueryFSInfo(1, FSIL_ALLOC, &alloc, 18); }, ERROR_NOT_READY },
        { "attach ok",
            [&] {
                // The length is passed by pointer and may come back changed, so it is set to the
                // full buffer size just before the call.
                length = sizeof attach;
                return DosQueryFSAttach("c:", 0, FSAIL_QUERYNAME, fsq, &length);
            },
            NO_ERROR },
        { "attach small", [&] { return DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, fsq, &small); },
            ERROR_BUFFER_OVERFLOW },
        { "attach level", [&] { return DosQueryFSAttach("C:", 0, 2, fsq, &length); }, ERROR_INVALID_LEVEL },
        { "attach name", [&] { return DosQueryFSAttach("C:\\", 0, FSAIL_QUERYNAME, fsq, &length); },
            ERROR_INVALID_DRIVE },
        { "attach #", [&] { return DosQueryFSAttach("#:", 0, FSAIL_QUERYNAME, fsq, &length); }, ERROR_INVALID_DRIVE },
        { "attach null", [&] { return DosQueryFSAttach(nullptr, 0, FSAIL_QUERYNAME, fsq, &length); },
            ERROR_INVALID_PARAMETER },
        { "attach no length", [&] { return DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, fsq, nullptr); },
            ERROR_INVALID_PARAMETER },
        { "find ok",
            [&] { return DosFindFirst("c:\\swap.dat", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD); },
            NO_ERROR },
        { "find missing",
            [&] { return DosFindFirst("C:\\NO", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD); },
            ERROR_NO_MORE_FILES },
        { "findL ok",
            [&] {
                // The count goes in as the number of records wanted and comes back as the number
                // found. The failed search before this one may have left it at 0, which would be
                // refused as a bad count.
                count = 1;
                return DosFindFirst(
                    "C:\\SWAP.DAT", &dir, FILE_NORMAL, &found_wide, sizeof found_wide, &count, FIL_STANDARDL);
            },
            NO_ERROR },
        { "findL short",
            [&] {
                count = 1;
                return DosFindFirst("C:\\SWAP.DAT", &dir, FILE_NORMAL, &found_wide, 38, &count, FIL_STANDARDL);
            },
            ERROR_BUFFER_OVERFLOW },
        { "find level",
            [&] { return DosFindFirst("C:\\SWAP.DAT", &dir, FILE_NORMAL, &found, sizeof found, &count, 2); },
            ERROR_INVALID_LEVEL },
        { "find count 0",
            [&] { return DosFindFirst("C:\\SWAP.DAT", &dir, FILE_NORMAL, &found, sizeof found, &none, FIL_STANDARD); },
            ERROR_INVALID_PARAMETER },
        { "find short",
            [&] {
                count = 1;
                return DosFindFirst("C:\\SWAP.DAT", &dir, FILE_NORMAL, &found, 30, &count, FIL_STANDARD);
            },
            ERROR_BUFFER_OVERFLOW },
        { "find null",
            [&] {
                count = 1;
                return DosFindFirst(nullptr, &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD);
            },
            ERROR_INVALID_PARAMETER },
        { "current null", [&] { return DosQueryCurrentDisk(nullptr, &got); }, ERROR_INVALID_PARAMETER },
        { "country ok", [&] { return DosQueryCtryInfo(sizeof info, &code, &info, &got); }, NO_ERROR },
        { "country other", [&] { return DosQueryCtryInfo(sizeof info, &other, &info, &got); },
            ERROR_INVALID_PARAMETER },
        { "country null", [&] { return DosQueryCtryInfo(sizeof info, &code, nullptr, &got); },
            ERROR_INVALID_PARAMETER },
        { "memavail null", [&] { return APIRET(DosMemAvail(nullptr)); }, ERROR_INVALID_PARAMETER },
        { "memavailL ok", [&] { return DosMemAvailL(&bytes); }, NO_ERROR },
        { "memavailL null", [&] { return DosMemAvailL(nullptr); }, ERROR_INVALID_PARAMETER },
        { "alloc no commit", [&] { return DosAllocSharedMem(&block, nullptr, 16, PAG_READ | PAG_WRITE); },
            ERROR_INVALID_PARAMETER },
        { "alloc zero", [&] { return DosAllocSharedMem(&block, nullptr, 0, PAG_COMMIT); }, ERROR_INVALID_PARAMETER },
        { "free unknown", [&] { return DosFreeMem(values); }, ERROR_INVALID_PARAMETER },
        { "free null", [&] { return DosFreeMem(nullptr); }, ERROR_INVALID_PARAMETER },
        { "thread null", [&] { return DosCreateThread(&tid, nullptr, 0, CREATE_READY, 32768); },
            ERROR_INVALID_PARAMETER },
        { "error bad", [&] { return DosError(0x10); }, ERROR_INVALID_PARAMETER },
    };
    // The calls run here, in table order, so what one row leaves in the shared locals is what the
    // next one sees. EXPECT lets the remaining rows run after a failure.
    for (auto const& c : cases)
        EXPECT_EQ(c.call(), c.rc) << c.what;
}

TEST(DosFake, ValuesComeFromTheTables)
{
    base::ManualClock clock;
    // The clock is installed by address for the code under test, so the test sets boot time and
    // wall time by hand and can compare exact values.
    base::set_clock(&clock);
    kernel::FakeKernel fake;
    kernel::FakeKernelScope scope(fake);

    clock.set_boot_ms((1ull << 32) + 5); // QSV_MS_COUNT wraps
    clock.set_wall_time(1766400000);
    fake.available_memory = 5ull << 32; // saturates
    ULONG values[QSV_MAX];
    ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, values, sizeof values), NO_ERROR);
    // The query starts at value 1, so value n lands at index n - 1. Of 2^32 + 5 only the low 32
    // bits remain, which is 5.
    EXPECT_EQ(values[QSV_MS_COUNT - 1], 5u);
    // The low 32 bits of 5 x 2^32 are all zero, so a count that was cut off would read 0 here;
    // only saturation gives 0xFFFFFFFF.
    EXPECT_EQ(values[QSV_TOTAVAILMEM - 1], 0xFFFFFFFFu);
    EXPECT_EQ(values[QSV_BOOT_DRIVE - 1], 3u);
    ULONG boot = 0;
    // A query for a single value writes it at the start of the buffer, not at its own index.
    // Drives count from A: as 1, so 3 is C:.
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, 4), NO_ERROR);
    EXPECT_EQ(boot, 3u);
    EXPECT_EQ(DosTime(nullptr), 1766400000);
    time_t t = 0;
    DosTime(&t);
    EXPECT_EQ(t, 1766400000);

    ULONG phys = 7;
    // An empty optional makes the fake's read fail. The 7 put in phys beforehand shows whether the
    // failed call wrote to it.
    fake.physical_memory = std::nullopt;
    EXPECT_NE(DosMemAvail(&phys), NO_ERROR);
    EXPECT_EQ(phys, 7u); // a failed read leaves the value
    fake.physical_memory = 123456;
    EXPECT_EQ(DosMemAvail(&phys), NO_ERROR);
    EXPECT_EQ(phys, 123456u);

    // Saturated allocation counts.
    fake.set_drive('D', kernel::FakeKernel::Drive::disk("JFS", 1ull << 33));
    FSALLOCATE alloc {};
    ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &alloc, sizeof alloc), NO_ERROR);
    EXPECT_EQ(alloc.cUnitAvail, 0xFFFFFFFFu);
    // Eight sectors of 512 bytes make a unit of 4096 bytes, the step to which the wide listing
    // test expects allocated sizes to be rounded.
    EXPECT_EQ(alloc.cSectorUnit, 8u);
    EXPECT_EQ(alloc.cbSector, 512);

    fake.country = std::nullopt;
    COUNTRYCODE code {};
    COUNTRYINFO info {};
    ULONG length = 0;
    EXPECT_NE(DosQueryCtryInfo(sizeof info, &code, &info, &length), NO_ERROR);
    // The query failed while the fake had no country, and succeeds once one is set. Day-month-year
    // comes out as date format 1, and the clock type passes through as 0.
    fake.set_country(kernel::DateOrder::DayMonthYear, '.', 0);
    ASSERT_EQ(DosQueryCtryInfo(sizeof info, &code, &info, &length), NO_ERROR);
    EXPECT_EQ(info.fsDateFmt, 1u);
    EXPECT_EQ(info.szDateSeparator[0], '.');
    EXPECT_EQ(info.fsTimeFmt, 0);

    ULONG current = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&current, &map), NO_ERROR);
    EXPECT_EQ(current, 3u);
    // Bit 0 is A:, so 0xF is A: to D:. D: is there only because set_drive added it above; in the
    // argument test, which adds no drive, number 4 is an invalid drive.
    EXPECT_EQ(map, 0xFu); // A: B: C: D:
    // The clock is a local variable, so its address has to be withdrawn before the test returns.
    base::set_clock(nullptr);
}

// The wide services give the counts the 32-bit ones wrap or saturate, whole.
TEST(DosFake, WideCounts)
{
    base::ManualClock clock;
    base::set_clock(&clock);
    kernel::FakeKernel fake;
    kernel::FakeKernelScope scope(fake);

    clock.set_boot_ms((1ull << 32) + 5);
    fake.available_memory = 5ull << 32;
    // The odd 1 at the bottom shows that the low bits survive as well as the high ones.
    fake.physical_memory = (1ull << 40) + 1;
    // The fake's table is indexed like the results, by value number less one. 24 x 2^30 is 6 x
    // 2^32, too big for a ULONG, so the narrow query further down must saturate.
    fake.values[QSV_TOTPHYSMEM - 1] = 24ull << 30;
    ULONGLONG wide[QSV_MAX];
    ASSERT_EQ(DosQuerySysInfoL(1, QSV_MAX, wide, sizeof wide), NO_ERROR);
    EXPECT_EQ(wide[QSV_MS_COUNT - 1], (1ull << 32) + 5);
    EXPECT_EQ(wide[QSV_TOTAVAILMEM - 1], 5ull << 32);
    EXPECT_EQ(wide[QSV_TOTPHYSMEM - 1], 24ull << 30);
    EXPECT_EQ(wide[QSV_BOOT_DRIVE - 1], 3u);
    ULONG narrow[QSV_MAX];
    ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, narrow, sizeof narrow), NO_ERROR);
    EXPECT_EQ(narrow[QSV_TOTPHYSMEM - 1], 0xFFFFFFFFu);
    ULONGLONG ms = 0;
    ASSERT_EQ(DosQuerySysInfoL(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
    EXPECT_EQ(ms, (1ull << 32) + 5);

    ULONGLONG physical = 0;
    ASSERT_EQ(DosMemAvailL(&physical), NO_ERROR);
    EXPECT_EQ(physical, (1ull << 40) + 1);
    fake.physical_memory = std::nullopt;
    EXPECT_EQ(DosMemAvailL(&physical), ERROR_ACCESS_DENIED);
    // The failed read must leave the earlier value in place, as in the narrow form.
    EXPECT_EQ(physical, (1ull << 40) + 1);

    // The second count is the drive's total: 2^33 units are free out of 2^34. Both are beyond 32
    // bits, so neither may be clipped in the wide record.
    fake.set_drive('D', kernel::FakeKernel::Drive::disk("JFS", 1ull << 33, 1ull << 34));
    FSALLOCATEL alloc {};
    ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOCL, &alloc, sizeof alloc), NO_ERROR);
    EXPECT_EQ(alloc.cUnitAvail, 1ull << 33);
    EXPECT_EQ(alloc.cUnit, 1ull << 34);
    EXPECT_EQ(alloc.cSectorUnit, 8u);
    EXPECT_EQ(alloc.cbSector, 512u);

    // A listing in the wide records, handed out one at a time, keeps its form in DosFindNext.
    fake.set_file_size("C:\\DATA\\A.DAT", 5ull << 32);
    fake.set_file_size("C:\\DATA\\B.DAT", (1ull << 41) + 1);
    FILEFINDBUF3L found {};
    // HDIR_CREATE asks for a search handle of its own, which is why this test closes it at the
    // end, unlike those that use HDIR_SYSTEM.
    HDIR dir = HDIR_CREATE;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("C:\\DATA\\*", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARDL), NO_ERROR);
    EXPECT_STREQ(found.achName, "A.DAT");
    // The record is packed: its sizes are taken by value.
    ULONGLONG size = found.cbFile, allocated = found.cbFileAlloc;
    // 5 x 2^32 is already a multiple of 4096, so the allocated size equals the file size; the
    // second file is the one that shows the rounding.
    EXPECT_EQ(size, 5ull << 32);
    EXPECT_EQ(allocated, 5ull << 32);
    count = 1;
    // DosFindNext is given no level, so the search itself has to remember that it was started with
    // wide records.
    ASSERT_EQ(DosFindNext(dir, &found, sizeof found, &count), NO_ERROR);
    EXPECT_STREQ(found.achName, "B.DAT");
    size = found.cbFile;
    allocated = found.cbFileAlloc;
    EXPECT_EQ(size, (1ull << 41) + 1);
    // One byte past 2^41 takes up a whole further unit, so the size ends in + 1 and the allocation
    // in + 4096.
    EXPECT_EQ(allocated, (1ull << 41) + 4096);
    EXPECT_EQ(DosFindClose(dir), NO_ERROR);
    base::set_clock(nullptr);
}

// Listings of a drive that stops answering are late, and fail as not ready; a lookup of one
// file there gives its last answer. Neither starts again while it hangs.
TEST(DosFake, HungSearches)
{
    kernel::FakeKernel fake;
    kernel::FakeKernelScope scope(fake);
    fake.set_drive('D', kernel::FakeKernel::Drive::disk("FUSE", 10));
    fake.set_file_size("D:\\DIR\\ONE.DAT", 100);
    FILEFINDBUF3 found {};
    HDIR dir = HDIR_SYSTEM;
    ULONG count = 1;
    // This lookup has to succeed before the drive hangs, because its answer, 100 bytes, is the one
    // given back later.
    ASSERT_EQ(
        DosFindFirst("D:\\DIR\\ONE.DAT", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
    fake.hang('D');
    // The size changes after the hang begins, so 100 below can only be the remembered answer and
    // 200 only a new one.
    fake.set_file_size("D:\\DIR\\ONE.DAT", 200);
    // Bounds how long a call waits for the hung drive; 20 ms keeps the late answers quick.
    fake.bound = std::chrono::milliseconds(20);
    for (int round = 0; round < 2; ++round) {
        count = 1;
        // Cleared in each round, so the size checked below must have been written by that round's
        // lookup.
        found = {};
        EXPECT_EQ(
            DosFindFirst("D:\\DIR\\*", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), ERROR_NOT_READY);
        count = 1;
        ASSERT_EQ(
            DosFindFirst("D:\\DIR\\ONE.DAT", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
        EXPECT_EQ(found.cbFile, 100u);
    }
    // Two rounds made four calls, yet only one listing and one lookup are hanging: the second
    // round did not start either of them again.
    EXPECT_EQ(fake.hanging(), 2u);
    fake.release();
    // With the drive answering again the bound is raised, so a slow machine doesn't get the old
    // answer merely for being late.
    fake.bound = std::chrono::seconds(10);
    count = 1;
    ASSERT_EQ(
        DosFindFirst("D:\\DIR\\ONE.DAT", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD), NO_ERROR);
    EXPECT_EQ(found.cbFile, 200u);
}

// The local time follows TZ, across a day, a month and summer time; POSIX rules need no
// time zone files.
TEST(DosLocalTime, BreaksDownInTheTimeZone)
{
    // 1766400000 is 10:40 UTC on 22 December 2025: five hours back gives 5:40, and 5:30 ahead
    // gives 16:10. 1751328000 is midnight UTC on 1 July, which summer time at four hours back
    // turns into 20:00 on 30 June. POSIX rules count hours west as positive, hence the minus sign
    // for a zone to the east.
    struct Case {
        char const* tz;
        time_t t;
        int year, month, day, hour, minute, dst;
    };
    Case const cases[] = {
        { "UTC0", 1766400000, 2025, 12, 22, 10, 40, 0 },
        { "EST5EDT,M3.2.0,M11.1.0", 1766400000, 2025, 12, 22, 5, 40, 0 },
        { "EST5EDT,M3.2.0,M11.1.0", 1751328000, 2025, 6, 30, 20, 0, 1 },
        { "<+0530>-5:30", 1766400000, 2025, 12, 22, 16, 10, 0 },
    };
    for (auto const& c : cases) {
        setenv("TZ", c.tz, 1);
        // A changed TZ is only certain to take effect after tzset, since localtime_r need not read
        // the variable again.
        tzset();
        tm now;
        ASSERT_EQ(DosLocalTime(c.t, &now), NO_ERROR) << c.tz;
        // A tm counts years from 1900 and months from 0, so both are shifted to match the table.
        EXPECT_EQ(now.tm_year + 1900, c.year) << c.tz;
        EXPECT_EQ(now.tm_mon + 1, c.month) << c.tz;
        EXPECT_EQ(now.tm_mday, c.day) << c.tz;
        EXPECT_EQ(now.tm_hour, c.hour) << c.tz;
        EXPECT_EQ(now.tm_min, c.minute) << c.tz;
        EXPECT_EQ(now.tm_isdst, c.dst) << c.tz;
    }
    setenv("TZ", "UTC", 1);
    tzset();

    EXPECT_EQ(DosLocalTime(0, nullptr), ERROR_INVALID_PARAMETER);
    tm past_years;
    // The 7 is a marker that a call leaving the structure alone would not clear. The largest
    // 64-bit time lies some 292 billion years ahead, more than the int in tm_year can hold, so the
    // conversion has to fail.
    past_years.tm_year = 7;
    EXPECT_EQ(DosLocalTime(std::numeric_limits<time_t>::max(), &past_years), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(past_years.tm_year, 0); // a failed call leaves nothing half-filled
}

TEST(DosFake, ErrorModeAndMemoryAndThreads)
{
    EXPECT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
    EXPECT_FALSE(kernel::hard_error_popups());
    EXPECT_EQ(DosError(FERR_ENABLEHARDERR), NO_ERROR);
    // Pop-ups are switched back on by the second call, so the tests that follow don't inherit the
    // disabled mode.
    EXPECT_TRUE(kernel::hard_error_popups());

    PVOID block = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 100, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), NO_ERROR);
    ASSERT_NE(block, nullptr);
    // The last of the 100 bytes is read: the block must be usable to its end and arrive zeroed.
    EXPECT_EQ(static_cast<char*>(block)[99], 0);
    EXPECT_EQ(DosFreeMem(block), NO_ERROR);
    EXPECT_EQ(DosFreeMem(block), ERROR_INVALID_PARAMETER); // freed twice

    // The thread gets a stack the host's resolver can live with, whatever was asked.
    static std::atomic<ULONG> seen { 0 };
    static std::atomic<std::size_t> stack { 0 };
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(
                  &tid,
                  [](ULONG param) {
                      // Asks for the attributes of the running thread, so the size is the one it
                      // really got and not the one requested.
                      pthread_attr_t attributes;
                      if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                          std::size_t size = 0;
                          pthread_attr_getstacksize(&attributes, &size);
                          pthread_attr_destroy(&attributes);
                          stack = size;
                      }
                      // Stored after the stack size: once the test sees this value, the size is
                      // there to be read too.
                      seen = param;
                      seen.notify_all();
                  },
                  42, CREATE_READY, 32768),
        NO_ERROR);
    EXPECT_NE(tid, 0u);
    // Blocks as long as the value is 0, so the parameter passed to the thread must be something
    // else, here 42.
    seen.wait(0);
    EXPECT_EQ(seen.load(), 42u);
    // 32768 bytes were asked for, and at least 262144 are expected, eight times as much.
    EXPECT_GE(stack.load(), 256u * 1024u);
}

// At most MaxThreads run at once; a start beyond that fails, and a slot is free again
// when its thread has ended.
TEST(DosThreads, AtMostSixteenRunAtOnce)
{
    static std::atomic<bool> release { false };
    // A static keeps its value when the test is repeated in one process; left at true, it would
    // let the threads end at once and the limit would not be reached.
    release = false;
    // Each thread stays in its slot until release turns true, so the count below is exact and
    // doesn't depend on timing.
    auto hold = [](ULONG) { release.wait(false); };
    TID tid = 0;
    for (unsigned n = 0; n < kernel::MaxThreads; ++n)
        ASSERT_EQ(DosCreateThread(&tid, hold, n, CREATE_READY, 32768), NO_ERROR) << n;
    EXPECT_EQ(kernel::running_threads(), kernel::MaxThreads);
    EXPECT_EQ(DosCreateThread(&tid, hold, 0, CREATE_READY, 32768), ERROR_MAX_THRDS_REACHED);
    // With a bound of 0 this only asks whether all threads have ended, and they are still held.
    EXPECT_FALSE(kernel::wait_for_threads(std::chrono::milliseconds(0)));
    // The flag is set before the wake-up, because a woken thread looks at it again and would go
    // back to waiting if it were still false.
    release = true;
    release.notify_all();
    ASSERT_TRUE(kernel::wait_for_threads(std::chrono::seconds(10)));
    EXPECT_EQ(DosCreateThread(
                  &tid, [](ULONG) {}, 0, CREATE_READY, 32768),
        NO_ERROR);
    // Waits for the last thread as well, so that it doesn't take a slot from a later test.
    EXPECT_TRUE(kernel::wait_for_threads(std::chrono::seconds(10)));
}

// On the host: C: is "/", and its free space is what statvfs says (give or take what other
// processes wrote between the two reads).
TEST(DosHost, DriveCIsTheRoot)
{
    // No kernel is set from here on, so the Dos entries go to the host's own.
    kernel::set_current(nullptr);
    alignas(4) char buffer[1024];
    ULONG length = sizeof buffer;
    ASSERT_EQ(DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer), &length), NO_ERROR);
    ULONG current = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&current, &map), NO_ERROR);
    // Only the bits for A:, B: and C: are checked, as any further drives depend on the machine.
    EXPECT_EQ(map & 0x7u, 0x7u);

    FSALLOCATE alloc {};
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &alloc, sizeof alloc), NO_ERROR);
    // The word struct is needed because a function has the same name.
    struct statvfs st;
    ASSERT_EQ(statvfs("/", &st), 0);
    EXPECT_EQ(alloc.cbSector, 512);
    // A block of 4096 bytes gives 8 sectors; one smaller than 512 would give 0 and is counted as
    // 1.
    EXPECT_EQ(alloc.cSectorUnit, std::max<ULONG>(1, static_cast<ULONG>(st.f_frsize / 512)));
    EXPECT_EQ(alloc.cUnit, kernel::saturate(st.f_blocks));
    // One per cent of the blocks plus 1024: a disk of 10,000,000 blocks may differ by 101,024. The
    // fixed part keeps small disks from getting almost no slack. The total above is compared
    // exactly, since ordinary writes don't change it.
    double const slack = 0.01 * static_cast<double>(st.f_blocks) + 1024;
    EXPECT_NEAR(static_cast<double>(alloc.cUnitAvail), static_cast<double>(kernel::saturate(st.f_bavail)), slack);

    // A: is in the drive map but has no medium, so both queries report not ready and not an
    // invalid drive.
    EXPECT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, &alloc, sizeof alloc), ERROR_NOT_READY);
    EXPECT_EQ(
        DosQueryFSAttach("A:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer), &length), ERROR_NOT_READY);
}

}
