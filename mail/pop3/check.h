// One mailbox check apart from the globals: the settings it works on and its time bounds
// in, what it found out.
#pragma once

#include "mail/pop3/dialogue.h"
#include "mail/pop3/link.h"
#include "mail/pop_settings.h"

// The port on which the dialogue runs inside TLS; on every other port it is plain.
inline constexpr USHORT PopTlsPort = 995;

// Looks the server up, connects, runs the dialogue (inside TLS on port 995) and closes.
CheckResult CheckMailbox(PopSettings const& pop, CheckLimits const& limits = {});
