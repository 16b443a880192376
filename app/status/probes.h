// The system probes: plain functions over the kernel services, each with a fixed value
// when the service fails. Byte counts and the up time are 64-bit; the kernel answers the
// probes that ask a file system within a bound, so none of them can stop the window thread.
#pragma once

#include "kernel/dos.h"
#include "pm/types.h"

extern ULONGLONG ullFPM; // free physical memory, bytes; keeps its last value when a read fails
extern ULONGLONG aullSysInfo[QSV_MAX]; // system values 1 to 25, whole, beside aulSysInfo

// Free bytes on a drive (letter in either case); 0 when the drive cannot be asked. A drive
// whose file system is late gives its last figure.
ULONGLONG free_space(char drive);
// 0 when the drive may be shown (ready, not a CD-ROM), -1 when not; a drive whose file
// system is late is not ready.
int check_drive(char drive);
// A file's size in bytes; 0 when no such file is found.
ULONGLONG file_size(PCSZ name);
// The value of the first "key = value" line of the boot drive's CONFIG.SYS, upper-cased;
// nullptr when there is none. Points into a static buffer valid until the next call.
char* ScanSystemConfig(HAB hab, PCSZ key);
// Fills aulSysInfo and aullSysInfo with all 25 system values.
void QuerySystemInfo();
// Reads the free physical memory into ullFPM.
void QueryFreePhysicalMemory();
