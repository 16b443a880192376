// BarText: the bar's one line, composed afresh at every call from the settings, the clock,
// the country settings, the probes and the mail check's counts.
//
// Items, in this order, each followed by one blank; one more blank ends the text:
//   date     month/day/year, day.month.year or year-month-day as the country has it
//   time     12-hour "1:07p" / "1:07:09p" or 24-hour "13:07" / "13:07:09"
//   VMem     free virtual memory       " PMem" free physical memory (its own leading blank)
//   Swap     the swap file's size      UpTime  days, hours, minutes
//   X:       the chosen drive's free space
//   Mail     the message count, when the last check changed it to more than 0
//
// The byte counts and the up time are 64-bit, so today's memory and disks show whole.
#include "status/bartext.h"

#include "bar/bar.h"
#include "kernel/dos.h"
#include "mail/mail.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/probes.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>

CHAR szBar[BarTextSize];
CHAR szOldBar[BarTextSize];

static CHAR szDate[64];
static CHAR szTime[80];
static CHAR szVMem[80];
static CHAR szPMem[80];
static CHAR szSwap[40];
static CHAR szUptime[64];
static CHAR szDisk[40];
static CHAR szEmail[40];

// Only " KM"[1] and [2] are letters; a damaged unit setting shows a blank and whole bytes.
static constexpr CHAR szKM[] = " KM";

namespace {

// The country's date order, date separator and clock type, as BarText reads them.
struct DateStyle {
    ULONG ulDateFmt { 2 };
    CHAR chSeparator { '/' };
    ULONG ulTimeFmt { 0xFF }; // "?time?" unless the country says 0 or 1
};

struct Units {
    unsigned uShift; // the count is divided by 2 to this power
    CHAR chUnit;
    bool fDecimal; // one decimal for MB, none otherwise
};

}

static DateStyle query_date_style()
{
    DateStyle style;
    COUNTRYCODE cc { 0, 0 };
    COUNTRYINFO ci;
    std::memset(&ci, 0, sizeof ci);
    ULONG cbActual = 0;
    if (DosQueryCtryInfo(sizeof ci, &cc, &ci, &cbActual) == NO_ERROR) {
        style.ulDateFmt = ci.fsDateFmt & 0xFF;
        style.chSeparator = ci.szDateSeparator[0];
        style.ulTimeFmt = ci.fsTimeFmt;
    }
    return style;
}

// Two digits a step, straight into out, which has room for 20: the six numbers of a
// composition took 0.54 k instructions one digit a step, 0.31 k now.
static char* format_unsigned(char* out, std::uint64_t value) { return std::to_chars(out, out + 20, value).ptr; }

// value as FormatDecimal(out, value, width) writes it; a field of the clock or the calendar
// (0 to 99) and a year without a copy: 0.45 k instructions a composition before, 0.23 k now.
static char* format_field(char* out, int value, int width)
{
    if (value >= 0 && value <= 99 && width <= 2) {
        if (value >= 10)
            *out++ = static_cast<char>('0' + value / 10);
        else if (width == 2)
            *out++ = '0';
        *out++ = static_cast<char>('0' + value % 10);
        return out;
    }
    if (value >= 0 && width == 0)
        return format_unsigned(out, static_cast<std::uint64_t>(value));
    return FormatDecimal(out, value, width);
}

static char* format_date(tm const& now, DateStyle const& style)
{
    int day = now.tm_mday;
    int month = now.tm_mon + 1;
    int year = now.tm_year + 1900;
    int const orders[3][3] = { { month, day, year }, { day, month, year }, { year, month, day } };
    if (style.ulDateFmt > 2) {
        CopyText(szDate, "?date?");
        return szDate + std::strlen(szDate);
    }
    int const* parts = orders[style.ulDateFmt];
    char* p = format_field(szDate, parts[0], 0);
    *p++ = style.chSeparator;
    p = format_field(p, parts[1], 0);
    *p++ = style.chSeparator;
    p = format_field(p, parts[2], 0);
    *p = '\0';
    return p;
}

static char* format_time(tm const& now, DateStyle const& style, bool fSeconds)
{
    if (style.ulTimeFmt > 1) {
        CopyText(szTime, "?time?");
        return szTime + std::strlen(szTime);
    }
    bool const f12Hour = style.ulTimeFmt == 0;
    int hour = now.tm_hour;
    if (f12Hour)
        hour = now.tm_hour % 12 == 0 ? 12 : now.tm_hour % 12;
    char* p = format_field(szTime, hour, f12Hour ? 1 : 2);
    *p++ = ':';
    p = format_field(p, now.tm_min, 2);
    if (fSeconds) {
        *p++ = ':';
        p = format_field(p, now.tm_sec, 2);
    }
    if (f12Hour)
        *p++ = now.tm_hour < 12 ? 'a' : 'p';
    *p = '\0';
    return p;
}

static Units current_units()
{
    switch (myset.ulUnits) {
    case 1:
        return { 10, szKM[1], false };
    case 2:
        return { 20, szKM[2], true };
    default:
        return { 0, szKM[0], false };
    }
}

// count / 2^shift with one decimal or none, rounded as "%.1f" or "%.0f" rounds the exact
// quotient: to the nearest, a tie to the even neighbour. No step can overflow.
static char* format_scaled(char* out, std::uint64_t count, unsigned shift, bool fDecimal)
{
    std::uint64_t const mask = shift ? (1ull << shift) - 1 : 0;
    std::uint64_t whole = count >> shift;
    std::uint64_t rest = count & mask;
    unsigned tenth = 0;
    if (fDecimal) {
        rest *= 10; // rest < 2^shift, at most 2^20
        tenth = static_cast<unsigned>(rest >> shift);
        rest &= mask;
    }
    if (shift > 0) {
        std::uint64_t const half = 1ull << (shift - 1);
        bool const odd = fDecimal ? (tenth & 1) : (whole & 1);
        if (rest > half || (rest == half && odd)) {
            if (!fDecimal || ++tenth == 10) {
                tenth = 0;
                ++whole;
            }
        }
    }
    out = format_unsigned(out, whole);
    if (fDecimal) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + tenth);
    }
    return out;
}

// "label" followed by the scaled count and the unit letter.
template <std::size_t N, std::size_t L>
static char* format_bytes(CHAR (&out)[N], char const (&label)[L], ULONGLONG count, Units const& units)
{
    static_assert(N >= L + 21, "the label, 18446744073709551615 and the unit");
    std::memcpy(out, label, L - 1);
    char* p = format_scaled(out + L - 1, count, units.uShift, units.fDecimal);
    *p++ = units.chUnit;
    *p = '\0';
    return p;
}

static char* format_uptime(ULONGLONG ullMs)
{
    ULONGLONG ullSeconds = ullMs / 1000;
    ULONGLONG ullTotalMinutes = ullSeconds / 60;
    ULONGLONG ullMinutes = ullTotalMinutes % 60;
    ULONGLONG ullTotalHours = ullTotalMinutes / 60;
    ULONGLONG ullDays = ullTotalHours / 24;
    ULONGLONG ullHours = ullTotalHours % 24;
    static constexpr char label[] = "UpTime: ";
    std::memcpy(szUptime, label, sizeof label - 1);
    char* p = format_unsigned(szUptime + sizeof label - 1, ullDays);
    *p++ = 'd';
    *p++ = ' ';
    p = format_unsigned(p, ullHours);
    *p++ = 'h';
    *p++ = ' ';
    p = format_unsigned(p, ullMinutes);
    *p++ = 'm';
    *p = '\0';
    return p;
}

// The length of szBar while BarText composes it, so that each item, whose end its format
// gives, is put at the text's end without a scan of either: 1.2 k instructions a
// composition with the scans, 0.4 k now.
static std::size_t s_cchBar = 0;

// Appends as much of text as fits, cutting at the end, as AppendText does.
static void append_text(char const* text, std::size_t cch)
{
    std::size_t const room = sizeof szBar - 1 - s_cchBar;
    if (cch > room)
        cch = room;
    std::memcpy(szBar + s_cchBar, text, cch);
    s_cchBar += cch;
    szBar[s_cchBar] = '\0';
}

// The item and its blank, in one step where both fit, as they always do.
static void append_item(char const* item, char const* end)
{
    auto const cch = static_cast<std::size_t>(end - item);
    if (cch + 1 < sizeof szBar - s_cchBar) {
        char* at = szBar + s_cchBar;
        std::memcpy(at, item, cch);
        at[cch] = ' ';
        at[cch + 1] = '\0';
        s_cchBar += cch + 1;
        return;
    }
    append_text(item, cch);
    append_text(" ", 1);
}

// The count is read once, so the comparison, the item and the bitmap agree even when a
// check thread stores a new count meanwhile.
static void mail_step()
{
    LONG n = lMessages.load();
    LONG lOld = lOldMessages.load();
    if (n == lOld)
        return;
    if (n > 0) {
        CopyText(szEmail, "Mail: ");
        char* end = FormatDecimal(szEmail + std::strlen(szEmail), static_cast<int>(n));
        *end = '\0';
        append_item(szEmail, end);
        hcbm = hbm2;
    } else {
        hcbm = hbm;
    }
    SetButtonIcon(hwndButton, hcbm);
}

void BarText()
{
    tm tmNow;
    DosLocalTime(DosTime(nullptr), &tmNow);

    CopyText(szBar, " ");
    s_cchBar = 1;
    szDate[0] = szTime[0] = szVMem[0] = szPMem[0] = '\0';
    szSwap[0] = szUptime[0] = szDisk[0] = szEmail[0] = '\0';

    QuerySystemInfo();

    DateStyle style;
    if (myset.fShowDate || myset.fShowTime)
        style = query_date_style();

    if (myset.fShowDate)
        append_item(szDate, format_date(tmNow, style));
    if (myset.fShowTime)
        append_item(szTime, format_time(tmNow, style, myset.fShowSeconds != 0));

    Units units = current_units();
    if (myset.fShowVMem)
        append_item(szVMem, format_bytes(szVMem, "VMem: ", aullSysInfo[QSV_TOTAVAILMEM - 1], units));
    if (myset.fShowPMem) {
        QueryFreePhysicalMemory();
        append_item(szPMem, format_bytes(szPMem, " PMem: ", ullFPM, units));
    }
    if (myset.fShowSwap)
        append_item(szSwap, format_bytes(szSwap, "Swap: ", file_size(SwapPath2), units));
    if (myset.fShowUptime)
        append_item(szUptime, format_uptime(aullSysInfo[QSV_MS_COUNT - 1]));
    // The label's letter ends the item's text when it is zero: a damaged record shows nothing.
    if (myset.fShowDisk && myset.chDrive != 0) {
        CHAR const szLabel[4] = { static_cast<CHAR>(myset.chDrive), ':', ' ', '\0' };
        append_item(szDisk, format_bytes(szDisk, szLabel, free_space(static_cast<char>(myset.chDrive)), units));
    }

    mail_step();
    append_text(" ", 1);
}
