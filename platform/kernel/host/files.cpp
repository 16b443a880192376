// Files by OS/2 name, and the boot drive's system files the kernel serves where the host has
// none: C:\CONFIG.SYS with one SWAPPATH line, and C:\OS2\SYSTEM\SWAPPER.DAT, whose size is
// the swap in use, since a caller learns how much swap is used from that file's size. Real
// files at those names take precedence.
#include "base/streams.h"
#include "kernel/host/host_kernel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kernel {

static constexpr char const* ServedConfig = "C:\\CONFIG.SYS";
static constexpr char const* ServedSwapFile = "C:\\OS2\\SYSTEM\\SWAPPER.DAT";

static bool is_separator(char c) { return c == '\\' || c == '/'; }

// Only a name with a drive and a leading separator can be resolved without the current
// directory, which costs a getcwd.
static bool needs_current_directory(PCSZ name)
{
    return !(std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && is_separator(name[2]));
}

void HostKernel::prepare_locked(PCSZ name, Lookup& out)
{
    refresh_drives_locked();
    out.drives = m_drive_table;
    out.context = { m_root, out.drives.get(), 3, {} };
    if (needs_current_directory(name)) {
        out.storage = current_directory_locked();
        out.context.current_drive = out.storage.drive;
        out.context.current_tail = out.storage.tail;
    }
}

APIRET HostKernel::resolve(
    Lookup const& lookup, PCSZ name, host::Leaf leaf, char (&absolute)[host::PathSize], char (&path)[host::PathSize])
{
    if (!host::absolute_name(lookup.context, name, absolute))
        return ERROR_INVALID_NAME;
    return host::host_path(lookup.context, absolute, leaf, path);
}

APIRET HostKernel::resolve_locked(
    PCSZ name, host::Leaf leaf, char (&absolute)[host::PathSize], char (&path)[host::PathSize])
{
    if (!name || !*name)
        return ERROR_INVALID_NAME;
    Lookup lookup;
    prepare_locked(name, lookup);
    return resolve(lookup, name, leaf, absolute, path);
}

APIRET HostKernel::host_path_of(PCSZ name, std::string& out)
{
    std::lock_guard guard(m_lock);
    char absolute[host::PathSize];
    char path[host::PathSize];
    APIRET rc = resolve_locked(name, host::Leaf::MayBeMissing, absolute, path);
    if (rc == NO_ERROR)
        out = path;
    return rc;
}

static void config_text(std::uint64_t swap_total_kib, char (&out)[128])
{
    std::snprintf(
        out, sizeof out, "SWAPPATH=C:\\OS2\\SYSTEM 2048 %llu\r\n", static_cast<unsigned long long>(swap_total_kib));
}

std::optional<FileEntry> HostKernel::served_entry_locked(char const* absolute)
{
    FileEntry entry {};
    if (strcasecmp(absolute, ServedConfig) == 0) {
        auto info = meminfo_locked();
        char text[128];
        config_text(info ? info->swap_total / 1024 : 0, text);
        entry.size = std::strlen(text);
        std::memcpy(entry.name, "CONFIG.SYS", sizeof "CONFIG.SYS");
        return entry;
    }
    if (strcasecmp(absolute, ServedSwapFile) == 0) {
        served_swap_entry_locked(entry);
        return entry;
    }
    return std::nullopt;
}

void HostKernel::served_swap_entry_locked(FileEntry& out)
{
    out = {};
    auto info = meminfo_locked();
    out.size = info ? info->swap_total - info->swap_free : 0;
    std::memcpy(out.name, "SWAPPER.DAT", sizeof "SWAPPER.DAT");
}

FILE* HostKernel::open_served_locked(char const* absolute)
{
    if (strcasecmp(absolute, ServedConfig) == 0) {
        auto info = meminfo_locked();
        char text[128];
        config_text(info ? info->swap_total / 1024 : 0, text);
        return base::open_memory_stream(text, std::strlen(text));
    }
    // The swap file's content is nobody's business; it reads as empty.
    if (strcasecmp(absolute, ServedSwapFile) == 0)
        return base::open_memory_stream("", 0);
    return nullptr;
}

static ULONG attributes_of(struct stat const& st, char const* name)
{
    ULONG attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        attributes |= FILE_SYSTEM; // devices, pipes and sockets
    if (name[0] == '.')
        attributes |= FILE_HIDDEN;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_READONLY;
    return attributes;
}

static FileEntry entry_of(struct stat const& st, char const* leaf)
{
    FileEntry entry {};
    entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    entry.attributes = attributes_of(st, leaf);
    std::size_t n = std::min(std::strlen(leaf), sizeof entry.name - 1);
    std::memcpy(entry.name, leaf, n);
    entry.name[n] = '\0';
    return entry;
}

static bool same_folder(struct stat const& st, dev_t dev, ino_t ino, timespec const& mtime)
{
    return st.st_dev == dev && st.st_ino == ino && st.st_mtim.tv_sec == mtime.tv_sec
        && st.st_mtim.tv_nsec == mtime.tv_nsec;
}

// The answer served for the swap file stands while the mount table and the folder where the
// search for a real one ended are as they were.
bool HostKernel::swap_still_served(SwapServed const& served, std::uint64_t reading)
{
    struct stat folder;
    return served.reading == reading && stat(served.folder.c_str(), &folder) == 0
        && same_folder(folder, served.dev, served.ino, served.mtime);
}

APIRET HostKernel::find_file(PCSZ name, FileEntry& out)
{
    if (!name || !*name)
        return ERROR_INVALID_NAME;
    bool const swap_file = strcasecmp(name, ServedSwapFile) == 0;
    Lookup lookup;
    SwapServed served_before;
    std::uint64_t reading = 0;
    {
        std::lock_guard guard(m_lock);
        prepare_locked(name, lookup);
        served_before = m_swap_served;
        reading = m_drives_reading;
    }
    if (swap_file && swap_still_served(served_before, reading)) {
        std::lock_guard guard(m_lock);
        served_swap_entry_locked(out);
        return NO_ERROR;
    }
    char absolute[host::PathSize];
    char path[host::PathSize];
    APIRET rc = resolve(lookup, name, host::Leaf::MustExist, absolute, path);
    struct stat st;
    if (rc == NO_ERROR && stat(path, &st) == 0) {
        char const* leaf = std::strrchr(path, '/');
        leaf = leaf && leaf[1] ? leaf + 1 : path;
        out = entry_of(st, leaf);
        return NO_ERROR;
    }
    if (rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND && rc != NO_ERROR)
        return rc;
    // A search that failed leaves the folder that lacks the next name in path.
    struct stat folder;
    bool const folder_known = swap_file && rc != NO_ERROR && stat(path, &folder) == 0;
    std::lock_guard guard(m_lock);
    if (swap_file)
        m_swap_served.reading = 0;
    auto served = served_entry_locked(absolute);
    if (!served)
        return rc == NO_ERROR ? ERROR_FILE_NOT_FOUND : rc;
    if (folder_known)
        m_swap_served = { reading, path, folder.st_dev, folder.st_ino, folder.st_mtim, at_once_locked(path) };
    out = *served;
    return NO_ERROR;
}

// The swap file served, once a search has found no real one, where the folder the search ended
// in is on a file system that answers from memory: one stat, and no hand-off at every refresh.
std::optional<APIRET> HostKernel::find_file_at_once(PCSZ name, FileEntry& out)
{
    if (!name || strcasecmp(name, ServedSwapFile) != 0)
        return std::nullopt;
    SwapServed served;
    std::uint64_t reading = 0;
    {
        // The answer is made with the lock taken once, and stands if the folder does: 0.52 k
        // instructions a lookup with the lock taken twice, 0.42 k now.
        std::lock_guard guard(m_lock);
        if (!m_swap_served.at_once)
            return std::nullopt;
        refresh_drives_locked();
        served = m_swap_served;
        reading = m_drives_reading;
        served_swap_entry_locked(out);
    }
    if (!served.at_once || !swap_still_served(served, reading))
        return std::nullopt;
    return NO_ERROR;
}

// Links are followed, so a link to a folder lists as one; an entry that cannot be looked at
// (a dangling link) is left out.
APIRET HostKernel::list_directory(PCSZ name, std::vector<FileEntry>& out)
{
    out.clear();
    if (!name || !*name)
        return ERROR_INVALID_NAME;
    Lookup lookup;
    {
        std::lock_guard guard(m_lock);
        prepare_locked(name, lookup);
    }
    char absolute[host::PathSize];
    char path[host::PathSize];
    APIRET rc = resolve(lookup, name, host::Leaf::MustExist, absolute, path);
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = ERROR_PATH_NOT_FOUND;
    if (rc != NO_ERROR)
        return rc;
    DIR* dir = opendir(path);
    if (!dir)
        return errno == ENOTDIR || errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    int const fd = dirfd(dir);
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(fd, d->d_name, &st, 0) == 0)
            out.push_back(entry_of(st, d->d_name));
    }
    closedir(dir);
    std::sort(
        out.begin(), out.end(), [](FileEntry const& a, FileEntry const& b) { return std::strcmp(a.name, b.name) < 0; });
    return NO_ERROR;
}

FILE* HostKernel::open_file(PCSZ name, PCSZ mode)
{
    if (!mode || !*mode)
        return nullptr;
    bool reading = mode[0] == 'r' && !std::strchr(mode, '+');
    std::lock_guard guard(m_lock);
    char absolute[host::PathSize];
    char path[host::PathSize];
    APIRET rc = resolve_locked(name, reading ? host::Leaf::MustExist : host::Leaf::MayBeMissing, absolute, path);
    if (rc == NO_ERROR) {
        if (FILE* file = std::fopen(path, mode))
            return file;
    }
    if (reading && (rc == NO_ERROR || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND))
        return open_served_locked(absolute);
    return nullptr;
}

}
