// The system probes: each asks one kernel service and gives a fixed value when it fails.
#include "status/probes.h"

#include "kernel/dos.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/text.h"

#include <cstdio>
#include <cstring>

ULONGLONG ullFPM = 0;
ULONGLONG aullSysInfo[QSV_MAX];

// The line buffer of ScanSystemConfig; the value it returns points into it.
static CHAR Buffer[500];

static char upper_letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

// 0 when the drive cannot be asked, or reports a zero sector or unit size, which would leave
// nothing to multiply; a product beyond 64 bits saturates.
ULONGLONG free_space(char drive)
{
    FSALLOCATEL fsa;
    std::memset(&fsa, 0, sizeof fsa);
    DosError(FERR_DISABLEHARDERR);
    ULONG ulDrive = static_cast<ULONG>(upper_letter(drive) - 64);
    APIRET rc = DosQueryFSInfo(ulDrive, FSIL_ALLOCL, &fsa, sizeof fsa);
    DosError(FERR_ENABLEHARDERR);
    if (rc != NO_ERROR || fsa.cSectorUnit == 0 || fsa.cbSector == 0)
        return 0;
    ULONGLONG unit = 0;
    ULONGLONG bytes = 0;
    if (__builtin_mul_overflow(fsa.cSectorUnit, static_cast<ULONGLONG>(fsa.cbSector), &unit)
        || __builtin_mul_overflow(fsa.cUnitAvail, unit, &bytes))
        return ~0ull;
    return bytes;
}

static bool is_cdfs(char const* name)
{
    static constexpr char const cdfs[] = "CDFS";
    for (int k = 0; k < 4; ++k)
        if (upper_letter(name[k]) != cdfs[k])
            return false;
    return name[4] == '\0';
}

int check_drive(char drive)
{
    CHAR szDeviceName[3] = { drive, ':', '\0' };
    alignas(4) BYTE fsqBuffer[1024];
    ULONG cbBuffer = sizeof fsqBuffer;
    auto* pfsq = reinterpret_cast<PFSQBUFFER2>(fsqBuffer);

    DosError(FERR_DISABLEHARDERR);
    APIRET rc = DosQueryFSAttach(szDeviceName, 0, FSAIL_QUERYNAME, pfsq, &cbBuffer);
    DosError(FERR_ENABLEHARDERR);
    if (rc != NO_ERROR)
        return -1;
    // The driver's name follows the device name and its NUL.
    char const* pszFSDName = reinterpret_cast<char const*>(pfsq->szName) + pfsq->cbName + 1;
    return is_cdfs(pszFSDName) ? -1 : 0;
}

// The search handle is neither continued nor closed; a file not found leaves the zeroed
// record, so its size reads 0.
ULONGLONG file_size(PCSZ name)
{
    FILEFINDBUF3L ffb;
    std::memset(&ffb, 0, sizeof ffb);
    HDIR hdir = HDIR_SYSTEM;
    ULONG cFound = 1;
    DosFindFirst(name, &hdir, FILE_NORMAL, &ffb, sizeof ffb, &cFound, FIL_STANDARDL);
    return ffb.cbFile;
}

// The anchor block only reaches WinUpper; start-up passes NULLHANDLE, before PM exists.
char* ScanSystemConfig(HAB habCaller, PCSZ key)
{
    ULONG ulBootDrive = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &ulBootDrive, sizeof ulBootDrive);

    CHAR szKey[500];
    CopyText(szKey, key ? key : "");
    WinUpper(habCaller, 0, 0, szKey);
    std::size_t cchKey = std::strlen(szKey);

    CHAR szFileName[] = "C:\\CONFIG.SYS";
    szFileName[0] = static_cast<CHAR>(64 + ulBootDrive);
    FILE* file = DosFOpen(szFileName, "r");
    if (!file)
        return nullptr;

    // A line longer than 499 characters arrives in pieces; each is searched as a line.
    while (std::fgets(Buffer, sizeof Buffer, file)) {
        std::size_t n = std::strlen(Buffer);
        if (n > 0 && Buffer[n - 1] == '\n')
            Buffer[n - 1] = '\0';
        WinUpper(habCaller, 0, 0, Buffer);
        char* p = Buffer;
        while (is_blank(*p))
            ++p;
        if (std::strncmp(p, szKey, cchKey) != 0)
            continue;
        p += cchKey;
        while (is_blank(*p))
            ++p;
        if (*p != '=')
            continue;
        ++p;
        while (is_blank(*p))
            ++p;
        std::fclose(file);
        return p;
    }
    std::fclose(file);
    return nullptr;
}

void QuerySystemInfo()
{
    DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_FOREGROUND_PROCESS, aulSysInfo, sizeof aulSysInfo);
    DosQuerySysInfoL(QSV_MAX_PATH_LENGTH, QSV_FOREGROUND_PROCESS, aullSysInfo, sizeof aullSysInfo);
}

// A failed read leaves ullFPM as it was.
void QueryFreePhysicalMemory() { DosMemAvailL(&ullFPM); }
