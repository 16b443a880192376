// The window manager API: windows, classes, messages, the queue, timers, painting,
// presentation parameters, frames, menus, dialogs, message boxes and the clipboard.
#pragma once

#include "pm/types.h"

#include <cstdint>

// ---- Messages -------------------------------------------------------------------------
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000A;
inline constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000B;
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_APPTERMINATENOTIFY = 0x002E;
inline constexpr ULONG WM_PRESPARAMCHANGED = 0x002F;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_MENUSELECT = 0x0034;
inline constexpr ULONG WM_MENUEND = 0x0035;
inline constexpr ULONG WM_QUERYDLGCODE = 0x003A; // a control answers with its DLGC_ flags
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_UPDATEFRAME = 0x0042;
inline constexpr ULONG WM_TRACKFRAME = 0x0045;
inline constexpr ULONG WM_MINMAXFRAME = 0x0046;
inline constexpr ULONG WM_ADJUSTFRAMEPOS = 0x0056;
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
inline constexpr ULONG WM_BUTTON3DOWN = 0x0077;
inline constexpr ULONG WM_BUTTON3UP = 0x0078;
inline constexpr ULONG WM_BUTTON3DBLCLK = 0x0079;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_BUTTON1MOTIONSTART = 0x0411;
inline constexpr ULONG WM_BUTTON1MOTIONEND = 0x0412;
inline constexpr ULONG WM_BUTTON1CLICK = 0x0413;
inline constexpr ULONG WM_BUTTON2CLICK = 0x0416;
inline constexpr ULONG WM_CONTEXTMENU = 0x0424;
inline constexpr ULONG WM_USER = 0x1000;

// Mouse messages: mp1 holds the pointer position in window coordinates (x low, y high,
// both signed 16-bit); mp2 holds the KC_ shift state in its high word.
// WM_CONTEXTMENU: mp1 as for the mouse; mp2 is TRUE when the pointer asked for it,
// FALSE when the keyboard did (Shift+F10 or the Menu key).

// WM_CHAR: mp1 = KC_ flags (low), repeat count (byte 2), scan code (byte 3);
// mp2 = character (low), virtual key (high).
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;

// A WM_CHAR with KC_CHAR carries a whole Unicode code point: its low 16 bits in mp2's low
// word, bits 16 to 20 in mp1's top byte (KC_SCANCODE is then clear). Window texts are UTF-8.
inline ULONG CHARFROMMP(MPARAM mp1, MPARAM mp2)
{
    return (LONGFROMMP(mp2) & 0xFFFF) | ((LONGFROMMP(mp1) >> 24) & 0x1F) << 16;
}
inline MPARAM MPFROMCHARFLAGS(USHORT fs, UCHAR repeat, ULONG codepoint)
{
    return MPFROMLONG(fs | static_cast<ULONG>(repeat) << 16 | ((codepoint >> 16) & 0x1F) << 24);
}
inline MPARAM MPFROMCHARVKEY(ULONG codepoint, USHORT vkey)
{
    return MPFROM2SHORT(static_cast<USHORT>(codepoint & 0xFFFF), vkey);
}

inline constexpr USHORT VK_BUTTON1 = 0x01;
inline constexpr USHORT VK_BUTTON2 = 0x02;
inline constexpr USHORT VK_BUTTON3 = 0x03;
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;
inline constexpr USHORT VK_NEWLINE = 0x08;
inline constexpr USHORT VK_SHIFT = 0x09;
inline constexpr USHORT VK_CTRL = 0x0A;
inline constexpr USHORT VK_ALT = 0x0B;
inline constexpr USHORT VK_MENU = 0x0C; // the Menu (context) key
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_ENTER = 0x1E;
inline constexpr USHORT VK_F1 = 0x20;
inline constexpr USHORT VK_F10 = 0x29;

// WM_SYSCOMMAND codes (mp1 low word).
inline constexpr USHORT SC_MOVE = 0x8001;
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_RESTORE = 0x8008;

// WM_COMMAND and WM_SYSCOMMAND: mp2 low word tells the source.
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_OTHER = 0;

// ---- Special windows, window styles, class styles ---------------------------------------
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_PARENTCLIP = 0x08000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_SYNCPAINT = 0x02000000;
inline constexpr ULONG WS_MINIMIZED = 0x01000000;
inline constexpr ULONG WS_MAXIMIZED = 0x00800000;
inline constexpr ULONG WS_ANIMATE = 0x00400000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

inline constexpr ULONG CS_MOVENOTIFY = 0x00000001;
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;
inline constexpr ULONG CS_SYNCPAINT = 0x02000000;

// Built-in window classes.
inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_LISTBOX = "#7";
inline constexpr PCSZ WC_TITLEBAR = "#9";
inline constexpr PCSZ WC_SPINBUTTON = "#32";
inline constexpr PCSZ WC_SLIDER = "#38";
inline constexpr PCSZ WC_NOTEBOOK = "#40";
inline constexpr PCSZ WC_SYSMENU = "#sysmenu"; // the frame's system-menu button
inline constexpr PCSZ WC_MINMAX = "#minmax"; // the frame's minimise button

// WinQueryWindow relations.
inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// Window words.
inline constexpr LONG QWS_ID = -1;
inline constexpr LONG QWL_STYLE = -2;
inline constexpr LONG QWP_USER = 0; // first pointer-sized slot of a class's window words

// ---- Frames ---------------------------------------------------------------------------
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = 0x00000030;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
inline constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
inline constexpr ULONG FCF_ICON = 0x00004000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;
inline constexpr ULONG FCF_SCREENALIGN = 0x00020000;
inline constexpr ULONG FCF_CLOSEBUTTON = 0x04000000;

inline constexpr ULONG FS_DLGBORDER = 0x00000080;

inline constexpr ULONG FID_SYSMENU = 0x8002;
inline constexpr ULONG FID_TITLEBAR = 0x8003;
inline constexpr ULONG FID_MINMAX = 0x8004;
inline constexpr ULONG FID_MENU = 0x8005;
inline constexpr ULONG FID_CLIENT = 0x8008;

// WM_TRACKFRAME flags.
inline constexpr ULONG TF_LEFT = 0x0001;
inline constexpr ULONG TF_TOP = 0x0002;
inline constexpr ULONG TF_RIGHT = 0x0004;
inline constexpr ULONG TF_BOTTOM = 0x0008;
inline constexpr ULONG TF_MOVE = 0x000F;

#pragma pack(push, 2)
// Frame-control creation data; packed, 10 bytes.
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    USHORT hmodResources;
    USHORT idResources;
};
#pragma pack(pop)
using PFRAMECDATA = FRAMECDATA*;
static_assert(sizeof(FRAMECDATA) == 10);

// ---- Positions ------------------------------------------------------------------------
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_NOREDRAW = 0x0020;
inline constexpr ULONG SWP_NOADJUST = 0x0040;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_DEACTIVATE = 0x0100;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;

// ---- System values --------------------------------------------------------------------
inline constexpr LONG SV_DBLCLKTIME = 1;
inline constexpr LONG SV_CXDBLCLK = 2;
inline constexpr LONG SV_CYDBLCLK = 3;
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
inline constexpr LONG SV_CXDLGFRAME = 24;
inline constexpr LONG SV_CYDLGFRAME = 25;
inline constexpr LONG SV_CYTITLEBAR = 30;
inline constexpr LONG SV_CXICON = 38;
inline constexpr LONG SV_CYICON = 39;
inline constexpr LONG SV_CXMOTIONSTART = 55;
inline constexpr LONG SV_CYMOTIONSTART = 56;

// ---- Presentation parameters ------------------------------------------------------------
inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
inline constexpr ULONG PP_FOREGROUNDCOLORINDEX = 2;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_BACKGROUNDCOLORINDEX = 4;
inline constexpr ULONG PP_FONTNAMESIZE = 15;

inline constexpr ULONG QPF_NOINHERIT = 0x0001; // look at the window alone, not its owners

struct PARAM {
    ULONG id;
    ULONG cb;
    BYTE ab[1];
};
struct PRESPARAMS {
    ULONG cb; // bytes of attributes that follow
    PARAM aparam[1];
};
using PPRESPARAMS = PRESPARAMS*;

// ---- Window parameters (WM_QUERYWINDOWPARAMS, WM_SETWINDOWPARAMS) -------------------------
inline constexpr ULONG WPM_TEXT = 0x0001;
inline constexpr ULONG WPM_CTLDATA = 0x0002;
inline constexpr ULONG WPM_PRESPARAMS = 0x0004;
inline constexpr ULONG WPM_CCHTEXT = 0x0008;
inline constexpr ULONG WPM_CBCTLDATA = 0x0010;

struct WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
};
using PWNDPARAMS = WNDPARAMS*;

// ---- Drawing text and rectangles (presentation-space calls kept with the window API) ------
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_QUERYEXTENT = 0x0002;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_ERASERECT = 0x8000;

inline constexpr ULONG DBM_NORMAL = 0x0000;
inline constexpr ULONG DBM_STRETCH = 0x0004;

// Fills a rectangle (window coordinates of the space) with a colour index.
BOOL WinFillRect(HPS hps, RECTL const* prcl, LONG lColor);
// Draws one line of text in the space's font; cchText -1 means NUL-terminated.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);
// Draws a bitmap with its lower-left corner at *pptlDst (or stretched into *pptlDst as a RECTL with DBM_STRETCH).
BOOL WinDrawBitmap(
    HPS hpsDst, HBITMAP hbm, RECTL const* pwrcSrc, POINTL const* pptlDst, LONG clrFore, LONG clrBack, ULONG fl);

// ---- Message boxes --------------------------------------------------------------------
inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
inline constexpr ULONG MB_ICONASTERISK = 0x0030;
inline constexpr ULONG MB_ICONHAND = 0x0040;
inline constexpr ULONG MB_ERROR = MB_ICONHAND;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;

inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

// Shows a modal box and returns the MBID_ of the button pressed. It runs its own loop, so the
// caller's windows keep receiving their messages, timers included. From a thread other than
// the window thread it hands the box to the window thread and waits for its answer.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

// ---- Menus ----------------------------------------------------------------------------
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MID_NONE = 0xFFFF;

inline constexpr ULONG PU_POSITIONONITEM = 0x0001;
inline constexpr ULONG PU_HCONSTRAIN = 0x0002;
inline constexpr ULONG PU_VCONSTRAIN = 0x0004;
inline constexpr ULONG PU_NONE = 0x0000;
inline constexpr ULONG PU_SELECTITEM = 0x0010;
inline constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
inline constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
inline constexpr ULONG PU_MOUSEBUTTON3 = 0x0100;
inline constexpr ULONG PU_KEYBOARD = 0x0200;

// Builds a menu window from menu resource idMenu; hidden until WinPopupMenu shows it.
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
// Shows a menu at (x, y) in hwndParent's coordinates; a chosen item reaches hwndOwner as WM_COMMAND.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---- Dialogs --------------------------------------------------------------------------
// WM_QUERYDLGCODE answers: what kind of control a dialog's keyboard handling deals with.
inline constexpr ULONG DLGC_ENTRYFIELD = 0x0001; // takes characters: no plain-letter mnemonics
inline constexpr ULONG DLGC_BUTTON = 0x0002;
inline constexpr ULONG DLGC_RADIOBUTTON = 0x0004;
inline constexpr ULONG DLGC_STATIC = 0x0008; // never takes the focus
inline constexpr ULONG DLGC_DEFAULT = 0x0010; // the default push button
inline constexpr ULONG DLGC_PUSHBUTTON = 0x0020;
inline constexpr ULONG DLGC_CHECKBOX = 0x0040;
inline constexpr ULONG DLGC_SCROLLBAR = 0x0080; // uses the arrow keys itself (sliders too)
inline constexpr ULONG DLGC_MENU = 0x0100;
inline constexpr ULONG DLGC_TABONCLICK = 0x0200;
inline constexpr ULONG DLGC_SPINBUTTON = 0x0400; // takes characters and the Up and Down keys

inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG DID_ERROR = 0xFFFF;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
// The item's text as a decimal number (signed or unsigned 16-bit); FALSE when it is not one.
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);
BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);

// ---- File dialog ----------------------------------------------------------------------
inline constexpr ULONG FDS_OPEN_DIALOG = 0x0100;
inline constexpr ULONG FDS_CENTER = 0x0001;

// The file dialog's record: the caller fills cbSize, fl, pszTitle and szFullFile (an initial
// directory, ending in a slash, or an initial full file name); on DID_OK szFullFile holds
// the chosen file's full name.
inline constexpr ULONG CCHMAXPATH = 260;
struct FILEDLG {
    ULONG cbSize;
    ULONG fl;
    ULONG lReturn; // DID_OK or DID_CANCEL
    PSZ pszTitle;
    PSZ pszOKButton;
    CHAR szFullFile[CCHMAXPATH];
};
using PFILEDLG = FILEDLG*;
// Runs the modal file dialog; returns the dialog window's handle (non-zero) once it closes,
// with the outcome in lReturn.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

// ---- Caret ----------------------------------------------------------------------------
inline constexpr ULONG CURSOR_SOLID = 0x0000;
inline constexpr ULONG CURSOR_FLASH = 0x0004;
inline constexpr ULONG CURSOR_SETPOS = 0x8000;
// The timer id of the caret's blinking; WinDefWindowProc handles its WM_TIMER.
inline constexpr ULONG TID_CURSOR = 0xFFFF;
// One caret for the window that has the focus; coordinates in hwnd's window coordinates.
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip);
BOOL WinShowCursor(HWND hwnd, BOOL fShow);
BOOL WinDestroyCursor(HWND hwnd);

// ---- Clipboard ------------------------------------------------------------------------
inline constexpr ULONG CF_TEXT = 1;
inline constexpr ULONG CFI_POINTER = 0x0400;

// Only one owner at a time may hold the clipboard open; a second open fails.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
// Hands a block from DosAllocSharedMem to the clipboard; the clipboard owns it from then on.
BOOL WinSetClipbrdData(HAB hab, std::uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);
// The block of format fmt, or 0; valid while the clipboard is open.
std::uintptr_t WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL WinCloseClipbrd(HAB hab);

// ---- Resources ------------------------------------------------------------------------
// The executable's resources, found by (type, id). The program links one table, named
// ResourceTable; the platform reads it and never includes the program's headers.
inline constexpr ULONG RT_POINTER = 1; // icons
inline constexpr ULONG RT_BITMAP = 2;
inline constexpr ULONG RT_MENU = 3;
inline constexpr ULONG RT_DIALOG = 5;

// A picture as rows of palette letters, top row first (bitmaps and icons).
inline constexpr ULONG PICTURE_TRANSPARENT = 0xFF000000; // palette value of a see-through letter
struct PICTURE {
    USHORT cx;
    USHORT cy;
    PCSZ letters; // one letter per palette entry
    ULONG const* palette; // 0x00RRGGBB per letter, or PICTURE_TRANSPARENT
    PCSZ const* rows; // cy rows of cx letters
};

struct MENUITEMDEF {
    USHORT afStyle; // MIS_
    USHORT afAttribute; // MIA_
    USHORT id;
    PCSZ pszText; // a tilde marks the mnemonic
};
struct MENUDEF {
    ULONG cItems;
    MENUITEMDEF const* items;
};

// A dialog template: the dialog window first, then its controls; dialog units, PM origin.
// The dialog item's frame creation flags (FCF_) go in flCreateFlags; a control's creation
// data (SLDCDATA, BTNCDATA ...) in pCtlData.
struct DLGITEMDEF {
    PCSZ pszClass;
    USHORT id;
    PCSZ pszText;
    ULONG flStyle;
    SHORT x, y, cx, cy;
    PCSZ pszFont { nullptr }; // PP_FONTNAMESIZE for the window, or nullptr
    ULONG flCreateFlags { 0 };
    void const* pCtlData { nullptr };
};
struct DLGDEF {
    ULONG cItems;
    DLGITEMDEF const* items;
};

struct RESOURCE {
    ULONG type;
    ULONG id;
    void const* data; // PICTURE, MENUDEF or DLGDEF by type
};
struct RESOURCETABLE {
    ULONG cResources;
    RESOURCE const* resources; // sorted by (type, id)
};
extern RESOURCETABLE const ResourceTable;

// ---- Anchor block, queue, windows -------------------------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Waits for the next message; FALSE when it is WM_QUIT.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, QMSG const* pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2); // any thread
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
    HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
    ULONG styleClient, HMODULE hmod, ULONG idResources, HWND* phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
// Moves, sizes, shows or raises a window. A frame is first sent WM_ADJUSTFRAMEPOS with the
// proposed position, and takes whatever its procedure leaves in that record.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// Asks the window manager to keep a frame above other windows (or no longer); the frame's
// own raises still work where a window manager ignores the request.
BOOL WinSetKeepAbove(HWND hwndFrame, BOOL fAbove);
// The rectangle of the monitor that holds the point (x, y) of the screen; the first monitor
// when none does. One monitor covers the whole screen where there are no others.
BOOL WinQueryMonitorRect(HWND hwndDesktop, LONG x, LONG y, PRECTL prcl);
// The work area of that monitor: what panels and docks along its edges leave to windows.
BOOL WinQueryWorkArea(HWND hwndDesktop, LONG x, LONG y, PRECTL prcl);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd); // NULLHANDLE releases
HWND WinQueryCapture(HWND hwndDesktop);

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
BOOL WinCreateFrameControls(HWND hwndFrame, PFRAMECDATA pfcdata, PCSZ pszTitle);

// ---- Timers ---------------------------------------------------------------------------
// Starting an id that runs already gives it the new period. The shortest period is 32 ms.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
// Stopping an id that is not running does nothing.
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// ---- Painting -------------------------------------------------------------------------
// Adds to the window's invalid region; WM_PAINT follows once the queue is empty.
BOOL WinInvalidateRect(HWND hwnd, RECTL const* prcl, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, RECTL const* prcl, BOOL fIncludeChildren);
// A space clipped to the invalid region, which is then valid again; *prclPaint gets its bounds.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);

// ---- Presentation parameters ------------------------------------------------------------
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Looks for id1 or id2 on the window (and its owners, unless QPF_NOINHERIT); returns the
// bytes copied and the id found in *pulId.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// ---- Strings --------------------------------------------------------------------------
// Upper-cases in place; works before WinInitialize (hab NULLHANDLE). Returns the length.
ULONG WinUpper(HAB hab, ULONG idcp, ULONG idcc, PSZ psz);
