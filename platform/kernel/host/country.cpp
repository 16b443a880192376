// The country record from the user's LC_TIME locale, read into a locale object of its own so
// that the process's locale (and printf's decimal point) stays "C".
#include "kernel/host/host.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace kernel::host {

enum class Field { None, Day, Month, Year };

static Field field_of(char conversion)
{
    switch (conversion) {
    case 'd':
    case 'e':
        return Field::Day;
    case 'm':
    case 'b':
    case 'B':
    case 'h':
        return Field::Month;
    case 'y':
    case 'Y':
    case 'C':
    case 'G':
    case 'g':
        return Field::Year;
    default:
        return Field::None;
    }
}

// D_FMT with %D and %F spelled out, so that the order and separator can be read off.
static void expand_date_format(char const* in, char (&out)[128])
{
    std::size_t n = 0;
    auto put = [&](char const* text) {
        for (; *text && n + 1 < sizeof out; ++text)
            out[n++] = *text;
    };
    for (; *in; ++in) {
        if (in[0] == '%' && in[1] == 'D') {
            put("%m/%d/%y");
            ++in;
        } else if (in[0] == '%' && in[1] == 'F') {
            put("%Y-%m-%d");
            ++in;
        } else {
            char one[2] = { *in, '\0' };
            put(one);
        }
    }
    out[n] = '\0';
}

static DateOrder order_of(Field const (&seen)[3])
{
    if (seen[0] == Field::Day)
        return DateOrder::DayMonthYear;
    if (seen[0] == Field::Year)
        return DateOrder::YearMonthDay;
    return DateOrder::MonthDayYear;
}

// The first character between two fields that is neither a conversion nor a letter; "/"
// when it is not plain ASCII (a multi-byte separator cannot be shown as one CHAR).
static char separator_of(char const* format)
{
    bool after_field = false;
    for (char const* p = format; *p; ++p) {
        if (*p == '%') {
            if (p[1] == 'E' || p[1] == 'O' || p[1] == '-' || p[1] == '_' || p[1] == '0' || p[1] == '^' || p[1] == '#')
                ++p;
            if (!p[1])
                break;
            after_field = field_of(p[1]) != Field::None;
            ++p;
            continue;
        }
        auto c = static_cast<unsigned char>(*p);
        if (!after_field || std::isalpha(c))
            continue;
        return c < 0x80 && c >= ' ' ? static_cast<char>(c) : '/';
    }
    return '/';
}

static bool uses_12_hour_clock(char const* t_fmt)
{
    for (char const* p = t_fmt; *p; ++p) {
        if (*p != '%' || !p[1])
            continue;
        ++p;
        if (*p == 'E' || *p == 'O')
            ++p;
        if (*p == 'I' || *p == 'l' || *p == 'r')
            return true;
    }
    return false;
}

Country country_from_formats(char const* d_fmt, char const* t_fmt)
{
    char date[128];
    expand_date_format(d_fmt ? d_fmt : "", date);

    Field seen[3] = { Field::None, Field::None, Field::None };
    int count = 0;
    for (char const* p = date; *p && count < 3; ++p) {
        if (*p != '%' || !p[1])
            continue;
        ++p;
        if ((*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#') && p[1])
            ++p;
        Field field = field_of(*p);
        if (field != Field::None && std::find(seen, seen + count, field) == seen + count)
            seen[count++] = field;
    }

    Country country {};
    country.country = 1;
    country.codepage = 850;
    country.date_order = order_of(seen);
    country.date_separator = separator_of(date);
    country.time_separator = ':';
    country.time_format = uses_12_hour_clock(t_fmt ? t_fmt : "") ? 0 : 1;
    country.decimal = '.';
    country.thousands = ',';
    return country;
}

std::optional<Country> country_for_locale(char const* name)
{
    locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
    if (!locale)
        return std::nullopt;
    Country country = country_from_formats(nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale));
    freelocale(locale);
    return country;
}

}
