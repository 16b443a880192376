// BarText on the host kernel: each item checked against /proc/meminfo, /proc/uptime,
// statvfs("/") and the clock, allowing for what changes between the reads.
#include "kernel/host/host.h"
#include "kernel/kernel.h"
#include "mail/mail.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/bartext.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/statvfs.h>

namespace {

// Finds a field by reading the file line by line and turns its kB figure into MiB, so 2048 kB
// gives 2. An unreadable file or an absent field yields -1 instead of a test failure.
double meminfo_mib(char const* field)
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    double value = -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double kib = 0;
        fields >> name >> kib;
        // Names in the file end in a colon, so one is added to the caller's name before the whole
        // words are compared.
        if (name == std::string(field) + ":")
            value = kib / 1024;
    }
    return value;
}

// Near, within a share of the value or an absolute slack, for values that move.
void expect_near_mib(char const* what, double shown, double actual)
{
    // The 64 MiB floor governs up to 1280 MiB; above that the 5% share is wider, so 16000 MiB may
    // differ by 800.
    EXPECT_NEAR(shown, actual, std::max(64.0, actual * 0.05)) << what;
}

// Works out the expected text apart from BarText, in the process's local time zone. It carries no
// seconds because the test leaves fShowSeconds at zero.
std::string date_and_time(std::time_t t, kernel::Country const& country)
{
    tm now {};
    localtime_r(&t, &now);
    char date[32];
    int year = now.tm_year + 1900, month = now.tm_mon + 1, day = now.tm_mday;
    char sep = country.date_separator;
    switch (country.date_order) {
    case kernel::DateOrder::MonthDayYear:
        std::snprintf(date, sizeof date, "%d%c%d%c%d", month, sep, day, sep, year);
        break;
    case kernel::DateOrder::DayMonthYear:
        std::snprintf(date, sizeof date, "%d%c%d%c%d", day, sep, month, sep, year);
        break;
    default:
        std::snprintf(date, sizeof date, "%d%c%d%c%d", year, sep, month, sep, day);
        break;
    }
    char time[32];
    if (country.time_format == 0) {
        // Hours 0 and 12 both leave remainder 0 and must read 12, while 13 gives 1.
        int hour12 = now.tm_hour % 12 ? now.tm_hour % 12 : 12;
        std::snprintf(time, sizeof time, "%d:%02d%c", hour12, now.tm_min, now.tm_hour < 12 ? 'a' : 'p');
    } else {
        std::snprintf(time, sizeof time, "%02d:%02d", now.tm_hour, now.tm_min);
    }
    return std::string(date) + " " + time;
}

TEST(BarTextHost, ItemsAgreeWithTheSystem)
{
    kernel::set_current(nullptr);
    std::memset(&myset, 0, sizeof myset);
    myset.fShowDate = myset.fShowTime = myset.fShowVMem = myset.fShowPMem = 1;
    myset.fShowSwap = myset.fShowUptime = myset.fShowDisk = 1;
    myset.ulUnits = 2;
    myset.chDrive = 'C';
    CopyText(SwapPath2, "C:\\OS2\\SYSTEM\\SWAPPER.DAT");
    // Equal counts keep the mail item out, so the text ends right after the disk figure.
    lMessages = lOldMessages = 0;

    auto country = kernel::host::country_for_locale("");
    if (!country)
        country = kernel::host::country_for_locale("C");
    ASSERT_TRUE(country);

    // The second composition asks again what the first looked up and kept: the swap file
    // served, the drive and the country.
    for (int composition = 1; composition <= 2; ++composition) {
        SCOPED_TRACE(composition);
        std::time_t before = std::time(nullptr);
        BarText();
        std::time_t after = std::time(nullptr);
        std::string text = szBar;
        SCOPED_TRACE(text);

        // The date and time, in the locale's form, as they were at either end of the call.
        ASSERT_EQ(text[0], ' ');
        // Takes what lies between the leading blank and the blank before the first memory item.
        std::string shown_clock = text.substr(1, text.find(" VMem:") - 1);
        EXPECT_TRUE(shown_clock == date_and_time(before, *country) || shown_clock == date_and_time(after, *country))
            << shown_clock << " vs " << date_and_time(before, *country);

        double vmem = 0, pmem = 0, swap = 0, disk = 0;
        unsigned days = 0, hours = 0, minutes = 0;
        std::size_t at = text.find("VMem:");
        ASSERT_NE(at, std::string::npos);
        // sscanf counts conversions only: a blank in the format matches any run of blanks, and
        // text after the last figure cannot change the result of 7. The two closing blanks are
        // therefore checked on their own below.
        ASSERT_EQ(std::sscanf(text.c_str() + at, "VMem: %lfM  PMem: %lfM Swap: %lfM UpTime: %ud %uh %um C: %lfM  ",
                      &vmem, &pmem, &swap, &days, &hours, &minutes, &disk),
            7);

        expect_near_mib("VMem", vmem, meminfo_mib("MemAvailable") + meminfo_mib("SwapFree"));
        expect_near_mib("PMem", pmem, meminfo_mib("MemAvailable"));
        // The bar's swap figure is held against swap in use, hence total less free.
        expect_near_mib("Swap", swap, meminfo_mib("SwapTotal") - meminfo_mib("SwapFree"));

        double uptime_s = 0;
        std::ifstream("/proc/uptime") >> uptime_s;
        double uptime_min = uptime_s / 60;
        // The bar cuts the time down to whole minutes, so a correct figure can lag by almost one;
        // the other half minute covers the time between the reads.
        EXPECT_NEAR((days * 24.0 + hours) * 60 + minutes, uptime_min, 1.5);

        struct statvfs st;
        ASSERT_EQ(statvfs("/", &st), 0);
        // f_bavail counts blocks of f_frsize bytes, and 1048576 bytes make one MiB. Drive C is
        // compared with the root file system.
        double free_mib = static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize) / 1048576;
        expect_near_mib("C:", disk, free_mib);
        EXPECT_EQ(text.substr(text.size() - 2), "  ");
    }
}

}
