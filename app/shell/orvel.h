// The program's start-up, message loop and teardown, callable from main and from tests.
#pragma once

#include "pm/types.h"

int OrvelMain();

// Pieces of start-up, each one step of OrvelMain.
void FormatTitle();
void BuildSwapFileName(PCSZ pszSwapPath);
ULONG CountDrives(ULONG ulMap);
ULONG FrameCreateFlags(LONG fHideFrameCtls);
