// The settings notebook.
#pragma once

#include "pm/types.h"

MRESULT NotebookDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
