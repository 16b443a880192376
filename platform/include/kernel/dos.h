// The kernel services: system values, drives and file systems, file search, memory,
// country settings, threads, the clock and the C runtime's view of OS/2 file names.
#pragma once

#include "pm/types.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

using ULONGLONG = std::uint64_t;
using PULONGLONG = ULONGLONG*;

// ---- Return codes ---------------------------------------------------------------------
inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_INVALID_HANDLE = 6;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_DRIVE = 15;
inline constexpr APIRET ERROR_NO_MORE_FILES = 18;
inline constexpr APIRET ERROR_NOT_READY = 21;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
inline constexpr APIRET ERROR_INVALID_LEVEL = 124;
inline constexpr APIRET ERROR_INVALID_NAME = 123;
inline constexpr APIRET ERROR_MAX_THRDS_REACHED = 164;

// ---- System values --------------------------------------------------------------------
inline constexpr ULONG QSV_MAX_PATH_LENGTH = 1;
inline constexpr ULONG QSV_MAX_TEXT_SESSIONS = 2;
inline constexpr ULONG QSV_MAX_PM_SESSIONS = 3;
inline constexpr ULONG QSV_MAX_VDM_SESSIONS = 4;
inline constexpr ULONG QSV_BOOT_DRIVE = 5;
inline constexpr ULONG QSV_DYN_PRI_VARIATION = 6;
inline constexpr ULONG QSV_MAX_WAIT = 7;
inline constexpr ULONG QSV_MIN_SLICE = 8;
inline constexpr ULONG QSV_MAX_SLICE = 9;
inline constexpr ULONG QSV_PAGE_SIZE = 10;
inline constexpr ULONG QSV_VERSION_MAJOR = 11;
inline constexpr ULONG QSV_VERSION_MINOR = 12;
inline constexpr ULONG QSV_VERSION_REVISION = 13;
inline constexpr ULONG QSV_MS_COUNT = 14;
inline constexpr ULONG QSV_TIME_LOW = 15;
inline constexpr ULONG QSV_TIME_HIGH = 16;
inline constexpr ULONG QSV_TOTPHYSMEM = 17;
inline constexpr ULONG QSV_TOTRESMEM = 18;
inline constexpr ULONG QSV_TOTAVAILMEM = 19;
inline constexpr ULONG QSV_MAXPRMEM = 20;
inline constexpr ULONG QSV_MAXSHMEM = 21;
inline constexpr ULONG QSV_TIMER_INTERVAL = 22;
inline constexpr ULONG QSV_MAX_COMP_LENGTH = 23;
inline constexpr ULONG QSV_FOREGROUND_FS_SESSION = 24;
inline constexpr ULONG QSV_FOREGROUND_PROCESS = 25;
inline constexpr ULONG QSV_MAX = QSV_FOREGROUND_PROCESS;

// Copies values iStart..iLast (1-based) into pBuf, 4 bytes each: QSV_MS_COUNT wraps at 2^32,
// the memory values saturate at 4294967295.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
// The same values, 8 bytes each, whole: QSV_MS_COUNT does not wrap, no count saturates.
APIRET DosQuerySysInfoL(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// ---- Drives and file systems ------------------------------------------------------------
inline constexpr ULONG FERR_DISABLEHARDERR = 0x0000;
inline constexpr ULONG FERR_ENABLEHARDERR = 0x0001;
inline constexpr ULONG FSIL_ALLOC = 1;
inline constexpr ULONG FSIL_ALLOCL = 11; // FSALLOCATEL, with 64-bit counts
inline constexpr ULONG FSAIL_QUERYNAME = 1;

inline constexpr USHORT FSAT_LOCALDRV = 3;
inline constexpr USHORT FSAT_REMOTEDRV = 4;

#pragma pack(push, 1)
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
};
static_assert(sizeof(FSALLOCATE) == 18);

// Followed in the buffer by szName, its NUL, szFSDName, its NUL, then the attach data.
struct FSQBUFFER2 {
    USHORT iType;
    USHORT cbName;
    USHORT cbFSDName;
    USHORT cbFSAData;
    UCHAR szName[1];
    UCHAR szFSDName[1];
    UCHAR rgFSAData[1];
};

struct FDATE {
    USHORT value; // day 0-4, month 5-8, year since 1980 9-15
};
struct FTIME {
    USHORT value; // twosecs 0-4, minutes 5-10, hours 11-15
};

struct FILEFINDBUF3 {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[256];
};
static_assert(sizeof(FILEFINDBUF3) == 285);

// FILEFINDBUF3 with 64-bit sizes, for FIL_STANDARDL. Packed like the records it stands beside,
// so its sizes are read by value.
struct FILEFINDBUF3L {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONGLONG cbFile;
    ULONGLONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[256];
};
static_assert(sizeof(FILEFINDBUF3L) == 293);
#pragma pack(pop)

// FSALLOCATE with 64-bit counts, for FSIL_ALLOCL; aligned as its counts are.
struct FSALLOCATEL {
    ULONG idFileSystem;
    ULONG cbSector;
    ULONGLONG cSectorUnit;
    ULONGLONG cUnit;
    ULONGLONG cUnitAvail;
};
static_assert(sizeof(FSALLOCATEL) == 32);

using PFSALLOCATE = FSALLOCATE*;
using PFSALLOCATEL = FSALLOCATEL*;
using PFSQBUFFER2 = FSQBUFFER2*;
using PFILEFINDBUF3 = FILEFINDBUF3*;
using PFILEFINDBUF3L = FILEFINDBUF3L*;

// Drive numbers: 0 the current drive, 1 A:, 2 B:, 3 C: ...
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);

// The queries that ask a file system itself (DosQueryFSInfo, DosQueryFSAttach and
// DosFindFirst) run on a worker thread and are waited for a bounded time (about 200 ms). A
// late DosQueryFSInfo gives the drive's last answer, or ERROR_NOT_READY when it has none; a
// late DosQueryFSAttach gives ERROR_NOT_READY; a late DosFindFirst for one file gives that
// file's last answer, a late listing ERROR_NOT_READY. A query that has not returned is not
// started again until it does; until then the same answers come at once.

// FSIL_ALLOC fills an FSALLOCATE, its counts saturated to 32 bits; FSIL_ALLOCL an FSALLOCATEL.
APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);
// ERROR_NOT_READY also for a drive whose file system does not answer.
APIRET DosQueryFSAttach(
    PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb, PULONG pcbBuffLength);
// FERR_DISABLEHARDERR: a drive that is not ready fails quietly instead of asking the user.
APIRET DosError(ULONG error);

// ---- Files ----------------------------------------------------------------------------
inline constexpr HDIR HDIR_SYSTEM = 1;
inline constexpr HDIR HDIR_CREATE = 0xFFFFFFFF;
inline constexpr ULONG FILE_NORMAL = 0x0000;
inline constexpr ULONG FILE_READONLY = 0x0001;
inline constexpr ULONG FILE_HIDDEN = 0x0002;
inline constexpr ULONG FILE_SYSTEM = 0x0004;
inline constexpr ULONG FILE_DIRECTORY = 0x0010;
inline constexpr ULONG FILE_ARCHIVED = 0x0020;
inline constexpr ULONG FIL_STANDARD = 1;
inline constexpr ULONG FIL_STANDARDL = 11; // FILEFINDBUF3L records

// Finds the entries a name stands for: '*' and '?' in its last component match any run of
// characters and any one. Hidden, system and directory entries come only when flAttribute
// asks for them. As many entries as *pcFileNames asks and cbBuf holds are returned, chained
// by oNextEntryOffset; DosFindNext gives the rest, in the same records. HDIR_CREATE makes a
// new search handle.
APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
    ULONG ulInfoLevel);
APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames);
APIRET DosFindClose(HDIR hDir);

// The C runtime's fopen for OS/2 names (X:\DIR\FILE, \DIR, relative). In text mode (no "b")
// a CR LF line end reads as one newline.
FILE* DosFOpen(PCSZ pszFileName, PCSZ pszMode);

// ---- Memory ---------------------------------------------------------------------------
inline constexpr ULONG PAG_READ = 0x0001;
inline constexpr ULONG PAG_WRITE = 0x0002;
inline constexpr ULONG PAG_EXECUTE = 0x0004;
inline constexpr ULONG PAG_COMMIT = 0x0010;
inline constexpr ULONG OBJ_GIVEABLE = 0x0200;
inline constexpr ULONG OBJ_GETTABLE = 0x0100;

APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);
// Free physical memory in bytes, saturated at 4294967295.
APIRET16 DosMemAvail(PULONG pulAvailMem);
// Free physical memory in bytes, whole.
APIRET DosMemAvailL(PULONGLONG pullAvailMem);

// ---- Country settings -----------------------------------------------------------------
#pragma pack(push, 1)
struct COUNTRYCODE {
    ULONG country; // 0: the current country
    ULONG codepage; // 0: the current code page
};
struct COUNTRYINFO {
    ULONG country;
    ULONG codepage;
    ULONG fsDateFmt; // 0 month-day-year, 1 day-month-year, 2 year-month-day
    CHAR szCurrency[5];
    CHAR szThousandsSeparator[2];
    CHAR szDecimal[2];
    CHAR szDateSeparator[2];
    CHAR szTimeSeparator[2];
    UCHAR fsCurrencyFmt;
    UCHAR cDecimalPlace;
    UCHAR fsTimeFmt; // 0 12-hour clock, 1 24-hour clock
    USHORT abReserved1[2];
    CHAR szDataSeparator[2];
    USHORT abReserved2[5];
};
static_assert(sizeof(COUNTRYINFO) == 44);
#pragma pack(pop)
using PCOUNTRYCODE = COUNTRYCODE*;
using PCOUNTRYINFO = COUNTRYINFO*;

APIRET DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual);

// ---- Threads and the clock --------------------------------------------------------------
using PFNTHREAD = void (*)(ULONG);
inline constexpr ULONG CREATE_READY = 0;

// Starts a thread that runs pfn(param); cbStack is raised to what the host needs (256 KiB).
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
// How many more files or sockets the process can open now under its limit (RLIMIT_NOFILE).
APIRET DosQueryFreeFileHandles(PULONG pcFree);

// The time of day in seconds since 1970, as time() gives it; tests run it on a manual clock.
time_t DosTime(time_t* pt);
// The local date and time (TZ applies) of t, a time DosTime gave, into *ptm.
// ERROR_INVALID_PARAMETER when ptm is null or t cannot be broken down; *ptm is then all zero.
APIRET DosLocalTime(time_t t, tm* ptm);
