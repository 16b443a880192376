// The settings notebook: the dialog and its five page procedures.
#pragma once

#include "pm/win.h"

#include <cstddef>
#include <cstring>

// The dialog of template 9: the notebook and Apply.
MRESULT NotebookDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Brings an open settings dialog to the front; FALSE when none is open.
BOOL RaiseOpenNotebook();

// Options section: the bar's look and behaviour (page 1) and its items (page 2).
MRESULT NotebookPage1DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT pfnOptions2(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Pop Mail section: the mailbox (page 3) and the mail reader (page 4).
MRESULT pfnOptions3(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT pfnPageMailerDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// About (page 5).
MRESULT NotebookPage2DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Apply's part on the POP page: server, port, user and password in one locked step.
void ApplyPopFields(HWND hwndPage);

// An entry takes as many characters as its record field holds, less the terminating zero, so
// that Apply stores what the entry shows and a value nobody touched comes back unchanged.
void SetTextLimit(HWND hwndPage, ULONG id, std::size_t cbField);

// Sets an item's text from a record field, which need not be terminated.
template <std::size_t N> void SetItemFromField(HWND hwndPage, ULONG id, char const (&field)[N])
{
    char szText[N];
    std::size_t const cch = strnlen(field, N - 1);
    std::memcpy(szText, field, cch);
    szText[cch] = '\0';
    WinSetDlgItemText(hwndPage, id, szText);
}

// Sets check box id of the page from a flag (its low 16 bits).
void SetCheck(HWND hwndPage, ULONG id, LONG fValue);
// 1 for 0, 0 for anything else.
inline LONG Toggled(LONG fValue) { return fValue == 0 ? 1 : 0; }
