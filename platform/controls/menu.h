// What the frame's buttons need from the menu class.
#pragma once

#include "pm/win.h"

namespace controls {

// A hidden popup menu owned by owner, with the items of def; style may hold MS_SYSCOMMANDS.
HWND create_menu(HWND owner, MENUDEF const& def, ULONG style, ULONG id = 0);
// Shows the menu below the button, or above it where there is no room below, never over
// it; a press on the button while the menu is shown closes the menu and chooses nothing.
BOOL popup_from_button(HWND button, HWND owner, HWND menu, ULONG fs);

}

namespace controls {

// Where a popup of size menu goes that hangs from the lower-left corner of anchor (screen
// coordinates; a point is an empty rectangle): PU_HCONSTRAIN slides it back onto the screen
// sideways, PU_VCONSTRAIN opens it upward from the anchor's top when there is no room below,
// and keeps it on the screen.
POINTL popup_origin(RECTL anchor, SIZEL menu, SIZEL screen, ULONG fs);
// WinPopupMenu with the anchor in screen coordinates and, if a button opened it, that button.
BOOL show_popup(HWND menu, HWND owner, RECTL anchor, HWND opener, LONG idItem, ULONG fs);

}
