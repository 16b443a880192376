// The country record from LC_TIME: date order, date separator and clock type.
#include "kernel/dos.h"
#include "kernel/host/host_kernel.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

using kernel::DateOrder;

// Tests the country record at three levels: from literal strftime patterns, from a named locale,
// and through DosQueryCtryInfo with the environment choosing the locale. The patterns need no
// installed locale, so they carry the detailed cases. The last test changes LC_ALL for the process
// and puts it back at its end.
struct FormatCase {
    char const* d_fmt;
    char const* t_fmt;
    DateOrder order;
    char separator;
    UCHAR time_format;
};

TEST(Country, FromFormats)
{
    // A time_format of 1 is the 24-hour clock and 0 the 12-hour one. The hour field alone decides
    // it: "%I:%M" gives 0 without any %p. %D, %F, %T and %r stand for whole patterns, and the E
    // and O modifiers do not change the field they precede. Empty patterns give month, day, year
    // with '/' and 24 hours.
    FormatCase const cases[] = {
        { "%m/%d/%y", "%H:%M:%S", DateOrder::MonthDayYear, '/', 1 },
        { "%D", "%r", DateOrder::MonthDayYear, '/', 0 },
        { "%F", "%T", DateOrder::YearMonthDay, '-', 1 },
        { "%d.%m.%Y", "%T", DateOrder::DayMonthYear, '.', 1 },
        { "%e-%b-%Y", "%l:%M %p", DateOrder::DayMonthYear, '-', 0 },
        { "%Y年%m月%d日", "%H時%M分%S秒", DateOrder::YearMonthDay, '/', 1 }, // not one ASCII character
        { "%d %m %Y", "%I:%M", DateOrder::DayMonthYear, ' ', 0 },
        { "%Od/%Om/%Ey", "%OH:%OM", DateOrder::DayMonthYear, '/', 1 },
        { "", "", DateOrder::MonthDayYear, '/', 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.d_fmt);
        auto country = kernel::host::country_from_formats(c.d_fmt, c.t_fmt);
        EXPECT_EQ(country.date_order, c.order);
        EXPECT_EQ(country.date_separator, c.separator);
        EXPECT_EQ(country.time_format, c.time_format);
    }
}

struct LocaleCase {
    char const* name;
    DateOrder order;
    char separator;
    UCHAR time_format;
};

// The named locales must be installed (locale-gen en_US.UTF-8 de_DE.UTF-8); a missing one
// is skipped.
TEST(Country, InstalledLocales)
{
    LocaleCase const cases[] = {
        { "C", DateOrder::MonthDayYear, '/', 1 },
        { "en_US.UTF-8", DateOrder::MonthDayYear, '/', 0 },
        { "de_DE.UTF-8", DateOrder::DayMonthYear, '.', 1 },
    };
    int skipped = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto country = kernel::host::country_for_locale(c.name);
        if (!country) {
            ++skipped;
            continue;
        }
        EXPECT_EQ(country->date_order, c.order);
        EXPECT_EQ(country->date_separator, c.separator);
        EXPECT_EQ(country->time_format, c.time_format);
    }
    EXPECT_FALSE(kernel::host::country_for_locale("xx_NOWHERE.UTF-8"));
    // Comes last because GTEST_SKIP returns from the test; the installed locales have been checked
    // by then.
    if (skipped)
        GTEST_SKIP() << skipped << " locale(s) not installed";
}

// The host kernel reads the environment's locale without touching the process's, and falls
// back to "C" when the environment names a locale that is not there. It reads it once, and
// again only when the process says it changed its environment.
TEST(Country, HostKernelKeepsTheProcessLocale)
{
    char const* saved = std::getenv("LC_ALL");
    std::string before = saved ? saved : "";
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    kernel::host_kernel().environment_changed();
    COUNTRYCODE code {};
    COUNTRYINFO info {};
    ULONG length = 0;
    ASSERT_EQ(DosQueryCtryInfo(sizeof info, &code, &info, &length), NO_ERROR);
    EXPECT_EQ(length, sizeof info);
    EXPECT_EQ(info.fsDateFmt, 0u);
    EXPECT_EQ(info.szDateSeparator[0], '/');
    EXPECT_EQ(info.fsTimeFmt, 1);
    EXPECT_STREQ(info.szDecimal, ".");

    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_EQ(DosQueryCtryInfo(sizeof info, &code, &info, &length), NO_ERROR);
    EXPECT_EQ(info.szDateSeparator[0], '/') << "read again without a word of a change";
    kernel::host_kernel().environment_changed();
    ASSERT_EQ(DosQueryCtryInfo(sizeof info, &code, &info, &length), NO_ERROR);
    bool german = kernel::host::country_for_locale("de_DE.UTF-8").has_value();
    if (german) {
        EXPECT_EQ(info.szDateSeparator[0], '.');
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");

    if (saved)
        setenv("LC_ALL", before.c_str(), 1);
    else
        unsetenv("LC_ALL");
    kernel::host_kernel().environment_changed();
}

}
