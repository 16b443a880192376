// One mailbox check apart from the globals: the settings it works on and its time bounds
// in, what it found out.
#pragma once

#include "mail/pop3/dialogue.h"
#include "mail/pop3/link.h"
#include "mail/pop_settings.h"

// Reads the server entry (server_name.h), looks the server up, connects, runs the POP3 or IMAP
// dialogue (inside TLS where the entry asks for it) and closes.
CheckResult CheckMailbox(PopSettings const& pop, CheckLimits const& limits = {});
