// The system probes: plain functions over the kernel services, each with a fixed value
// when the service fails.
#pragma once

#include "pm/types.h"

extern ULONG ulFPM; // free physical memory, bytes; keeps its last value when a read fails

// Free bytes on a drive (letter in either case); 4294967295 for 4 GiB or more.
ULONG free_space(char drive);
// 0 when the drive may be shown (ready, not a CD-ROM), -1 when not.
int check_drive(char drive);
// A file's size in bytes; 0 when no such file is found.
ULONG file_size(PCSZ name);
// The value of the first "key = value" line of the boot drive's CONFIG.SYS, upper-cased;
// nullptr when there is none. Points into a static buffer valid until the next call.
char* ScanSystemConfig(HAB hab, PCSZ key);
// Fills aulSysInfo with all 25 system values.
void QuerySystemInfo();
// Reads the free physical memory into ulFPM.
void QueryFreePhysicalMemory();
