// The bar refresh sequence that a user's change of a setting runs.
#include "bar/bar.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "status/bartext.h"

#include <algorithm>

void RefreshBar()
{
    CopyText(szOldBar, szBar);
    BarText();
    SizeWindow(hwndMain);
}

ULONG MailPollPeriod()
{
    constexpr ULONG msPerMinute = 60000;
    ULONG const ulMinutes = std::clamp<ULONG>(myset.ulPollMinutes, 1, 0xFFFFFFFFu / msPerMinute);
    return ulMinutes * msPerMinute;
}
