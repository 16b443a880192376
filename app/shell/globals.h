// The globals that start-up fills and the other parts of the program read.
#pragma once

#include "pm/types.h"

extern HAB hab; // anchor block; NULLHANDLE until PM is initialised
extern CHAR szTitle[40]; // the name and the version, from FormatTitle
extern CHAR SwapPath[128]; // the SWAPPATH value of CONFIG.SYS
extern CHAR SwapPath2[128]; // the swap file's full name
extern ULONG aulSysInfo[25]; // system values 1 to 25
extern ULONG ulDriveMap; // bit 0 A:, bit 1 B:, ...
extern ULONG i; // drives present in an unbroken run from A:
extern PFNWP OldpFrame; // the frame's own procedure, before the subclass
