// The bounded copies: a field without a terminator is read no further than its own size.
#include "shell/text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Text, CopiesStopAtTheSourceFieldAndTheDestination)
{
    struct Record {
        char field[8];
        char next[8];
    } record;
    std::memset(record.field, 'x', sizeof record.field);
    std::memset(record.next, 'y', sizeof record.next);

    char wide[64];
    CopyText(wide, record.field);
    EXPECT_STREQ(wide, "xxxxxxxx") << "unterminated field into a larger buffer";
    char narrow[4];
    CopyText(narrow, record.field);
    EXPECT_STREQ(narrow, "xxx") << "field into a smaller buffer";
    CopyText(wide, "literal");
    EXPECT_STREQ(wide, "literal") << "literal";
    char const* pointer = "from a pointer";
    CopyText(narrow, pointer);
    EXPECT_STREQ(narrow, "fro") << "pointer";
}

// Every count a figure can show, checked against printf: a sweep of the small counts, each
// exact tie (the counts that are odd multiples of half a unit of the last place) and its
// neighbours across the whole range, and spread counts up to 4294967295.
TEST(Text, ScaledFiguresAreWhatPrintfWrites)
{
    struct Form {
        unsigned shift;
        bool one_decimal;
        char const* printf_form;
    };
    Form const forms[] = { { 0, false, "%.0f" }, { 10, false, "%.0f" }, { 20, true, "%.1f" } };
    std::vector<unsigned long> counts;
    for (unsigned long c = 0; c < (1ul << 19); ++c)
        counts.push_back(c);
    // Every tie of tenths of 2^20, and one in 997 of the halves of 2^10.
    for (unsigned long long step : { 1ull << 19, 997ull << 10 }) {
        for (unsigned long long c = step / 2; c <= 4294967295ull; c += step) {
            counts.push_back(static_cast<unsigned long>(c - 1));
            counts.push_back(static_cast<unsigned long>(c));
            if (c < 4294967295ull)
                counts.push_back(static_cast<unsigned long>(c + 1));
        }
    }
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 100000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        counts.push_back(static_cast<unsigned long>(state & 0xFFFFFFFFu));
    }
    counts.push_back(4294967295ul);
    for (Form const& form : forms) {
        int wrong = 0;
        for (unsigned long count : counts) {
            char expected[40];
            std::snprintf(
                expected, sizeof expected, form.printf_form, static_cast<double>(count) / (1ull << form.shift));
            char got[40];
            *FormatScaled(got, count, form.shift, form.one_decimal) = '\0';
            if (std::strcmp(got, expected) != 0 && wrong++ < 5)
                ADD_FAILURE() << form.printf_form << " of " << count << " / 2^" << form.shift << ": " << got
                              << ", printf " << expected;
        }
        EXPECT_EQ(wrong, 0) << form.printf_form << " / 2^" << form.shift;
    }
}

TEST(Text, DecimalsAreWhatPrintfWrites)
{
    long long const values[] = { 0, 1, 7, 9, 10, 59, 99, 100, 2026, -1, -7, -10, -123, 4294967295ll, 2147483647ll,
        -2147483648ll, 9223372036854775807ll, -9223372036854775807ll - 1 };
    for (long long value : values) {
        for (int width : { 0, 1, 2, 3, 5 }) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%0*lld", width, value);
            char got[32];
            *FormatDecimal(got, value, width) = '\0';
            EXPECT_STREQ(got, expected) << value << " in " << width;
        }
    }
}

}
