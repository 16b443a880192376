// The numeric ids of the program's resources, its menu commands and its own child windows.
#pragma once

#include "pm/types.h"

// Pictures.
inline constexpr ULONG IDI_ORVEL = 1; // the bar's icon: window list and system menu
inline constexpr ULONG IDB_PATTERN = 18; // the background pattern, 20 x 20
inline constexpr ULONG IDB_NOMAIL = 20; // grey envelope, 14 x 10
inline constexpr ULONG IDB_NEWMAIL = 21; // green envelope, 14 x 10

// The context menu and its commands.
inline constexpr ULONG IDM_POPUP = 9;
inline constexpr USHORT IDM_CLOSE = 3;
inline constexpr USHORT IDM_SETTINGS = 6;
inline constexpr USHORT IDM_COPY = 7;
inline constexpr USHORT IDM_CHECKPOP = 8;

// The mail button on the client window.
inline constexpr USHORT ID_MAILBUTTON = 22;

// Dialog templates: the settings notebook and its pages.
inline constexpr ULONG IDD_NOTEBOOK = 9;
inline constexpr ULONG IDD_ABOUT = 11; // page 5, the program's icon and credits
inline constexpr ULONG IDD_OPTIONS = 12; // page 1
inline constexpr ULONG IDD_DISPLAY = 13; // page 2, the items the bar shows
inline constexpr ULONG IDD_POP = 14; // page 3, the POP3 mailbox
inline constexpr ULONG IDD_MAILER = 19; // page 4, the mail reader
