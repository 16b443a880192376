// The four settings a mailbox check works with, taken and stored in one step, so that a
// check running on its own thread sees either all old values or all new ones.
#pragma once

#include "pm/types.h"

struct PopSettings {
    CHAR szPopServer[128];
    USHORT usPopPort;
    CHAR szPopUser[64];
    CHAR szPopPassword[16];
};

// A copy of myset's four POP3 fields, taken under the lock (any thread).
PopSettings PopSettingsSnapshot();
// Writes the four fields into myset under the same lock (the window thread: Apply).
void StorePopSettings(PopSettings const& pop);
