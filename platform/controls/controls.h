// The built-in window classes: buttons, statics, the frame's title bar and buttons, menus
// and the message box. The window system registers them once at start-up.
#pragma once

#include "pm/types.h"

namespace controls {

// Registers every built-in class (WC_BUTTON, WC_STATIC, WC_TITLEBAR, WC_SYSMENU, WC_MINMAX,
// WC_MENU) and the message box's own classes. Call on the window thread, after the queue exists.
void register_builtin_classes();
// Resolves the fonts a message box draws with, so that a box still has its text when the
// process has no descriptor left to open a font file. Call once the display's dpi is known.
void preload_message_box();

// A menu style of this platform: chosen items reach the owner as WM_SYSCOMMAND, not
// WM_COMMAND. The frame's system menu carries it.
inline constexpr ULONG MS_SYSCOMMANDS = 0x0100;

// Pictures of the platform's own, for SS_ICON statics ("#65281"); numbers that a program's
// resources leave free.
inline constexpr ULONG SYSICON_ERROR = 0xFF01;

// The file dialog's own controls, besides DID_OK and DID_CANCEL.
inline constexpr ULONG FILEDLG_FOLDER = 0x0100; // the static that shows the current folder
inline constexpr ULONG FILEDLG_LIST = 0x0101;
inline constexpr ULONG FILEDLG_NAME = 0x0102; // the file-name entry

}
