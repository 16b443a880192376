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
#include "status/bartext.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "bar/bar.h"
#include "kernel/dos.h"
#include "mail/mail.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/probes.h"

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
    double dDivisor;
    CHAR chUnit;
    bool fDecimal; // %.1f for MB, %.0f otherwise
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

static void format_date(tm const& now, DateStyle const& style)
{
    int day = now.tm_mday;
    int month = now.tm_mon + 1;
    int year = now.tm_year + 1900;
    CHAR sep = style.chSeparator;
    switch (style.ulDateFmt) {
    case 0:
        std::snprintf(szDate, sizeof szDate, "%d%c%d%c%d", month, sep, day, sep, year);
        break;
    case 1:
        std::snprintf(szDate, sizeof szDate, "%d%c%d%c%d", day, sep, month, sep, year);
        break;
    case 2:
        std::snprintf(szDate, sizeof szDate, "%d%c%d%c%d", year, sep, month, sep, day);
        break;
    default:
        CopyText(szDate, "?date?");
        break;
    }
}

static void format_time(tm const& now, DateStyle const& style, bool fSeconds)
{
    if (style.ulTimeFmt == 0) {
        int hour12 = now.tm_hour % 12 == 0 ? 12 : now.tm_hour % 12;
        CHAR chAmPm = now.tm_hour < 12 ? 'a' : 'p';
        if (fSeconds)
            std::snprintf(szTime, sizeof szTime, "%01d:%02d:%02d%c", hour12, now.tm_min, now.tm_sec, chAmPm);
        else
            std::snprintf(szTime, sizeof szTime, "%01d:%02d%c", hour12, now.tm_min, chAmPm);
    } else if (style.ulTimeFmt == 1) {
        if (fSeconds)
            std::snprintf(szTime, sizeof szTime, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
        else
            std::snprintf(szTime, sizeof szTime, "%02d:%02d", now.tm_hour, now.tm_min);
    } else {
        CopyText(szTime, "?time?");
    }
}

static Units current_units()
{
    switch (myset.ulUnits) {
    case 1: return { 1024.0, szKM[1], false };
    case 2: return { 1048576.0, szKM[2], true };
    default: return { 1.0, szKM[0], false };
    }
}

// "label" followed by the scaled count and the unit letter.
template<std::size_t N>
static void format_bytes(CHAR (&out)[N], char const* label, ULONG count, Units const& units)
{
    double value = static_cast<double>(count) / units.dDivisor;
    if (units.fDecimal)
        std::snprintf(out, N, "%s%.1f%c", label, value, units.chUnit);
    else
        std::snprintf(out, N, "%s%.0f%c", label, value, units.chUnit);
}

static void format_uptime(ULONG ulMs)
{
    ULONG ulSeconds = ulMs / 1000;
    ULONG ulTotalMinutes = ulSeconds / 60;
    ULONG ulMinutes = ulTotalMinutes % 60;
    ULONG ulTotalHours = ulTotalMinutes / 60;
    ULONG ulDays = ulTotalHours / 24;
    ULONG ulHours = ulTotalHours % 24;
    std::snprintf(szUptime, sizeof szUptime, "UpTime: %ud %uh %um", ulDays, ulHours, ulMinutes);
}

static void append_item(char const* item)
{
    AppendText(szBar, item);
    AppendText(szBar, " ");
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
        std::snprintf(szEmail, sizeof szEmail, "Mail: %d", static_cast<int>(n));
        append_item(szEmail);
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
    szDate[0] = szTime[0] = szVMem[0] = szPMem[0] = '\0';
    szSwap[0] = szUptime[0] = szDisk[0] = szEmail[0] = '\0';

    QuerySystemInfo();

    DateStyle style;
    if (myset.fShowDate || myset.fShowTime)
        style = query_date_style();

    if (myset.fShowDate) {
        format_date(tmNow, style);
        append_item(szDate);
    }
    if (myset.fShowTime) {
        format_time(tmNow, style, myset.fShowSeconds != 0);
        append_item(szTime);
    }

    Units units = current_units();
    if (myset.fShowVMem) {
        format_bytes(szVMem, "VMem: ", aulSysInfo[QSV_TOTAVAILMEM - 1], units);
        append_item(szVMem);
    }
    if (myset.fShowPMem) {
        QueryFreePhysicalMemory();
        format_bytes(szPMem, " PMem: ", ulFPM, units);
        append_item(szPMem);
    }
    if (myset.fShowSwap) {
        format_bytes(szSwap, "Swap: ", file_size(SwapPath2), units);
        append_item(szSwap);
    }
    if (myset.fShowUptime) {
        format_uptime(aulSysInfo[QSV_MS_COUNT - 1]);
        append_item(szUptime);
    }
    // The label's letter ends the item's text when it is zero: a damaged record shows nothing.
    if (myset.fShowDisk && myset.chDrive != 0) {
        CHAR szLabel[4] = { static_cast<CHAR>(myset.chDrive), ':', ' ', '\0' };
        format_bytes(szDisk, szLabel, free_space(static_cast<char>(myset.chDrive)), units);
        append_item(szDisk);
    }

    mail_step();
    AppendText(szBar, " ");
}
