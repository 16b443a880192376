// The shell's program start: the program-details record and WinStartApp.
#pragma once

#include "pm/types.h"

inline constexpr ULONG PROG_DEFAULT = 0;
inline constexpr ULONG SHE_VISIBLE = 0x0000;
inline constexpr ULONG SHE_UNPROTECTED = 0x0000;
inline constexpr ULONG SAF_INSTALLEDCMDLINE = 0x0001;

struct PROGTYPE {
    ULONG progc;
    ULONG fbVisible;
};

// Pointers are 64-bit here, so the record is larger than its 72 bytes of old.
struct PROGDETAILS {
    ULONG Length;
    PROGTYPE progt;
    PSZ pszTitle;
    PSZ pszExecutable;
    PSZ pszParameters;
    PSZ pszStartupDir;
    PSZ pszIcon;
    PSZ pszEnvironment;
    SWP swpInitial;
};
using PPROGDETAILS = PROGDETAILS*;

// Starts pszExecutable as a process of its own, never through a shell: an OS/2 name (with a
// drive letter, or from the root of the current drive) through the kernel's file-name view,
// a name without a slash looked up on PATH, any other path as it stands. The parameters are
// pszParameters followed by pszParams, split into arguments at blanks, with double quotes
// grouping and a backslash escaping a quote (other backslashes stand as they are); nothing
// is expanded. The working directory is pszStartupDir, the caller's own when it is empty.
// When the program ends, hwndNotify (if any) is posted WM_APPTERMINATENOTIFY with the
// application handle and the exit code. NULLHANDLE when it cannot be started, with one
// line on standard error.
HAPP WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams, PVOID Reserved, ULONG fbOptions);
