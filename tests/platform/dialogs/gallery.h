// The gallery: one dialog from a template that holds every control of the platform, for the
// headless tests and for looking at it on a real screen.
#pragma once

#include "pm/win.h"

inline constexpr ULONG IDD_GALLERY = 300;

// Control ids of the gallery.
enum GalleryId : USHORT {
    GID_BUTTONS = 340, // group box
    GID_AUTOCHECK = 301,
    GID_CHECK = 302,
    GID_ONE = 303,
    GID_TWO = 304,
    GID_RADIO = 305,
    GID_PUSH = 306,
    GID_SIZED = 307,
    GID_STATICS = 341, // group box
    GID_CENTRED = 310,
    GID_ICON = 311,
    GID_LABEL = 312,
    GID_ENTRY = 313,
    GID_PASSWORD = 314,
    GID_SPIN_LABEL = 315,
    GID_SLIDER = 320,
    GID_SPIN = 321,
    GID_NOTEBOOK = 322,
};

extern DLGDEF const gallery_dialog;

// Fills the gallery's controls on WM_INITDLG (texts, slider scale, spin limits, notebook
// pages from templates 210 and 220); commands end it unless keep_open is set.
MRESULT GalleryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
inline bool g_gallery_keeps_open = false;
