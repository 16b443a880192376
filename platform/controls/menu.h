// What the frame's buttons need from the menu class.
#pragma once

#include "pm/win.h"

namespace controls {

// A hidden popup menu owned by owner, with the items of def; style may hold MS_SYSCOMMANDS.
HWND create_menu(HWND owner, MENUDEF const& def, ULONG style, ULONG id = 0);

}

namespace controls {

// Where a popup of size menu goes when its upper-left corner is asked at `at` (screen
// coordinates): PU_HCONSTRAIN slides it back onto the screen sideways, PU_VCONSTRAIN opens it
// upward when there is no room below, and keeps it on the screen.
POINTL popup_origin(POINTL at, SIZEL menu, SIZEL screen, ULONG fs);

}
