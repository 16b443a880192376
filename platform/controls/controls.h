// The built-in window classes: buttons, statics, the frame's title bar and buttons, menus
// and the message box. The window system registers them once at start-up.
#pragma once

#include "pm/types.h"

namespace controls {

// Registers every built-in class (WC_BUTTON, WC_STATIC, WC_TITLEBAR, WC_SYSMENU, WC_MINMAX,
// WC_MENU) and the message box's own classes. Call on the window thread, after the queue exists.
void register_builtin_classes();

// A menu style of this platform: chosen items reach the owner as WM_SYSCOMMAND, not
// WM_COMMAND. The frame's system menu carries it.
inline constexpr ULONG MS_SYSCOMMANDS = 0x0100;

// Pictures of the platform's own, for SS_ICON statics ("#65281"); numbers that a program's
// resources leave free.
inline constexpr ULONG SYSICON_ERROR = 0xFF01;

}
