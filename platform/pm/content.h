// What a built-in control draws, where that is less than its rectangle: painting clips the
// control to it, what lies below shows around it, and the dialog manager fits controls to it.
#pragma once

#include "pm/types.h"

namespace pm {

// content in window coordinates (it may reach past the window where a text wants more room),
// nullptr for the whole rectangle; leading: its top rows that other controls may cover, a
// text's room for accents. False for a bad window.
bool set_content(HWND hwnd, RECTL const* content, LONG leading = 0);

}
