// The Dos entry points: each checks its arguments, answers with the API's error code when
// they are bad, and forwards to the kernel in force. Counts are saturated to 32 bits here.
#include "kernel/dos.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unordered_set>

#include "base/clock.h"
#include "base/streams.h"
#include "base/trace.h"
#include "kernel/kernel.h"

namespace kernel {

static std::atomic<bool> s_hard_error_popups { true };

bool hard_error_popups() { return s_hard_error_popups.load(); }

}

using kernel::saturate;

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf)
{
    if (iStart < 1 || iStart > QSV_MAX || iLast < iStart || iLast > QSV_MAX || !pBuf) {
        TRACE(Warn, "DosQuerySysInfo: bad range %u..%u", iStart, iLast);
        return ERROR_INVALID_PARAMETER;
    }
    ULONG count = iLast - iStart + 1;
    if (cbBuf < 4 * count)
        return ERROR_BUFFER_OVERFLOW;
    auto& k = kernel::current();
    kernel::SystemValues values = k.system_values();
    auto wanted = [&](ULONG index) { return index >= iStart && index <= iLast; };
    if (wanted(QSV_MS_COUNT))
        values[QSV_MS_COUNT - 1] = static_cast<ULONG>(k.ms_since_boot() & 0xFFFFFFFFu);
    if (wanted(QSV_TOTAVAILMEM))
        values[QSV_TOTAVAILMEM - 1] = saturate(k.total_available_memory().value_or(0));
    std::memcpy(pBuf, &values[iStart - 1], 4 * count);
    return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical)
{
    if (!pdisknum || !plogical)
        return ERROR_INVALID_PARAMETER;
    auto map = kernel::current().drive_map();
    *pdisknum = map.current;
    *plogical = map.bits;
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf)
{
    if (infolevel != FSIL_ALLOC)
        return ERROR_INVALID_LEVEL;
    if (!pBuf)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < sizeof(FSALLOCATE))
        return ERROR_BUFFER_OVERFLOW;
    auto& k = kernel::current();
    if (disknum == 0)
        disknum = k.drive_map().current;
    if (disknum < 1 || disknum > kernel::DriveLetters)
        return ERROR_INVALID_DRIVE;
    kernel::FsAllocation allocation {};
    APIRET rc = k.fs_info(disknum, allocation);
    if (rc != NO_ERROR)
        return rc;
    FSALLOCATE record {};
    record.idFileSystem = 0;
    record.cSectorUnit = saturate(allocation.sectors_per_unit);
    record.cUnit = saturate(allocation.units);
    record.cUnitAvail = saturate(allocation.units_available);
    record.cbSector = static_cast<USHORT>(std::min<std::uint64_t>(allocation.bytes_per_sector, 0xFFFF));
    std::memcpy(pBuf, &record, sizeof record);
    return NO_ERROR;
}

// "C:" (either case); 0 for anything else.
static ULONG drive_of_device(PCSZ name)
{
    if (!name || !std::isalpha(static_cast<unsigned char>(name[0])) || name[1] != ':' || name[2] != '\0')
        return 0;
    return static_cast<ULONG>(std::toupper(static_cast<unsigned char>(name[0])) - 'A' + 1);
}

// The record is followed by szName and its NUL, then szFSDName and its NUL; no attach data.
APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb, PULONG pcbBuffLength)
{
    if (ulFSAInfoLevel != FSAIL_QUERYNAME)
        return ERROR_INVALID_LEVEL;
    if (!pszDeviceName || !pfsqb || !pcbBuffLength)
        return ERROR_INVALID_PARAMETER;
    ULONG drive = drive_of_device(pszDeviceName);
    if (drive == 0)
        return ERROR_INVALID_DRIVE;
    kernel::FsAttachment attachment {};
    APIRET rc = kernel::current().fs_attach(drive, attachment);
    if (rc != NO_ERROR)
        return rc;

    char name[3] = { static_cast<char>('A' + drive - 1), ':', '\0' };
    std::size_t fsd_length = strnlen(attachment.fsd_name, sizeof attachment.fsd_name - 1);
    std::size_t header = offsetof(FSQBUFFER2, szName);
    std::size_t needed = header + 2 + 1 + fsd_length + 1;
    if (*pcbBuffLength < needed)
        return ERROR_BUFFER_OVERFLOW;
    pfsqb->iType = attachment.type;
    pfsqb->cbName = 2;
    pfsqb->cbFSDName = static_cast<USHORT>(fsd_length);
    pfsqb->cbFSAData = 0;
    auto* bytes = reinterpret_cast<char*>(pfsqb) + header;
    std::memcpy(bytes, name, 3);
    std::memcpy(bytes + 3, attachment.fsd_name, fsd_length);
    bytes[3 + fsd_length] = '\0';
    *pcbBuffLength = static_cast<ULONG>(needed);
    return NO_ERROR;
}

APIRET DosError(ULONG error)
{
    if (error & ~(FERR_ENABLEHARDERR | 0x0002u))
        return ERROR_INVALID_PARAMETER;
    kernel::s_hard_error_popups = (error & FERR_ENABLEHARDERR) != 0;
    return NO_ERROR;
}

static std::atomic<HDIR> s_next_search_handle { 0x100 };

// One entry per call: the kernel looks names up one at a time. A hidden, system or
// directory entry matches only when flAttribute asks for that attribute.
APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel)
{
    if (ulInfoLevel != FIL_STANDARD)
        return ERROR_INVALID_LEVEL;
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < offsetof(FILEFINDBUF3, achName) + 1)
        return ERROR_BUFFER_OVERFLOW;
    if (*phdir == HDIR_CREATE)
        *phdir = s_next_search_handle++;

    kernel::FileEntry entry {};
    APIRET rc = kernel::current().find_file(pszFileSpec, entry);
    constexpr ULONG optional = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
    if (rc == NO_ERROR && (entry.attributes & optional & ~flAttribute))
        rc = ERROR_FILE_NOT_FOUND;
    if (rc != NO_ERROR) {
        *pcFileNames = 0;
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_FILES : rc;
    }
    std::size_t name_length = strnlen(entry.name, sizeof entry.name - 1);
    if (cbBuf < offsetof(FILEFINDBUF3, achName) + name_length + 1)
        return ERROR_BUFFER_OVERFLOW;

    auto* found = static_cast<FILEFINDBUF3*>(pfindbuf);
    std::memset(found, 0, offsetof(FILEFINDBUF3, achName));
    found->cbFile = saturate(entry.size);
    found->cbFileAlloc = saturate((entry.size + 4095) / 4096 * 4096);
    found->attrFile = entry.attributes;
    found->cchName = static_cast<UCHAR>(name_length);
    std::memcpy(found->achName, entry.name, name_length);
    found->achName[name_length] = '\0';
    *pcFileNames = 1;
    return NO_ERROR;
}

// Searches keep no state between calls, so there is nothing to release.
APIRET DosFindClose(HDIR) { return NO_ERROR; }

FILE* DosFOpen(PCSZ pszFileName, PCSZ pszMode)
{
    if (!pszFileName || !pszMode || !*pszMode)
        return nullptr;
    char mode[8];
    std::size_t n = 0;
    for (PCSZ p = pszMode; *p && n + 1 < sizeof mode; ++p)
        if (*p != 't')
            mode[n++] = *p;
    mode[n] = '\0';
    FILE* file = kernel::current().open_file(pszFileName, mode);
    bool text_read = mode[0] == 'r' && !std::strchr(mode, '+') && !std::strchr(mode, 'b');
    return file && text_read ? base::open_folding_stream(file) : file;
}

// ---- Memory ---------------------------------------------------------------------------

static std::mutex s_memory_lock;
static std::unordered_set<void*>* s_memory_blocks = new std::unordered_set<void*>;

// Plain heap memory: the only user hands it to the clipboard, within this process.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ, ULONG cb, ULONG flag)
{
    if (!ppb || cb == 0 || !(flag & PAG_COMMIT))
        return ERROR_INVALID_PARAMETER;
    void* block = std::calloc(1, cb);
    if (!block)
        return ERROR_NOT_ENOUGH_MEMORY;
    {
        std::lock_guard guard(s_memory_lock);
        s_memory_blocks->insert(block);
    }
    *ppb = block;
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb)
{
    {
        std::lock_guard guard(s_memory_lock);
        if (!pb || s_memory_blocks->erase(pb) == 0)
            return ERROR_INVALID_PARAMETER;
    }
    std::free(pb);
    return NO_ERROR;
}

APIRET16 DosMemAvail(PULONG pulAvailMem)
{
    if (!pulAvailMem)
        return ERROR_INVALID_PARAMETER;
    auto available = kernel::current().free_physical_memory();
    if (!available)
        return ERROR_ACCESS_DENIED;
    *pulAvailMem = saturate(*available);
    return NO_ERROR;
}

// ---- Country settings -----------------------------------------------------------------

// Only the current country is known: country 0 (or its own number) and code page 0 (or its
// own). Copies at most cb bytes of the record.
APIRET DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual)
{
    if (!pcc || !pci || cb == 0)
        return ERROR_INVALID_PARAMETER;
    auto country = kernel::current().country_info();
    if (!country)
        return ERROR_ACCESS_DENIED;
    if ((pcc->country != 0 && pcc->country != country->country)
        || (pcc->codepage != 0 && pcc->codepage != country->codepage))
        return ERROR_INVALID_PARAMETER;
    COUNTRYINFO info {};
    info.country = country->country;
    info.codepage = country->codepage;
    info.fsDateFmt = static_cast<ULONG>(country->date_order);
    std::memcpy(info.szCurrency, "$", 2);
    info.szThousandsSeparator[0] = country->thousands;
    info.szDecimal[0] = country->decimal;
    info.szDateSeparator[0] = country->date_separator;
    info.szTimeSeparator[0] = country->time_separator;
    info.fsCurrencyFmt = 0;
    info.cDecimalPlace = 2;
    info.fsTimeFmt = country->time_format;
    info.szDataSeparator[0] = ',';
    ULONG copied = std::min<ULONG>(cb, sizeof info);
    std::memcpy(pci, &info, copied);
    if (pcbActual)
        *pcbActual = copied;
    return NO_ERROR;
}

// ---- Threads and the clock ------------------------------------------------------------

namespace {

struct ThreadStart {
    PFNTHREAD function;
    ULONG param;
};

void* thread_main(void* argument)
{
    auto* start = static_cast<ThreadStart*>(argument);
    ThreadStart copy = *start;
    delete start;
    copy.function(copy.param);
    return nullptr;
}

}

static std::atomic<TID> s_next_tid { 2 };

// Detached: a thread is never joined. The host's resolver needs more than the small stacks
// such programs ask for.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG, ULONG cbStack)
{
    if (!ptid || !pfn)
        return ERROR_INVALID_PARAMETER;
    constexpr std::size_t MinimumStack = 256 * 1024;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return ERROR_MAX_THRDS_REACHED;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, std::max<std::size_t>(cbStack, MinimumStack));
    auto* start = new (std::nothrow) ThreadStart { pfn, param };
    pthread_t thread;
    int rc = start ? pthread_create(&thread, &attributes, thread_main, start) : ENOMEM;
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete start;
        return ERROR_MAX_THRDS_REACHED;
    }
    *ptid = s_next_tid++;
    return NO_ERROR;
}

time_t DosTime(time_t* pt)
{
    time_t now = kernel::current().time_of_day();
    if (pt)
        *pt = now;
    return now;
}

APIRET DosLocalTime(time_t t, tm* ptm)
{
    if (!ptm)
        return ERROR_INVALID_PARAMETER;
    return base::local_time(t, *ptm) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}
