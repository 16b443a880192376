// The bounded copies: a field without a terminator is read no further than its own size.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/text.h"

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

}
