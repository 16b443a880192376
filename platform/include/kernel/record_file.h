// Record files: a fixed-size record kept whole in a file of its own, read once at start and
// saved whole, so that a failed save never leaves less than the file held before.
#pragma once

#include "kernel/dos.h"

inline constexpr APIRET ERROR_DISK_FULL = 112;

// Reads up to cbBuf bytes of the file in one read and sets *pcbRead. Anything but a regular
// file that can be read (missing, a directory, a FIFO, no permission) fails, and the file is
// then never replaced by DosSaveRecordFile. Never blocks.
APIRET DosReadRecordFile(PCSZ pszName, PVOID pBuf, ULONG cbBuf, PULONG pcbRead);
// Replaces the file with the record, atomically and keeping its mode, owner and the links that
// lead to it; a new file gets read and write access for its owner only. Fails, leaving the
// file as it was, where the user could not write it or it could not be read at start.
APIRET DosSaveRecordFile(PCSZ pszName, void const* pBuf, ULONG cbBuf);
