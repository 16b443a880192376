// Finds the executable's resources by type and id.
#pragma once

#include "pm/win.h"

namespace base {

// The resource's data (a PICTURE, MENUDEF or DLGDEF by type), or nullptr.
void const* find_resource(ULONG type, ULONG id);

}
