// The settings notebook dialog.
#include "notebook/notebook.h"

#include "pm/win.h"

// FIXME: the notebook and its pages; until they land the dialog has no template to load.
MRESULT NotebookDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
