// The table-driven kernel for tests.
#include "kernel/fake/fake_kernel.h"

#include "base/clock.h"
#include "base/streams.h"
#include "base/verify.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kernel {

// Answers kernel queries from in-memory tables that a test fills through set_drive, set_file and
// the public fields. File names go through key_of both when stored and when looked up, so the two
// meet on one spelling. fs_info, fs_attach, find_file and list_directory first pass
// wait_while_hung, which holds the calling thread while its drive is marked hung. m_hang_lock
// guards only the hang flags and the count of held queries, not the tables. FakeKernelScope
// installs such a kernel as the current one and later restores its predecessor.
FakeKernel::Drive FakeKernel::Drive::disk(std::string fs, std::uint64_t units_available, std::uint64_t units)
{
    Drive drive;
    drive.present = true;
    drive.ready = true;
    drive.fs_name = std::move(fs);
    // A total of zero stands for twice the free units: 262144 free gives 524288 in all, a
    // half-full disk.
    drive.allocation = { 8, units ? units : units_available * 2, units_available, 512 };
    return drive;
}

FakeKernel::Drive FakeKernel::Drive::cdrom()
{
    // The total is passed explicitly because doubling zero free units would give an empty disc.
    Drive drive = disk("CDFS", 0, 300000);
    drive.allocation.sectors_per_unit = 4;
    return drive;
}

FakeKernel::Drive FakeKernel::Drive::no_medium()
{
    // ready stays false, so drive_map shows the letter while fs_info and fs_attach answer
    // ERROR_NOT_READY.
    Drive drive;
    drive.present = true;
    return drive;
}

FakeKernel::Drive FakeKernel::Drive::network(std::string fs, std::uint64_t units_available)
{
    Drive drive = disk(std::move(fs), units_available);
    drive.type = FSAT_REMOTEDRV;
    return drive;
}

// A system with two diskette drives without a medium and one HPFS disk C: with 1 GiB free.
FakeKernel::FakeKernel()
{
    values.fill(0);
    // QSV numbers count from one and the array from zero, hence the - 1 on each index.
    values[QSV_MAX_PATH_LENGTH - 1] = 260;
    values[QSV_BOOT_DRIVE - 1] = 3;
    values[QSV_PAGE_SIZE - 1] = 4096;
    values[QSV_VERSION_MAJOR - 1] = 20;
    values[QSV_VERSION_MINOR - 1] = 45;
    values[QSV_TIMER_INTERVAL - 1] = 310;
    values[QSV_MAX_COMP_LENGTH - 1] = 255;
    drive('A') = Drive::no_medium();
    drive('B') = Drive::no_medium();
    drive('C') = Drive::disk("HPFS", 262144);
    set_country(DateOrder::MonthDayYear, '/', 1);
}

FakeKernel::~FakeKernel()
{
    {
        // The lock ends with this block, before the wait below: a held query must retake it to
        // wake up and leave.
        std::lock_guard guard(m_hang_lock);
        std::fill(std::begin(m_hung), std::end(m_hung), false);
    }
    m_hang_changed.notify_all();
    wait_for_queries();
}

void FakeKernel::hang(char letter)
{
    int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    VERIFY(index >= 0 && index < static_cast<int>(DriveLetters));
    std::lock_guard guard(m_hang_lock);
    // Holds only queries that arrive from now on; one already past its check runs to its answer.
    m_hung[index] = true;
}

void FakeKernel::release()
{
    {
        std::lock_guard guard(m_hang_lock);
        std::fill(std::begin(m_hung), std::end(m_hung), false);
    }
    m_hang_changed.notify_all();
    wait_for_queries();
}

unsigned FakeKernel::hanging()
{
    std::lock_guard guard(m_hang_lock);
    return m_hanging;
}

void FakeKernel::wait_while_hung(ULONG drive)
{
    // Numbers outside the table return at once, which keeps the index below valid and leaves the
    // error code to the caller.
    if (drive < 1 || drive > DriveLetters)
        return;
    std::unique_lock guard(m_hang_lock);
    if (!m_hung[drive - 1])
        return;
    ++m_hanging;
    m_hang_changed.notify_all();
    // Waiting gives up the lock, so release() can clear the flag. The condition is tested again on
    // each wake-up, since the notification above also wakes queries held on other drives.
    m_hang_changed.wait(guard, [&] { return !m_hung[drive - 1]; });
    --m_hanging;
}

FakeKernel::Drive& FakeKernel::drive(char letter)
{
    int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    VERIFY(index >= 0 && index < static_cast<int>(DriveLetters));
    return drive_table[index];
}

void FakeKernel::set_drive(char letter, Drive value) { drive(letter) = std::move(value); }

// With C: current, "config.sys" becomes "C:\CONFIG.SYS", and "c:os2/x" becomes "C:\OS2\X". A name
// without a leading separator counts from the drive's top, as there is no current directory here.
// Dots and trailing separators are kept as they are.
std::string FakeKernel::key_of(std::string const& name) const
{
    std::string key;
    std::size_t at = 0;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        at = 2;
    } else {
        key += static_cast<char>('A' + current_drive - 1);
    }
    key += ":";
    if (at >= name.size() || (name[at] != '\\' && name[at] != '/'))
        key += "\\";
    for (; at < name.size(); ++at) {
        char c = name[at] == '/' ? '\\' : name[at];
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

void FakeKernel::set_file(std::string const& name, std::string content, ULONG attributes)
{
    files[key_of(name)] = File { std::move(content), std::nullopt, attributes };
}

void FakeKernel::set_file_size(std::string const& name, std::uint64_t size, ULONG attributes)
{
    // Only the reported size is set; the content stays empty, so a huge file costs no memory.
    files[key_of(name)] = File { {}, size, attributes };
}

void FakeKernel::remove_file(std::string const& name) { files.erase(key_of(name)); }

void FakeKernel::set_country(DateOrder order, char separator, UCHAR time_format)
{
    country = Country { 1, 850, order, separator, ':', time_format, '.', ',' };
}

std::uint64_t FakeKernel::ms_since_boot() { return base::clock().boot_ms(); }
std::time_t FakeKernel::time_of_day() { return base::clock().wall_time(); }

DriveMap FakeKernel::drive_map()
{
    DriveMap map { current_drive, 0 };
    // Bit 0 is A:, so the default drives A:, B: and C: give 0x7.
    for (ULONG k = 0; k < DriveLetters; ++k)
        if (drive_table[k].present)
            map.bits |= 1u << k;
    return map;
}

APIRET FakeKernel::fs_info(ULONG number, FsAllocation& out)
{
    // Waiting comes before the table is read, so a held query answers from the table as it stands
    // after the release.
    wait_while_hung(number);
    if (number < 1 || number > DriveLetters || !drive_table[number - 1].present)
        return ERROR_INVALID_DRIVE;
    Drive const& entry = drive_table[number - 1];
    if (!entry.ready)
        return ERROR_NOT_READY;
    // fs_attach ignores this error, so a drive can name its file system and still fail to give its
    // sizes.
    if (entry.fs_info_error != NO_ERROR)
        return entry.fs_info_error;
    out = entry.allocation;
    return NO_ERROR;
}

APIRET FakeKernel::fs_attach(ULONG number, FsAttachment& out)
{
    wait_while_hung(number);
    if (number < 1 || number > DriveLetters)
        return ERROR_INVALID_DRIVE;
    Drive const& entry = drive_table[number - 1];
    // An absent letter is not ready here, whereas fs_info calls it invalid.
    if (!entry.present || !entry.ready)
        return ERROR_NOT_READY;
    out.type = entry.type;
    std::snprintf(out.fsd_name, sizeof out.fsd_name, "%s", entry.fs_name.c_str());
    return NO_ERROR;
}

APIRET FakeKernel::find_file(PCSZ name, FileEntry& out)
{
    if (!name || !*name)
        return ERROR_INVALID_NAME;
    std::string key = key_of(name);
    wait_while_hung(static_cast<ULONG>(key[0] - 'A' + 1));
    // Only stored names match; a folder that exists merely as part of a deeper name is not found
    // here, though list_directory shows it.
    auto it = files.find(key);
    if (it == files.end())
        return ERROR_FILE_NOT_FOUND;
    out = {};
    out.size = it->second.size.value_or(it->second.content.size());
    out.attributes = it->second.attributes;
    std::size_t slash = key.rfind('\\');
    std::snprintf(out.name, sizeof out.name, "%s", key.c_str() + slash + 1);
    return NO_ERROR;
}

APIRET FakeKernel::list_directory(PCSZ name, std::vector<FileEntry>& out)
{
    out.clear();
    if (!name || !*name)
        return ERROR_INVALID_NAME;
    std::string prefix = key_of(name);
    wait_while_hung(static_cast<ULONG>(prefix[0] - 'A' + 1));
    // The closing backslash keeps a listing of "C:\OS2" from taking in "C:\OS2X\A".
    if (prefix.back() != '\\')
        prefix += '\\';
    bool found = prefix.size() == 3; // a drive's top always exists
    for (auto const& [key, file] : files) {
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) {
            // A folder entered by name exists; a file is no folder, as on the host.
            found = found || (key + '\\' == prefix && (file.attributes & FILE_DIRECTORY));
            continue;
        }
        found = true;
        std::string rest = key.substr(prefix.size());
        std::size_t slash = rest.find('\\');
        FileEntry entry {};
        if (slash == std::string::npos) {
            entry.size = file.size.value_or(file.content.size());
            entry.attributes = file.attributes;
        } else {
            // Listing "C:\" with the key "C:\OS2\SYSTEM\A" cuts the rest to "OS2", a folder of
            // size zero.
            rest.resize(slash);
            entry.attributes = FILE_DIRECTORY;
        }
        std::snprintf(entry.name, sizeof entry.name, "%s", rest.c_str());
        out.push_back(entry);
    }
    auto by_name = [](FileEntry const& a, FileEntry const& b) { return std::strcmp(a.name, b.name) < 0; };
    auto same_name = [](FileEntry const& a, FileEntry const& b) { return std::strcmp(a.name, b.name) == 0; };
    // Several deeper names yield the same folder repeatedly, and unique drops only neighbours, so
    // sorting comes first. Stability keeps the map's order among equals: a stored "C:\OS2"
    // precedes "C:\OS2\A", so its own attributes survive.
    std::stable_sort(out.begin(), out.end(), by_name);
    out.erase(std::unique(out.begin(), out.end(), same_name), out.end());
    return found ? NO_ERROR : ERROR_PATH_NOT_FOUND;
}

FILE* FakeKernel::open_file(PCSZ name, PCSZ mode)
{
    if (!name || !mode || mode[0] != 'r')
        return nullptr;
    auto it = files.find(key_of(name));
    if (it == files.end() || (it->second.attributes & FILE_DIRECTORY))
        return nullptr;
    // The stream holds the content alone; a size from set_file_size does not lengthen it.
    return base::open_memory_stream(it->second.content.data(), it->second.content.size());
}

FakeKernelScope::FakeKernelScope(FakeKernel& kernel)
    : m_previous(&current())
{
    set_current(&kernel);
}

// Nested scopes must end in reverse order, or a kernel already replaced becomes current again.
FakeKernelScope::~FakeKernelScope() { set_current(m_previous); }

}
