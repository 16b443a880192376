// Two hours of refreshes on the manual clock: once its caches are warm (the first ten
// minutes show every digit of the clock), the bar's heap stays where it was. A few bytes kept
// per refresh would add up to kilobytes here; the texts' own changes move it by less.
#include "app.h"

#include <malloc.h>

namespace {

using HeapDrift = App;

TEST_F(HeapDrift, TwoHoursOfRefreshesKeepTheHeapWhereTenMinutesLeftIt)
{
    std::size_t warm = 0, later = 0;
    run({ [&] {
        session.advance(10 * 60000);
        warm = mallinfo2().uordblks;
        session.advance(110 * 60000);
        later = mallinfo2().uordblks;
    } });
    EXPECT_LE(later, warm + 4096) << "heap in use: " << warm << " bytes after 10 minutes, " << later
                                  << " after 2 hours";
}

}
