// Styles, messages and records of the built-in controls.
#pragma once

#include "pm/types.h"

// ---- Buttons --------------------------------------------------------------------------
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_CHECKBOX = 0x0001;
inline constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
inline constexpr ULONG BS_RADIOBUTTON = 0x0003;
inline constexpr ULONG BS_AUTORADIOBUTTON = 0x0004;
inline constexpr ULONG BS_PRIMARYSTYLES = 0x000F;
inline constexpr ULONG BS_BITMAP = 0x0040;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BS_NOPOINTERFOCUS = 0x0800;
inline constexpr ULONG BS_NOBORDER = 0x1000;

inline constexpr ULONG BM_CLICK = 0x0120;
inline constexpr ULONG BM_QUERYCHECKINDEX = 0x0121;
inline constexpr ULONG BM_QUERYHILITE = 0x0122;
inline constexpr ULONG BM_SETHILITE = 0x0123;
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;
inline constexpr ULONG BM_SETDEFAULT = 0x0126;

// WM_CONTROL notification codes of buttons.
inline constexpr USHORT BN_CLICKED = 1;
inline constexpr USHORT BN_DBLCLICKED = 2;

#pragma pack(push, 2)
// Button control data; packed, 10 bytes.
struct BTNCDATA {
    USHORT cb;
    USHORT fsCheckState;
    USHORT fsHiliteState;
    LHANDLE hImage;
};
#pragma pack(pop)
using PBTNCDATA = BTNCDATA*;
static_assert(sizeof(BTNCDATA) == 10);

// ---- Static controls ------------------------------------------------------------------
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_BITMAP = 0x0004;

// ---- Menus ----------------------------------------------------------------------------
inline constexpr ULONG MM_INSERTITEM = 0x0180;
inline constexpr ULONG MM_DELETEITEM = 0x0181;
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
inline constexpr ULONG MM_SETITEMATTR = 0x0192;
inline constexpr ULONG MM_QUERYITEMATTR = 0x0193;
inline constexpr ULONG MM_DISMISS = 0x01A0; // closes a shown popup without a command

// ---- Styles shared by the dialog controls ----------------------------------------------
inline constexpr ULONG BS_AUTOSIZE = 0x4000; // a push button sized to its text when cx and cy are 0

// ---- Entry fields ---------------------------------------------------------------------
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_CENTER = 0x0001;
inline constexpr ULONG ES_RIGHT = 0x0002;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_UNREADABLE = 0x0080; // one asterisk a character, never copied out

inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
inline constexpr ULONG EM_QUERYSEL = 0x0141; // returns MRFROM2SHORT(first, past last), in characters
inline constexpr ULONG EM_SETSEL = 0x0142; // mp1 = MPFROM2SHORT(first, past last)
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143; // mp1 = the limit in characters; 32 by default
inline constexpr ULONG EM_CUT = 0x0144;
inline constexpr ULONG EM_COPY = 0x0145;
inline constexpr ULONG EM_CLEAR = 0x0146;
inline constexpr ULONG EM_PASTE = 0x0147;
inline constexpr ULONG EM_QUERYTEXTLIMIT = 0x0148;

// WM_CONTROL notification codes of entry fields.
inline constexpr USHORT EN_SETFOCUS = 0x0001;
inline constexpr USHORT EN_KILLFOCUS = 0x0002;
inline constexpr USHORT EN_CHANGE = 0x0004;
inline constexpr USHORT EN_OVERFLOW = 0x0010;

inline constexpr LONG ENTRYFIELD_DEFAULT_LIMIT = 32;

// ---- Sliders --------------------------------------------------------------------------
inline constexpr ULONG SLS_HORIZONTAL = 0x0000;
inline constexpr ULONG SLS_CENTER = 0x0000;
inline constexpr ULONG SLS_HOMELEFT = 0x0000;
inline constexpr ULONG SLS_PRIMARYSCALE1 = 0x0000;
inline constexpr ULONG SLS_SNAPTOINCREMENT = 0x0008;
inline constexpr ULONG SLS_BUTTONSLEFT = 0x0010;

inline constexpr ULONG SLM_QUERYSLIDERINFO = 0x036C;
inline constexpr ULONG SLM_SETSCALETEXT = 0x0370;
inline constexpr ULONG SLM_SETSLIDERINFO = 0x0371;
inline constexpr ULONG SLM_SETTICKSIZE = 0x0372;

inline constexpr USHORT SMA_INCREMENTVALUE = 1;
inline constexpr USHORT SMA_RANGEVALUE = 0;
inline constexpr USHORT SMA_SLIDERARMPOSITION = 3;
inline constexpr USHORT SMA_SETALLTICKS = 0xFFFF;

// WM_CONTROL notification codes of sliders.
inline constexpr USHORT SLN_CHANGE = 1;
inline constexpr USHORT SLN_SLIDERTRACK = 2;

// Slider control data; 12 bytes.
struct SLDCDATA {
    ULONG cbSize;
    USHORT usScale1Increments;
    USHORT usScale1Spacing; // 0: the increments are spread evenly over the slider's length
    USHORT usScale2Increments;
    USHORT usScale2Spacing;
};
using PSLDCDATA = SLDCDATA*;
static_assert(sizeof(SLDCDATA) == 12);

// ---- Spin buttons ---------------------------------------------------------------------
inline constexpr ULONG SPBS_ALLCHARACTERS = 0x0000;
inline constexpr ULONG SPBS_NUMERICONLY = 0x0001;
inline constexpr ULONG SPBS_JUSTRIGHT = 0x0004;
inline constexpr ULONG SPBS_MASTER = 0x0010;
inline constexpr ULONG SPBS_FASTSPIN = 0x0100;

inline constexpr ULONG SPBM_SPINUP = 0x0201;
inline constexpr ULONG SPBM_SPINDOWN = 0x0202;
// mp1 = the LONG to receive the value; mp2 = MPFROM2SHORT(buffer size (0: the number), SPBQ_).
inline constexpr ULONG SPBM_QUERYVALUE = 0x0205;
inline constexpr ULONG SPBM_QUERYLIMITS = 0x0206;
inline constexpr ULONG SPBM_SETLIMITS = 0x0207; // mp1 = upper, mp2 = lower
inline constexpr ULONG SPBM_SETCURRENTVALUE = 0x0208;

inline constexpr USHORT SPBQ_UPDATEIFVALID = 0; // a valid text becomes the value; otherwise it stays
inline constexpr USHORT SPBQ_ALWAYSUPDATE = 1; // an invalid text is replaced by the current value
inline constexpr USHORT SPBQ_DONOTUPDATE = 3;

// WM_CONTROL notification codes of spin buttons.
inline constexpr USHORT SPBN_UPARROW = 0x020A;
inline constexpr USHORT SPBN_DOWNARROW = 0x020B;
inline constexpr USHORT SPBN_CHANGE = 0x020D;

// ---- List boxes -----------------------------------------------------------------------
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161; // mp1 = index or LIT_END; mp2 = text; returns the index
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;
inline constexpr ULONG LM_SELECTITEM = 0x0164; // mp1 = index (LIT_NONE: none); mp2 = TRUE to select
inline constexpr ULONG LM_QUERYSELECTION = 0x0165; // returns the selected index or LIT_NONE
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168; // mp1 = MPFROM2SHORT(index, buffer size); mp2 = buffer
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016D;
inline constexpr ULONG LM_DELETEALL = 0x016E;

inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -1;

// WM_CONTROL notification codes of list boxes.
inline constexpr USHORT LN_SELECT = 1; // the user selected another item
inline constexpr USHORT LN_ENTER = 5; // a double click on an item, or Enter

// ---- Notebooks ------------------------------------------------------------------------
inline constexpr ULONG BKS_TABBEDDIALOG = 0x0800;

inline constexpr ULONG BKM_INSERTPAGE = 0x0355; // mp1 = reference page id; mp2 = MPFROM2SHORT(BKA_ style, BKA_ order)
inline constexpr ULONG BKM_QUERYPAGEID = 0x0357; // mp1 = reference page id; mp2 = MPFROM2SHORT(BKA_ order, 0)
inline constexpr ULONG BKM_TURNTOPAGE = 0x035F; // mp1 = page id
inline constexpr ULONG BKM_SETPAGEWINDOWHWND = 0x0360;
inline constexpr ULONG BKM_SETSTATUSLINETEXT = 0x0361;
inline constexpr ULONG BKM_QUERYPAGEWINDOWHWND = 0x0362;
inline constexpr ULONG BKM_SETTABTEXT = 0x0363;
inline constexpr ULONG BKM_SETNOTEBOOKCOLORS = 0x0364;
inline constexpr ULONG BKM_QUERYTABTEXT = 0x0365; // mp1 = page id; mp2 = BOOKTEXT*; returns the length
inline constexpr ULONG BKM_QUERYSTATUSLINETEXT = 0x0366; // the same for the status line

// Page styles.
inline constexpr USHORT BKA_STATUSTEXTON = 0x0001;
inline constexpr USHORT BKA_MAJOR = 0x0040;
inline constexpr USHORT BKA_MINOR = 0x0080;
inline constexpr USHORT BKA_AUTOPAGESIZE = 0x0100;
// Insertion and query orders.
inline constexpr USHORT BKA_FIRST = 0x0001;
inline constexpr USHORT BKA_LAST = 0x0002;
inline constexpr USHORT BKA_NEXT = 0x0004;
inline constexpr USHORT BKA_PREV = 0x0008;
inline constexpr USHORT BKA_TOP = 0x0010;
// BKM_SETNOTEBOOKCOLORS: which colour mp2 names.
inline constexpr ULONG BKA_BACKGROUNDPAGECOLORINDEX = 1;

// WM_CONTROL notification codes of notebooks.
inline constexpr USHORT BKN_PAGESELECTED = 130; // mp2 = PAGESELECTNOTIFY*, after the page is turned

struct BOOKTEXT {
    PSZ pString;
    ULONG textLen; // the buffer's size, with room for the zero
};
struct PAGESELECTNOTIFY {
    HWND hwndBook;
    ULONG ulPageIdCur; // the page turned from
    ULONG ulPageIdNew;
};

// ---- System colours -------------------------------------------------------------------
inline constexpr LONG SYSCLR_DIALOGBACKGROUND = -34;
