// The Dos entry points: each checks its arguments, answers with the API's error code when
// they are bad, and forwards to the kernel in force. Counts are saturated to 32 bits here,
// except in the services that give them whole. The queries that ask a file system run as
// bounded queries (bounded.h).
#include "kernel/dos.h"

#include "base/clock.h"
#include "base/streams.h"
#include "base/trace.h"
#include "kernel/bounded.h"
#include "kernel/host/host.h"
#include "kernel/kernel.h"
#include "kernel/record_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace kernel {

// Serves the Dos calls, most of them through kernel::current(), so replacing the kernel in force
// changes their answers. Record files go straight to kernel::host instead, and shared memory comes
// from the C heap. Three pieces of state live here: the popup flag, the table of open searches and
// the set of allocated blocks, the last two each behind its own mutex. A search is collected whole
// by DosFindFirst, then dealt out by hand_out across later DosFindNext calls until DosFindClose
// drops it.
static std::atomic<bool> s_hard_error_popups { true };

bool hard_error_popups() { return s_hard_error_popups.load(); }

}

using kernel::saturate;

static bool valid_range(ULONG iStart, ULONG iLast, PVOID pBuf)
{
    if (iStart < 1 || iStart > QSV_MAX || iLast < iStart || iLast > QSV_MAX || !pBuf) {
        TRACE(Warn, "DosQuerySysInfo: bad range %u..%u", iStart, iLast);
        return false;
    }
    return true;
}

// The millisecond count wraps, as a 32-bit counter does; every other count saturates.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf)
{
    if (!valid_range(iStart, iLast, pBuf))
        return ERROR_INVALID_PARAMETER;
    ULONG count = iLast - iStart + 1;
    if (cbBuf < 4 * count)
        return ERROR_BUFFER_OVERFLOW;
    kernel::SystemValues values = kernel::current().all_system_values();
    // All 25 narrowed in one plain loop, then the range copied: 0.37 k instructions a query
    // value by value, 0.15 k now.
    ULONG narrow[QSV_MAX];
    for (std::size_t k = 0; k < QSV_MAX; ++k)
        narrow[k] = saturate(values[k]);
    narrow[QSV_MS_COUNT - 1] = static_cast<ULONG>(values[QSV_MS_COUNT - 1] & 0xFFFFFFFFu);
    std::memcpy(pBuf, narrow + (iStart - 1), 4 * count);
    return NO_ERROR;
}

APIRET DosQuerySysInfoL(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf)
{
    if (!valid_range(iStart, iLast, pBuf))
        return ERROR_INVALID_PARAMETER;
    ULONG count = iLast - iStart + 1;
    if (cbBuf < 8 * count)
        return ERROR_BUFFER_OVERFLOW;
    kernel::SystemValues values = kernel::current().all_system_values();
    std::memcpy(pBuf, &values[iStart - 1], 8 * count);
    return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical)
{
    if (!pdisknum || !plogical)
        return ERROR_INVALID_PARAMETER;
    // One snapshot supplies both results, so the current drive and the drive bits belong to the
    // same moment.
    auto map = kernel::current().drive_map();
    *pdisknum = map.current;
    *plogical = map.bits;
    return NO_ERROR;
}

namespace {

struct FsInfoAnswer {
    APIRET rc;
    kernel::FsAllocation allocation;
};

struct AttachAnswer {
    APIRET rc;
    kernel::FsAttachment attachment;
};

using DriveKey = std::pair<std::uint64_t, ULONG>; // the kernel's serial, the drive

// Never destroyed, like the workers that answer into them.
kernel::BoundedQueries<DriveKey, FsInfoAnswer>& fs_info_queries()
{
    static auto* s_queries = new kernel::BoundedQueries<DriveKey, FsInfoAnswer>(64);
    return *s_queries;
}

kernel::BoundedQueries<DriveKey, AttachAnswer>& attach_queries()
{
    static auto* s_queries = new kernel::BoundedQueries<DriveKey, AttachAnswer>(64);
    return *s_queries;
}

// A drive's allocation; a late answer is the drive's last one, or ERROR_NOT_READY.
APIRET query_allocation(ULONG disknum, kernel::FsAllocation& out)
{
    auto& k = kernel::current();
    if (disknum == 0)
        disknum = k.drive_map().current;
    if (disknum < 1 || disknum > kernel::DriveLetters)
        return ERROR_INVALID_DRIVE;
    if (auto rc = k.fs_info_at_once(disknum, out))
        return *rc;
    auto answer = fs_info_queries().ask(k, { k.serial(), disknum }, [disknum](kernel::Kernel& asked) {
        FsInfoAnswer result {};
        result.rc = asked.fs_info(disknum, result.allocation);
        return result;
    });
    if (!answer.value)
        return ERROR_NOT_READY;
    out = answer.value->allocation;
    return answer.value->rc;
}

}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf)
{
    if (infolevel != FSIL_ALLOC && infolevel != FSIL_ALLOCL)
        return ERROR_INVALID_LEVEL;
    if (!pBuf)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < (infolevel == FSIL_ALLOC ? sizeof(FSALLOCATE) : sizeof(FSALLOCATEL)))
        return ERROR_BUFFER_OVERFLOW;
    kernel::FsAllocation allocation {};
    APIRET rc = query_allocation(disknum, allocation);
    if (rc != NO_ERROR)
        return rc;
    if (infolevel == FSIL_ALLOCL) {
        FSALLOCATEL record {};
        record.cSectorUnit = allocation.sectors_per_unit;
        record.cUnit = allocation.units;
        record.cUnitAvail = allocation.units_available;
        record.cbSector = saturate(allocation.bytes_per_sector);
        std::memcpy(pBuf, &record, sizeof record);
        return NO_ERROR;
    }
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
    // The tests run left to right and stop at the first mismatch, so an empty or one-letter name
    // is never read past its NUL. The cast matters because std::isalpha is undefined for negative
    // char values.
    if (!name || !std::isalpha(static_cast<unsigned char>(name[0])) || name[1] != ':' || name[2] != '\0')
        return 0;
    // "c:" gives 'C' - 'A' + 1 = 3, the 1-based drive number the kernel expects.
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
    // A drive whose file system is late counts as not ready.
    auto& k = kernel::current();
    auto answer = attach_queries().ask(k, { k.serial(), drive }, [drive](kernel::Kernel& asked) {
        AttachAnswer result {};
        result.rc = asked.fs_attach(drive, result.attachment);
        return result;
    });
    if (!answer.fresh)
        return ERROR_NOT_READY;
    if (answer.value->rc != NO_ERROR)
        return answer.value->rc;
    kernel::FsAttachment const& attachment = answer.value->attachment;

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
    // Bit 0x0002 is accepted but changes nothing; any other unknown bit fails the call before the
    // flag is touched. DosError(0) turns the popups off.
    if (error & ~(FERR_ENABLEHARDERR | 0x0002u))
        return ERROR_INVALID_PARAMETER;
    kernel::s_hard_error_popups = (error & FERR_ENABLEHARDERR) != 0;
    return NO_ERROR;
}

// ---- File searches --------------------------------------------------------------------

namespace {

constexpr std::size_t max_name_length = 4096;

// What a search handle has left to give; a search on a name without wild cards finds one
// entry and keeps nothing.
struct Search {
    std::vector<kernel::FileEntry> entries;
    std::size_t next { 0 };
    ULONG level { FIL_STANDARD };
};

// Guards the table and the handle counter together.
std::mutex s_search_lock;
// Allocated once and never deleted, so a call made while static objects are being destroyed still
// finds a live table.
std::map<HDIR, Search>* s_searches = new std::map<HDIR, Search>;
HDIR s_next_search_handle = 0x100;

// A plain loop, as in pattern_of: find_first_of asks memchr once a character.
bool has_wild_cards(std::string_view name)
{
    for (char c : name)
        if (c == '*' || c == '?')
            return true;
    return false;
}

// '*' matches any run of characters, '?' one; letters match without regard to case. "*.*"
// matches every name, with or without a dot, as it always has.
bool matches(std::string_view pattern, std::string_view name)
{
    // Only this exact pattern is rewritten; "*.TXT" still demands its dot.
    if (pattern == "*.*")
        pattern = "*";
    // star is the place of the last '*' passed, and resume is where in the name the text after it
    // was last tried. "A*C" against "ABCC" first pairs its C with the third letter, finds the
    // pattern used up too early, goes back to the star and succeeds with the fourth.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size()
            && (pattern[p] == '?'
                || std::toupper(static_cast<unsigned char>(pattern[p]))
                    == std::toupper(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // Let the last '*' take one more character and retry. Earlier stars need no second
            // look, as the last one can absorb whatever they could.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "A*" matches "A".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A hidden, system or directory entry matches only when the search asks for that attribute.
bool wanted(kernel::FileEntry const& entry, ULONG attributes)
{
    constexpr ULONG optional = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
    // Keeps the optional bits the entry has and the search did not ask for; one is enough to hide
    // it. A hidden directory thus needs both FILE_HIDDEN and FILE_DIRECTORY, while other
    // attributes never exclude an entry.
    return !(entry.attributes & optional & ~attributes);
}

// The characters that end a name's last component, for one lookup a character.
constexpr std::array<bool, 256> component_ends = [] {
    std::array<bool, 256> ends {};
    ends['\\'] = ends['/'] = ends[':'] = true;
    return ends;
}();

// The search's last component: what a listing's entries are matched against. A plain loop:
// find_last_of asks memchr once a character, 350 instructions of the swap file's lookup;
// three comparisons a character took 0.13 k, a table 0.09 k.
std::string_view pattern_of(std::string_view name)
{
    std::size_t cut = name.size();
    while (cut > 0 && !component_ends[static_cast<unsigned char>(name[cut - 1])])
        --cut;
    return name.substr(cut);
}

// A lookup of one file's answer, as a search's entries.
APIRET found_one(APIRET rc, kernel::FileEntry const& entry, ULONG attributes, std::vector<kernel::FileEntry>& out)
{
    if (rc == NO_ERROR && wanted(entry, attributes))
        out.push_back(entry);
    return rc == ERROR_FILE_NOT_FOUND ? NO_ERROR : rc;
}

// The entries a search names: the matching entries of its directory, or the one
// file it names.
APIRET collect(kernel::Kernel& k, PCSZ search, ULONG attributes, std::vector<kernel::FileEntry>& out)
{
    std::string_view name = search;
    std::string_view pattern = pattern_of(name);
    if (!has_wild_cards(pattern)) {
        kernel::FileEntry entry {};
        return found_one(k.find_file(search, entry), entry, attributes, out);
    }
    // "X:" alone is that drive's current directory, as is an empty directory part.
    std::string_view folder = name.substr(0, name.size() - pattern.size());
    bool const current = folder.empty() || folder.back() == ':';
    char dir[max_name_length];
    if (folder.size() + 2 > sizeof dir)
        return ERROR_INVALID_NAME;
    std::snprintf(dir, sizeof dir, "%.*s%s", static_cast<int>(folder.size()), folder.data(), current ? "." : "");
    std::vector<kernel::FileEntry> listing;
    APIRET rc = k.list_directory(dir, listing);
    if (rc != NO_ERROR)
        return rc;
    for (auto const& entry : listing)
        if (matches(pattern, entry.name) && wanted(entry, attributes))
            out.push_back(entry);
    return NO_ERROR;
}

struct FindAnswer {
    APIRET rc;
    std::vector<kernel::FileEntry> entries;
};

using FindKey = std::tuple<std::uint64_t, std::string, ULONG>; // the kernel's serial, the search, its attributes

// A lookup of one file (the swap file, at every refresh) keeps its answer for when it is
// late; a listing keeps few, as they can be large, and gives none when late.
kernel::BoundedQueries<FindKey, FindAnswer>& lookup_queries()
{
    static auto* s_queries = new kernel::BoundedQueries<FindKey, FindAnswer>(64);
    return *s_queries;
}

kernel::BoundedQueries<FindKey, FindAnswer>& listing_queries()
{
    static auto* s_queries = new kernel::BoundedQueries<FindKey, FindAnswer>(4);
    return *s_queries;
}

APIRET collect_bounded(PCSZ search, ULONG attributes, std::vector<kernel::FileEntry>& out)
{
    bool const one_file = !has_wild_cards(pattern_of(search));
    auto& queries = one_file ? lookup_queries() : listing_queries();
    auto& k = kernel::current();
    std::string pattern = search;
    auto answer = queries.ask(k, { k.serial(), pattern, attributes }, [pattern, attributes](kernel::Kernel& asked) {
        FindAnswer result {};
        result.rc = collect(asked, pattern.c_str(), attributes, result.entries);
        return result;
    });
    if (!answer.value || (!answer.fresh && !one_file))
        return ERROR_NOT_READY;
    out = answer.value->entries;
    return answer.value->rc;
}

// A lookup of one file that the kernel answers at once (the swap file's, at every refresh),
// given without a list of entries; nullopt when the search must be collected. The lookup
// costs 1.15 k instructions this way, 1.5 k with a list.
std::optional<APIRET> find_at_once(PCSZ search, ULONG attributes, kernel::FileEntry& entry, bool& found)
{
    if (has_wild_cards(pattern_of(search)))
        return std::nullopt;
    auto rc = kernel::current().find_file_at_once(search, entry);
    if (!rc)
        return std::nullopt;
    found = *rc == NO_ERROR && wanted(entry, attributes);
    return *rc == ERROR_FILE_NOT_FOUND ? NO_ERROR : *rc;
}

// The size fields of a record: whole in the L form, saturated otherwise.
template <class Record> void set_sizes(Record& record, std::uint64_t size)
{
    std::uint64_t allocated = size > UINT64_MAX - 4095 ? size : (size + 4095) / 4096 * 4096;
    if constexpr (std::is_same_v<Record, FILEFINDBUF3L>) {
        record.cbFile = size;
        record.cbFileAlloc = allocated;
    } else {
        record.cbFile = saturate(size);
        record.cbFileAlloc = saturate(allocated);
    }
}

// Fills the buffer with as many of the search's entries as it and the count allow, each
// record aligned to 4 bytes and chained by oNextEntryOffset.
template <class Record>
APIRET hand_out_records(
    std::span<kernel::FileEntry const> entries, std::size_t& next, PVOID buffer, ULONG cbBuf, PULONG pcFileNames)
{
    ULONG const wanted_count = *pcFileNames;
    *pcFileNames = 0;
    if (next >= entries.size())
        return ERROR_NO_MORE_FILES;
    auto* bytes = static_cast<char*>(buffer);
    std::size_t used = 0;
    Record* previous = nullptr;
    while (*pcFileNames < wanted_count && next < entries.size()) {
        auto const& entry = entries[next];
        std::size_t name_length = strnlen(entry.name, sizeof entry.name - 1);
        std::size_t size = offsetof(Record, achName) + name_length + 1;
        if (used + size > cbBuf)
            break;
        auto* found = reinterpret_cast<Record*>(bytes + used);
        std::memset(found, 0, offsetof(Record, achName));
        set_sizes(*found, entry.size);
        found->attrFile = entry.attributes;
        found->cchName = static_cast<UCHAR>(name_length);
        std::memcpy(found->achName, entry.name, name_length);
        found->achName[name_length] = '\0';
        if (previous)
            previous->oNextEntryOffset
                = static_cast<ULONG>(reinterpret_cast<char*>(found) - reinterpret_cast<char*>(previous));
        previous = found;
        used += (size + 3) / 4 * 4;
        ++next;
        ++*pcFileNames;
    }
    return *pcFileNames ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}

APIRET hand_out(std::span<kernel::FileEntry const> entries, std::size_t& next, ULONG level, PVOID buffer, ULONG cbBuf,
    PULONG pcFileNames)
{
    return level == FIL_STANDARDL ? hand_out_records<FILEFINDBUF3L>(entries, next, buffer, cbBuf, pcFileNames)
                                  : hand_out_records<FILEFINDBUF3>(entries, next, buffer, cbBuf, pcFileNames);
}

}

// A name without wild cards finds that one entry; with '*' or '?' in its last component it
// lists the matching entries of the directory, sorted by name, without "." and "..".
APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
    ULONG ulInfoLevel)
{
    if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_STANDARDL)
        return ERROR_INVALID_LEVEL;
    if (!pszFileSpec || !*pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0)
        return ERROR_INVALID_PARAMETER;
    std::size_t const header
        = ulInfoLevel == FIL_STANDARD ? offsetof(FILEFINDBUF3, achName) : offsetof(FILEFINDBUF3L, achName);
    if (cbBuf < header + 1)
        return ERROR_BUFFER_OVERFLOW;
    std::lock_guard guard(s_search_lock);
    if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM && !s_searches->count(*phdir))
        return ERROR_INVALID_HANDLE;
    Search search;
    search.level = ulInfoLevel;
    kernel::FileEntry one;
    bool found = false;
    std::span<kernel::FileEntry const> entries;
    APIRET rc;
    if (auto at_once = find_at_once(pszFileSpec, flAttribute, one, found)) {
        rc = *at_once;
        entries = { &one, found ? 1u : 0u };
    } else {
        rc = collect_bounded(pszFileSpec, flAttribute, search.entries);
        entries = search.entries;
    }
    if (rc == NO_ERROR && entries.empty())
        rc = ERROR_NO_MORE_FILES;
    if (rc == NO_ERROR)
        rc = hand_out(entries, search.next, ulInfoLevel, pfindbuf, cbBuf, pcFileNames);
    else
        *pcFileNames = 0;
    if (rc != NO_ERROR)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_FILES : rc;
    if (*phdir == HDIR_CREATE)
        *phdir = s_next_search_handle++;
    // Only a search with more to give is kept.
    if (search.next < entries.size()) {
        if (entries.data() != search.entries.data())
            search.entries.assign(entries.begin(), entries.end());
        (*s_searches)[*phdir] = std::move(search);
    } else if (*phdir != HDIR_SYSTEM) {
        (*s_searches)[*phdir] = {};
    } else {
        s_searches->erase(*phdir);
    }
    return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames)
{
    if (!pfindbuf || !pcFileNames || *pcFileNames == 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(s_search_lock);
    auto it = s_searches->find(hDir);
    if (it == s_searches->end()) {
        *pcFileNames = 0;
        return hDir == HDIR_SYSTEM ? ERROR_NO_MORE_FILES : ERROR_INVALID_HANDLE;
    }
    Search& search = it->second;
    return hand_out(search.entries, search.next, search.level, pfindbuf, cbBuf, pcFileNames);
}

APIRET DosFindClose(HDIR hDir)
{
    std::lock_guard guard(s_search_lock);
    // The system handle closes successfully even with no search open; any other handle closes once
    // and is invalid after that.
    if (hDir == HDIR_SYSTEM) {
        s_searches->erase(hDir);
        return NO_ERROR;
    }
    return s_searches->erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

FILE* DosFOpen(PCSZ pszFileName, PCSZ pszMode)
{
    if (!pszFileName || !pszMode || !*pszMode)
        return nullptr;
    char mode[8];
    std::size_t n = 0;
    // Drops each 't', so "rt" reaches the kernel as "r", and keeps at most 7 characters to leave
    // room for the NUL.
    for (PCSZ p = pszMode; *p && n + 1 < sizeof mode; ++p)
        if (*p != 't')
            mode[n++] = *p;
    mode[n] = '\0';
    FILE* file = kernel::current().open_file(pszFileName, mode);
    // Only a plain text read gets the folding stream; binary, update and write modes return the
    // kernel's stream as it is.
    bool text_read = mode[0] == 'r' && !std::strchr(mode, '+') && !std::strchr(mode, 'b');
    return file && text_read ? base::open_folding_stream(file) : file;
}

// ---- Memory ---------------------------------------------------------------------------

static std::mutex s_memory_lock;
// Holds the blocks handed out and not yet freed, which lets DosFreeMem refuse a foreign pointer
// without touching it.
static std::unordered_set<void*>* s_memory_blocks = new std::unordered_set<void*>;

// Plain heap memory: the only user hands it to the clipboard, within this process.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ, ULONG cb, ULONG flag)
{
    if (!ppb || cb == 0 || !(flag & PAG_COMMIT))
        return ERROR_INVALID_PARAMETER;
    // The block starts zeroed. The name argument is ignored, so a block cannot be found again by
    // name.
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
        // The entry goes before the memory does. Were the order reversed, another thread could be
        // given the same address in between, and this erase would remove its entry.
        if (!pb || s_memory_blocks->erase(pb) == 0)
            return ERROR_INVALID_PARAMETER;
    }
    std::free(pb);
    return NO_ERROR;
}

APIRET DosMemAvailL(PULONGLONG pullAvailMem)
{
    if (!pullAvailMem)
        return ERROR_INVALID_PARAMETER;
    auto available = kernel::current().free_physical_memory();
    if (!available)
        return ERROR_ACCESS_DENIED;
    *pullAvailMem = *available;
    return NO_ERROR;
}

APIRET16 DosMemAvail(PULONG pulAvailMem)
{
    if (!pulAvailMem)
        return ERROR_INVALID_PARAMETER;
    auto available = kernel::current().free_physical_memory();
    // An unknown amount is an error here, unlike QSV_TOTAVAILMEM, which reports 0.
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
    if (copied == sizeof info)
        std::memcpy(pci, &info, sizeof info); // the whole record, as a caller asks: no memcpy call
    else
        std::memcpy(pci, &info, copied);
    if (pcbActual)
        *pcbActual = copied;
    return NO_ERROR;
}

// ---- The clock ----------------------------------------------------------------------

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

// ---- Record files -----------------------------------------------------------------------

static APIRET record_file_error(int error)
{
    // Takes errno values. Quota and file size limits count as a full disk, and any error not
    // listed becomes ERROR_ACCESS_DENIED.
    switch (error) {
    case 0:
        return NO_ERROR;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

APIRET DosReadRecordFile(PCSZ pszName, PVOID pBuf, ULONG cbBuf, PULONG pcbRead)
{
    if (!pszName || !*pszName || (cbBuf && !pBuf))
        return ERROR_INVALID_PARAMETER;
    std::size_t read_bytes = 0;
    // This asks the host directly, so a fake kernel in force does not redirect record files.
    APIRET rc = record_file_error(kernel::host::read_record_file(pszName, pBuf, cbBuf, read_bytes));
    // The count is stored on failure too, and is 0 unless the host set it.
    if (pcbRead)
        *pcbRead = static_cast<ULONG>(read_bytes);
    return rc;
}

APIRET DosSaveRecordFile(PCSZ pszName, void const* pBuf, ULONG cbBuf)
{
    // A null buffer is allowed with length 0, which passes an empty record on to the host.
    if (!pszName || !*pszName || (cbBuf && !pBuf))
        return ERROR_INVALID_PARAMETER;
    return record_file_error(kernel::host::save_record_file(pszName, pBuf, cbBuf));
}
