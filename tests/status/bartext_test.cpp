// BarText on the fake kernel and a manual clock: every item's form, the mail step, and the
// texts worked out by hand.
#include "bar/bar.h"
#include "base/clock.h"
#include "kernel/fake/fake_kernel.h"
#include "mail/mail.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/bartext.h"
#include "status/pm_session.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

using kernel::DateOrder;

constexpr HBITMAP NoMail = 20;
constexpr HBITMAP NewMail = 21;
// Must differ from both mail bitmaps, or a composition that set one could not be told from one
// that left the button alone.
constexpr HBITMAP Untouched = 999;

// Gives each test a window system with a real button, a fake kernel and a clock that moves only
// when told. SetUp starts with every item off and no mail change, so a test turns on just what it
// wants to see.
class BarTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // set_time reads its arguments as UTC, so local time must be UTC too; otherwise 14:05
        // would be shown shifted by the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
        base::set_clock(&clock);
        std::memset(&myset, 0, sizeof myset);
        myset.ulUnits = 2;
        myset.chDrive = 'C';
        CopyText(SwapPath2, "C:\\OS2\\SYSTEM\\SWAPPER.DAT");
        hbm = NoMail;
        hbm2 = NewMail;
        hwndButton = PmSession::create_button();
        untouch_button();
        // Equal counts mean no mail step, so compositions leave the button as it is until a test
        // sets the two apart.
        lMessages = -2;
        lOldMessages = -2;
        set_time(2026, 12, 22, 14, 5, 9);
    }
    void TearDown() override
    {
        // The button has to go while the window system still runs. The members, pm among them, are
        // destroyed only after TearDown.
        WinDestroyWindow(hwndButton);
        hwndButton = NULLHANDLE;
        // Taken out before the clock member is destroyed, so that no pointer to it stays behind.
        base::set_clock(nullptr);
    }

    // A bitmap no composition puts on the button, to see whether one did.
    void untouch_button()
    {
        // The remembered handle and the button's own image are set together, since the tests check
        // both after a composition.
        hcbm = Untouched;
        SetButtonIcon(hwndButton, Untouched);
    }
    HBITMAP button() const { return PmSession::button_image(hwndButton); }

    // Takes the month as 1 to 12 and the full year, and shifts both to what tm expects: 2026
    // becomes 126 and December becomes 11. It moves the wall time only; up time is set apart
    // through set_boot_ms.
    void set_time(int year, int month, int day, int hour, int minute, int second)
    {
        tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        clock.set_wall_time(timegm(&t));
    }

    // Returns a copy of szBar, so a test can keep one text while the next composition overwrites
    // the buffer.
    std::string compose()
    {
        BarText();
        return szBar;
    }

    // The order of these members matters: scope refers to fake, so it is declared after it and
    // destroyed before it.
    base::ManualClock clock;
    PmSession pm;
    kernel::FakeKernel fake;
    kernel::FakeKernelScope scope { fake };
};

// The two blanks are the closing pair that every text ends with. A standing count of 4 messages
// adds nothing, because only a change of count counts as a mail step.
TEST_F(BarTextTest, AllItemsOffIsTwoBlanks)
{
    EXPECT_EQ(compose(), "  ");
    lMessages = 4;
    lOldMessages = 4;
    EXPECT_EQ(compose(), "  ");
    EXPECT_EQ(hcbm, Untouched);
    EXPECT_EQ(button(), Untouched);
}

// Format 0 is the 12-hour clock with an unpadded hour and a or p, where hours 0 and 12 both read
// 12. Format 1 is the 24-hour clock with a padded hour. Other values give ?time? whether or not
// seconds are wanted.
TEST_F(BarTextTest, Clock)
{
    struct Row {
        int hour, minute, second;
        UCHAR time_format;
        bool seconds;
        char const* item;
        // clang-format off
    } const rows[] = {
        { 0, 5, 0, 0, false, "12:05a" },   { 11, 59, 0, 0, false, "11:59a" },
        { 12, 5, 0, 0, false, "12:05p" },  { 13, 7, 9, 0, false, "1:07p" },
        { 13, 7, 9, 0, true, "1:07:09p" }, { 0, 0, 0, 0, true, "12:00:00a" },
        { 12, 0, 0, 0, false, "12:00p" },  { 23, 59, 59, 0, true, "11:59:59p" },
        { 9, 3, 7, 1, true, "09:03:07" },  { 9, 3, 7, 1, false, "09:03" },
        { 0, 0, 0, 1, false, "00:00" },    { 12, 0, 5, 1, true, "12:00:05" },
        { 9, 3, 7, 2, true, "?time?" },    { 9, 3, 7, 255, false, "?time?" },
    };
    // clang-format on
    myset.fShowTime = 1;
    for (auto const& row : rows) {
        set_time(2026, 6, 1, row.hour, row.minute, row.second);
        fake.set_country(DateOrder::MonthDayYear, '/', row.time_format);
        myset.fShowSeconds = row.seconds;
        EXPECT_EQ(compose(), std::string(" ") + row.item + "  ") << row.item;
    }
}

// Day and month appear without leading zeros. 5 January is used so that swapped fields show. An
// order of 3 matches no known order and yields ?date?, while 0x100 has a low byte of 0 and reads
// as month first.
TEST_F(BarTextTest, DateOrdersAndSeparators)
{
    struct Row {
        DateOrder order;
        char separator;
        char const* item;
    } const rows[] = {
        { DateOrder::MonthDayYear, '/', "1/5/2026" }, { DateOrder::DayMonthYear, '.', "5.1.2026" },
        { DateOrder::YearMonthDay, '-', "2026-1-5" }, { static_cast<DateOrder>(3), '/', "?date?" },
        { static_cast<DateOrder>(0x100), '/', "1/5/2026" }, // only the low byte counts
    };
    myset.fShowDate = 1;
    set_time(2026, 1, 5, 8, 0, 0);
    for (auto const& row : rows) {
        fake.set_country(row.order, row.separator, 1);
        EXPECT_EQ(compose(), std::string(" ") + row.item + "  ") << row.item;
    }
}

// Without country data the date still appears, as year, month and day with slashes, but the time
// does not, since nothing tells which clock to use.
TEST_F(BarTextTest, NoCountryInformation)
{
    fake.country = std::nullopt;
    myset.fShowDate = 1;
    myset.fShowTime = 1;
    set_time(2026, 12, 21, 10, 30, 0);
    EXPECT_EQ(compose(), " 2026/12/21 ?time?  ");
}

// Whole minutes are split into days, hours and minutes, and the rest is dropped: 200000000 ms is
// 3333 minutes, less 2 days (2880) leaves 453, or 7h 33m. At 59999 ms the item still shows 0m.
TEST_F(BarTextTest, UpTime)
{
    struct Row {
        std::uint64_t ms;
        char const* item;
    } const rows[] = {
        { 0, "UpTime: 0d 0h 0m" },
        { 59999, "UpTime: 0d 0h 0m" },
        { 90061000, "UpTime: 1d 1h 1m" },
        { 200000000, "UpTime: 2d 7h 33m" },
        { 4294967295u, "UpTime: 49d 17h 2m" },
        // A 32-bit count wraps here; the 64-bit one goes on.
        { 4294967296u, "UpTime: 49d 17h 2m" },
        { 4294967296u + 90061000, "UpTime: 50d 18h 3m" },
        { 60ull * 86400000, "UpTime: 60d 0h 0m" },
        { 3650ull * 86400000 + 3599999, "UpTime: 3650d 0h 59m" },
    };
    myset.fShowUptime = 1;
    for (auto const& row : rows) {
        clock.set_boot_ms(row.ms);
        EXPECT_EQ(compose(), std::string(" ") + row.item + "  ") << row.ms;
    }
}

// Unit 1 divides by 1024 and unit 2 by 1048576 with one decimal, so 157286400 bytes read 153600K
// or 150.0M. One byte short of 4 GiB rounds up to the full 4194304K.
TEST_F(BarTextTest, Units)
{
    struct Row {
        LONG units;
        std::uint64_t bytes;
        char const* item;
    } const rows[] = {
        { 1, 157286400, "VMem: 153600K" },
        { 2, 157286400, "VMem: 150.0M" },
        { 2, 1572864, "VMem: 1.5M" },
        { 2, 0, "VMem: 0.0M" },
        { 1, 4294967295u, "VMem: 4194304K" },
        { 2, 4294967295u, "VMem: 4096.0M" },
        { 1, 1536, "VMem: 2K" }, // printf rounds half to even: 1.5 -> 2
        { 1, 2560, "VMem: 2K" }, // 2.5 -> 2
        // A damaged setting shows whole bytes and a blank for the unit letter.
        { 0, 157286400, "VMem: 157286400 " },
        { 3, 157286400, "VMem: 157286400 " },
        { -1, 1572864, "VMem: 1572864 " },
    };
    myset.fShowVMem = 1;
    for (auto const& row : rows) {
        myset.ulUnits = row.units;
        fake.available_memory = row.bytes;
        EXPECT_EQ(compose(), std::string(" ") + row.item + "  ") << row.item;
    }
}

// No swap file is set up, so its size reads 0 and the item stays in the text. The drive has 2^21
// free units of 4096 bytes, which is 8 GiB or 8192.0M.
TEST_F(BarTextTest, MissingSwapFileAndLargeDrive)
{
    myset.fShowSwap = 1;
    myset.fShowDisk = 1;
    fake.set_drive('C', kernel::FakeKernel::Drive::disk("HPFS", 1ull << 21));
    myset.ulUnits = 2;
    EXPECT_EQ(compose(), " Swap: 0.0M C: 8192.0M  ");
    myset.ulUnits = 1;
    EXPECT_EQ(compose(), " Swap: 0K C: 8388608K  ");
    myset.chDrive = 'q'; // shown as stored; no such drive
    EXPECT_EQ(compose(), " Swap: 0K q: 0K  ");
    myset.chDrive = 0; // a damaged record: the item ends at its zero letter
    EXPECT_EQ(compose(), " Swap: 0K  ");
}

// A step happens only when the two counts differ. A new count above zero adds the mail item and
// the new-mail bitmap, even when it fell from 5 to 3; zero or a negative count adds no text and
// puts back the no-mail bitmap.
TEST_F(BarTextTest, MailStep)
{
    struct Row {
        LONG old_count, count;
        char const* text;
        HBITMAP button;
        // clang-format off
    } const rows[] = {
        { -2, -2, "  ", Untouched },              // no check has ended yet
        { -2, 3, " Mail: 3  ", NewMail },
        { 0, 3, " Mail: 3  ", NewMail },
        { 5, 3, " Mail: 3  ", NewMail },          // fewer, but changed
        { 3, 0, "  ", NoMail },
        { 3, -1, "  ", NoMail },                  // a failed check
        { 3, -2, "  ", NoMail },
        { 3, 3, "  ", Untouched },                // the same count, or a check running
        { 0, 2147483647, " Mail: 2147483647  ", NewMail },
    };
    // clang-format on
    for (auto const& row : rows) {
        // Both counts and the button are set again for each row, so no row depends on what the
        // composition before it left behind.
        lOldMessages = row.old_count;
        lMessages = row.count;
        untouch_button();
        EXPECT_EQ(compose(), row.text) << row.old_count << " -> " << row.count;
        EXPECT_EQ(hcbm, row.button) << row.old_count << " -> " << row.count;
        EXPECT_EQ(button(), row.button) << row.old_count << " -> " << row.count;
    }
}

// A drive with `bytes` free in units of one byte.
kernel::FakeKernel::Drive drive_of_bytes(std::uint64_t bytes)
{
    auto drive = kernel::FakeKernel::Drive::disk("HPFS", 0);
    // One-byte units let the free space be any 64-bit count, even one that is no multiple of a
    // usual unit size.
    drive.allocation = { 1, bytes, bytes, 1 };
    return drive;
}

// Every figure from the same 64-bit count: past 4 GiB, past 2^40 and at the very top.
TEST_F(BarTextTest, FiguresBeyondThirtyTwoBits)
{
    // At 2^40 bytes plus a quarter MiB the exact figure is 1048576.25, which prints as .2. The top
    // count, 2^64 - 1, rounds up to 2^44 M, but with damaged units it is printed to the last
    // digit.
    struct Row {
        std::uint64_t bytes;
        LONG units;
        char const* figure;
    } const rows[] = {
        { 12992275456ull, 2, "12390.4M" }, // 12687769 kB available
        { 12992275456ull, 1, "12687769K" },
        { 4294967296ull, 2, "4096.0M" },
        { 4294967296ull, 1, "4194304K" },
        { 79000002560ull, 2, "75340.3M" },
        { (1ull << 40) + (1ull << 39), 2, "1572864.0M" },
        { (1ull << 40) + (1ull << 39), 1, "1610612736K" },
        { (1ull << 40) + 262144, 2, "1048576.2M" }, // .25: a tie goes to the even tenth
        { (1ull << 40) + 786432, 2, "1048576.8M" }, // .75
        { (1ull << 40) + 1536, 1, "1073741826K" }, // 1.5 K above: to even, upwards
        { ~0ull, 2, "17592186044416.0M" },
        { ~0ull, 1, "18014398509481984K" },
        { ~0ull, 0, "18446744073709551615 " },
    };
    myset.fShowVMem = myset.fShowPMem = myset.fShowSwap = myset.fShowDisk = 1;
    for (auto const& row : rows) {
        myset.ulUnits = row.units;
        // All four sources get the same byte count, so an item that lost its upper bits would
        // stand out from the others.
        fake.available_memory = row.bytes;
        fake.physical_memory = row.bytes;
        fake.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", row.bytes);
        fake.set_drive('C', drive_of_bytes(row.bytes));
        std::string const f = row.figure;
        EXPECT_EQ(compose(), " VMem: " + f + "  PMem: " + f + " Swap: " + f + " C: " + f + "  ") << row.bytes;
    }
}

// The inputs of the two texts worked out by hand.
void worked_example_inputs(kernel::FakeKernel& fake, base::ManualClock& clock)
{
    // Sets what both worked examples share. Units, country and mail counts are left to the caller,
    // and the wall time stays at the 14:05:09 of SetUp.
    myset.fShowTime = myset.fShowVMem = myset.fShowPMem = myset.fShowSwap = 1;
    myset.fShowUptime = myset.fShowDisk = 1;
    myset.chDrive = 'C';
    fake.available_memory = 157286400;
    fake.physical_memory = 52428800;
    fake.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", 41943040);
    fake.set_drive('C', kernel::FakeKernel::Drive::disk("HPFS", 1073741824 / 4096));
    clock.set_boot_ms(200000000);
}

TEST_F(BarTextTest, WorkedExampleInMegabytes)
{
    worked_example_inputs(fake, clock);
    myset.ulUnits = 2;
    fake.set_country(DateOrder::MonthDayYear, '/', 0);
    lOldMessages = 0;
    lMessages = 3;
    std::string text = compose();
    EXPECT_EQ(text, " 2:05p VMem: 150.0M  PMem: 50.0M Swap: 40.0M UpTime: 2d 7h 33m C: 1024.0M Mail: 3  ");
    EXPECT_EQ(text.size(), 83u);
    EXPECT_EQ(hcbm, NewMail);
    EXPECT_EQ(button(), NewMail);
}

// The same inputs in K, on the 24-hour clock with seconds. Both counts are 3, so there is no mail
// item and the button keeps its bitmap.
TEST_F(BarTextTest, WorkedExampleInKilobytes)
{
    worked_example_inputs(fake, clock);
    myset.ulUnits = 1;
    myset.fShowSeconds = 1;
    fake.set_country(DateOrder::MonthDayYear, '/', 1);
    lOldMessages = 3;
    lMessages = 3;
    std::string text = compose();
    EXPECT_EQ(text, " 14:05:09 VMem: 153600K  PMem: 51200K Swap: 40960K UpTime: 2d 7h 33m C: 1048576K  ");
    EXPECT_EQ(text.size(), 82u);
    EXPECT_EQ(hcbm, Untouched);
    EXPECT_EQ(button(), Untouched);
}

// Turns on every item and makes each figure as wide as a 32-bit count allows. Wall time and units
// are left to the caller.
void longest_inputs(kernel::FakeKernel& fake, base::ManualClock& clock)
{
    myset.fShowDate = myset.fShowTime = myset.fShowSeconds = myset.fShowVMem = myset.fShowPMem = 1;
    myset.fShowSwap = myset.fShowUptime = myset.fShowDisk = 1;
    fake.set_country(DateOrder::MonthDayYear, '/', 0);
    fake.available_memory = 4294967295u;
    fake.physical_memory = 4294967295u;
    fake.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", 4294967295u);
    fake.set_drive('C', drive_of_bytes(4294967295u));
    // 49d 16h 59m has two digits in each part and lies just below 49d 17h 2m, where a 32-bit
    // millisecond count ends.
    clock.set_boot_ms(((49ull * 24 + 16) * 60 + 59) * 60000);
    lOldMessages = 0;
    lMessages = 1234567890;
}

TEST_F(BarTextTest, LongestText)
{
    longest_inputs(fake, clock);
    set_time(2026, 12, 22, 12, 59, 59);
    myset.ulUnits = 1;
    std::string text = compose();
    EXPECT_EQ(text,
        " 12/22/2026 12:59:59p VMem: 4194304K  PMem: 4194304K Swap: 4194304K UpTime: 49d 16h 59m "
        "C: 4194304K Mail: 1234567890  ");
    EXPECT_EQ(text.size(), 118u);
    // In megabytes each of the four sizes is one character shorter, 4096.0M against 4194304K, so
    // 118 becomes 114.
    myset.ulUnits = 2;
    EXPECT_EQ(compose().size(), 114u);
}

// Whole bytes in every item, every count at its 64-bit top and the longest up time: the
// longest text there can be still fits szBar.
TEST_F(BarTextTest, DamagedUnitsNeverOverflow)
{
    longest_inputs(fake, clock);
    set_time(2026, 12, 22, 12, 59, 59);
    fake.available_memory = ~0ull;
    fake.physical_memory = ~0ull;
    fake.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", ~0ull);
    fake.set_drive('C', drive_of_bytes(~0ull));
    clock.set_boot_ms(~0ull);
    // The blank at the end stands where the unit letter would be.
    std::string const count = "18446744073709551615 ";
    std::string const full = " 12/22/2026 12:59:59p VMem: " + count + "  PMem: " + count + " Swap: " + count
        + " UpTime: 213503982334d 14h 25m C: " + count + " Mail: 1234567890  ";
    EXPECT_EQ(full.size(), 180u);
    // Strictly less, because szBar must also hold the closing zero after the 180 characters.
    EXPECT_LT(full.size(), static_cast<std::size_t>(BarTextSize));
    for (LONG units : { 0, 3, -7, 1000 }) {
        // Filled without a zero byte, so the right text can come out only if BarText writes its
        // own terminator and leans on nothing from an earlier pass.
        std::memset(szBar, 'x', sizeof szBar);
        myset.ulUnits = units;
        EXPECT_EQ(compose(), full) << units;
    }
}

// The shown drive stops answering: the bar goes on with its last figure, the clock moves.
TEST_F(BarTextTest, HungDriveKeepsItsLastFigure)
{
    myset.fShowTime = myset.fShowSeconds = myset.fShowDisk = 1;
    myset.chDrive = 'D';
    fake.set_drive('D', drive_of_bytes(5ull << 32));
    // This composition must come before the hang, as it obtains the figure that is kept: 5 times
    // 2^32 bytes is 20 GiB, or 20480.0M.
    EXPECT_EQ(compose(), " 14:05:09 D: 20480.0M  ");
    fake.hang('D');
    // The drive now holds a different answer, so a figure read afresh would show as 0.0M and could
    // not pass for the kept one.
    fake.drive('D') = drive_of_bytes(1);
    fake.bound = std::chrono::milliseconds(20);
    set_time(2026, 12, 22, 14, 5, 10);
    EXPECT_EQ(compose(), " 14:05:10 D: 20480.0M  ");
    set_time(2026, 12, 22, 14, 5, 11);
    EXPECT_EQ(compose(), " 14:05:11 D: 20480.0M  ");
    fake.release();
    // The short bound kept the hung compositions quick; the long one gives the released query time
    // to return, and its single byte then shows as 0.0M.
    fake.bound = std::chrono::seconds(10);
    EXPECT_EQ(compose(), " 14:05:11 D: 0.0M  ");
}

}
