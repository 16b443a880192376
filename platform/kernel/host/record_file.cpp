// A record kept whole in a file of its own: read once at start without blocking, saved
// atomically beside the old file, keeping what an in-place write would keep (the link that
// leads to it, its mode and owner, a file it cannot replace).
#include "kernel/host/host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kernel::host {

namespace {

    // Names that were there at start but could not be read as a file: they are never replaced.
    std::mutex s_lock;
    std::set<std::string>& refused_names()
    {
        static auto* names = new std::set<std::string>;
        return *names;
    }

    void set_refused(std::string const& name, bool refuse)
    {
        std::lock_guard guard(s_lock);
        if (refuse)
            refused_names().insert(name);
        else
            refused_names().erase(name);
    }

    bool refused(std::string const& name)
    {
        std::lock_guard guard(s_lock);
        return refused_names().count(name) != 0;
    }

    int write_all(int fd, void const* data, std::size_t size)
    {
        auto const* bytes = static_cast<char const*>(data);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = write(fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    // A file-size limit makes the write fail with EFBIG instead of killing the process.
    class IgnoreFileSizeSignal {
    public:
        IgnoreFileSizeSignal()
        {
            struct sigaction ignore { };
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGXFSZ, &ignore, &m_previous);
        }
        ~IgnoreFileSizeSignal() { sigaction(SIGXFSZ, &m_previous, nullptr); }
        IgnoreFileSizeSignal(IgnoreFileSizeSignal const&) = delete;
        IgnoreFileSizeSignal& operator=(IgnoreFileSizeSignal const&) = delete;

    private:
        struct sigaction m_previous { };
    };

    std::string directory_of(std::string const& path)
    {
        auto slash = path.rfind('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    // Follows symbolic links to the file they lead to, which need not exist yet.
    std::string follow_links(std::string path)
    {
        for (int depth = 0; depth < 40; ++depth) {
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
                return path;
            char target[PATH_MAX];
            ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            if (n <= 0)
                return path;
            std::string next(target, static_cast<std::size_t>(n));
            path = next[0] == '/' ? next : directory_of(path) + "/" + next;
        }
        return path; // a loop: opening it fails with ELOOP
    }

    void sync_directory(std::string const& directory)
    {
        int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }

    // Over the old bytes, then cut to the record: a full disk or a size limit cannot leave the
    // file shorter than it was, and a limit below the record is refused before anything is written.
    int write_in_place(std::string const& path, void const* data, std::size_t size)
    {
        rlimit limit {};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < size)
            return EFBIG;
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int error = write_all(fd, data, size);
        if (!error && ftruncate(fd, static_cast<off_t>(size)) != 0)
            error = errno;
        if (!error && fsync(fd) != 0)
            error = errno;
        if (close(fd) != 0 && !error)
            error = errno;
        return error;
    }

    enum class Replace { Done, CannotMakeTemporary };

    // A temporary file beside the target takes the record, the old file's mode and owner, and
    // then the target's name. EAGAIN in `error` means no temporary file could be made there.
    Replace replace(std::string const& path, struct stat const* old, void const* data, std::size_t size, int& error)
    {
        std::string temp = path + ".XXXXXX";
        int fd = mkstemp(temp.data()); // read and write for the owner only
        if (fd < 0) {
            error = errno;
            return Replace::CannotMakeTemporary;
        }
        error = 0;
        if (old && fchmod(fd, old->st_mode & 07777) != 0)
            error = errno;
        if (!error && old && (old->st_uid != geteuid() || old->st_gid != getegid())
            && fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Only the owner's own process or root can hand the file back: write in place.
            close(fd);
            unlink(temp.c_str());
            return Replace::CannotMakeTemporary;
        }
        if (!error)
            error = write_all(fd, data, size);
        if (!error && fsync(fd) != 0)
            error = errno;
        if (close(fd) != 0 && !error)
            error = errno;
        if (!error && rename(temp.c_str(), path.c_str()) != 0)
            error = errno;
        if (error)
            unlink(temp.c_str());
        else
            sync_directory(directory_of(path));
        return Replace::Done;
    }

}

int read_record_file(char const* name, void* buffer, std::size_t size, std::size_t& read_bytes)
{
    read_bytes = 0;
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int const error = fd < 0 ? errno : 0;
    // There, but not to be read (its permissions, a loop of links): never replaced.
    set_refused(name, fd < 0 && error != ENOENT);
    if (fd < 0)
        return error;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory, a FIFO or a device is no record file, and is never written over.
        close(fd);
        set_refused(name, true);
        return EACCES;
    }
    ssize_t n;
    do
        n = read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    close(fd);
    read_bytes = n > 0 ? static_cast<std::size_t>(n) : 0;
    return 0;
}

int save_record_file(char const* name, void const* data, std::size_t size)
{
    if (refused(name))
        return EACCES;
    IgnoreFileSizeSignal guard;
    std::string const path = follow_links(name);
    struct stat st;
    bool const exists = lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return EACCES;
        // What the user could not write in place is not replaced either.
        if (access(path.c_str(), W_OK) != 0)
            return errno;
    }
    int error = 0;
    if (!exists || st.st_nlink == 1) {
        if (replace(path, exists ? &st : nullptr, data, size, error) == Replace::Done)
            return error;
        if (!exists)
            return error;
    }
    // A hard link, a directory that takes no new file, an owner that cannot be kept.
    return write_in_place(path, data, size);
}

}
