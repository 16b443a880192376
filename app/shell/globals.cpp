// One definition of each global that start-up fills.
#include "shell/globals.h"

HAB hab = NULLHANDLE;
CHAR szTitle[40];
CHAR SwapPath[128];
CHAR SwapPath2[128];
ULONG aulSysInfo[25];
ULONG ulDriveMap;
ULONG i;
PFNWP OldpFrame;
