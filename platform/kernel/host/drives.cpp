// The drives: the table from proc/self/mountinfo, the current drive, and statvfs of a
// drive's mount. The table is read again only when the mount table polls as changed, and
// parsed again only when its text changed; statvfs runs without the lock, since a drive's
// file system may not answer.
#include "kernel/host/host_kernel.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kernel {

// proc's mount tables report a change as a priority event; a fixture file never does, so a
// fixture is read once.
static bool mount_table_changed(int fd)
{
    pollfd item { fd, POLLPRI, 0 };
    return poll(&item, 1, 0) > 0 && (item.revents & (POLLPRI | POLLERR));
}

static std::string read_whole(int fd)
{
    std::string text;
    char chunk[8192];
    off_t at = 0;
    ssize_t got;
    while ((got = pread(fd, chunk, sizeof chunk, at)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

void HostKernel::refresh_drives_locked()
{
    if (m_mountinfo_fd < 0)
        m_mountinfo_fd = open((m_root + "/proc/self/mountinfo").c_str(), O_RDONLY | O_CLOEXEC);
    if (m_drives_read && (m_mountinfo_fd < 0 || !mount_table_changed(m_mountinfo_fd)))
        return;
    std::string text = m_mountinfo_fd >= 0 ? read_whole(m_mountinfo_fd) : std::string();
    // Any mount or unmount in the namespace reports a change, even one that leaves our view
    // as it was. The same text gives the same drives, and the lookups made in this reading
    // stand: on a busy machine (five such changes a minute) the parses cost 23 k instructions
    // a refresh on average, 91 k each.
    if (m_drives_read && text == m_mountinfo_text)
        return;
    // The lines that stand as they were keep their mounts: a mount that came or went cost
    // 50 k instructions on this machine with every line parsed, 28 k now.
    m_mount_lines = host::parse_mount_lines(text, m_mountinfo_text, std::move(m_mount_lines));
    m_mounts = host::mounts_of(m_mount_lines);
    m_mountinfo_text = std::move(text);
    m_drives = host::drives_from_mounts(m_mounts);
    m_drive_paths.clear();
    m_drive_at_once.clear();
    for (auto const& drive : m_drives) {
        m_drive_paths.push_back(m_root.empty() ? drive.mount_point : m_root + drive.mount_point);
        m_drive_at_once.push_back(at_once_locked(m_drive_paths.back()));
    }
    m_drive_table = std::make_shared<std::vector<host::Drive> const>(m_drives);
    m_drives_read = true;
    ++m_drives_reading;
}

// A fixture's mount table does not describe the file systems its paths are on.
bool HostKernel::at_once_locked(std::string const& host_path)
{
    return m_root.empty() && host::answers_from_memory(m_mounts, host_path);
}

std::vector<host::Drive> HostKernel::drives()
{
    std::lock_guard guard(m_lock);
    refresh_drives_locked();
    return m_drives;
}

// The drive whose mount holds the current directory: the longest mount path that is a
// prefix of it. A directory outside every drive (outside a fixture root) counts as C:\.
HostKernel::CurrentDirectory HostKernel::current_directory_locked()
{
    CurrentDirectory current;
    char cwd[host::PathSize];
    if (!m_working_directory.empty()) {
        std::snprintf(cwd, sizeof cwd, "%s", m_working_directory.c_str());
    } else if (!getcwd(cwd, sizeof cwd)) {
        return current;
    }
    std::size_t best = 0;
    bool found = false;
    for (std::size_t k = 0; k < m_drive_paths.size(); ++k) {
        std::string const& path = m_drive_paths[k];
        std::size_t n = path.size();
        while (n > 1 && path[n - 1] == '/')
            --n;
        bool prefix = std::strncmp(cwd, path.c_str(), n) == 0
            && (cwd[n] == '\0' || cwd[n] == '/' || (n == 1 && path[0] == '/'));
        if (prefix && (!found || n > best)) {
            best = n;
            found = true;
            current.drive = static_cast<ULONG>(3 + k);
        }
    }
    if (found)
        std::snprintf(current.tail, sizeof current.tail, "%s", best == 1 ? cwd : cwd + best);
    return current;
}

DriveMap HostKernel::drive_map()
{
    std::lock_guard guard(m_lock);
    refresh_drives_locked();
    DriveMap map {};
    map.bits = 0x3; // A: and B:, diskette drives without a medium
    for (std::size_t k = 0; k < m_drives.size(); ++k)
        map.bits |= 1u << (2 + k);
    map.current = current_directory_locked().drive;
    return map;
}

static APIRET allocation_of(char const* path, FsAllocation& out)
{
    struct statvfs st;
    if (statvfs(path, &st) != 0)
        return ERROR_NOT_READY;
    std::uint64_t fragment = st.f_frsize ? st.f_frsize : st.f_bsize;
    out.bytes_per_sector = 512;
    out.sectors_per_unit = std::max<std::uint64_t>(1, fragment / 512);
    out.units = st.f_blocks;
    out.units_available = st.f_bavail;
    return NO_ERROR;
}

APIRET HostKernel::fs_info(ULONG drive, FsAllocation& out)
{
    if (drive == 1 || drive == 2)
        return ERROR_NOT_READY;
    std::string path;
    {
        std::lock_guard guard(m_lock);
        refresh_drives_locked();
        if (drive < 3 || drive - 3 >= m_drives.size())
            return ERROR_INVALID_DRIVE;
        path = m_drive_paths[drive - 3];
    }
    return allocation_of(path.c_str(), out);
}

// A local disk or memory drive, C: on most machines: its statvfs cannot wait on anyone.
std::optional<APIRET> HostKernel::fs_info_at_once(ULONG drive, FsAllocation& out)
{
    if (drive == 1 || drive == 2)
        return ERROR_NOT_READY;
    std::string path;
    {
        std::lock_guard guard(m_lock);
        refresh_drives_locked();
        if (drive < 3 || drive - 3 >= m_drives.size())
            return ERROR_INVALID_DRIVE;
        if (!m_drive_at_once[drive - 3])
            return std::nullopt;
        path = m_drive_paths[drive - 3];
    }
    return allocation_of(path.c_str(), out);
}

// A drive is ready when its file system answers statvfs: a FUSE drive whose daemon has gone
// is not.
APIRET HostKernel::fs_attach(ULONG drive, FsAttachment& out)
{
    if (drive == 1 || drive == 2)
        return ERROR_NOT_READY;
    host::Drive entry;
    std::string path;
    {
        std::lock_guard guard(m_lock);
        refresh_drives_locked();
        if (drive < 3 || drive - 3 >= m_drives.size())
            return ERROR_NOT_READY;
        entry = m_drives[drive - 3];
        path = m_drive_paths[drive - 3];
    }
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0)
        return ERROR_NOT_READY;
    out.type = entry.type;
    std::snprintf(out.fsd_name, sizeof out.fsd_name, "%s", entry.fsd_name);
    return NO_ERROR;
}

}
