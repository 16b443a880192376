// The bar refresh sequence that a user's change of a setting runs.
#include <cstring>

#include "bar/bar.h"
#include "status/bartext.h"

void RefreshBar()
{
    std::strcpy(szOldBar, szBar);
    BarText();
    SizeWindow(hwndMain);
}
