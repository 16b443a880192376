// The bar refresh sequence that a user's change of a setting runs.
#include "bar/bar.h"
#include "status/bartext.h"

#include <cstring>

void RefreshBar()
{
    std::strcpy(szOldBar, szBar);
    BarText();
    SizeWindow(hwndMain);
}
