// The kernel over Linux. Every source is read below a root directory ("/" normally, a
// fixture directory in tests), so proc/meminfo, proc/self/mountinfo and the drives' trees
// can be stood in for. No query holds the lock while it waits on a drive's file system.
#pragma once

#include "kernel/host/host.h"
#include "kernel/kernel.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kernel {

struct HostOptions {
    std::string root { "/" };
    std::string working_directory; // empty: the process's current directory
};

class HostKernel final : public Kernel {
public:
    explicit HostKernel(HostOptions options = {});
    ~HostKernel() override;
    HostKernel(HostKernel const&) = delete;
    HostKernel& operator=(HostKernel const&) = delete;

    SystemValues system_values() override;
    SystemValues all_system_values() override;
    std::uint64_t ms_since_boot() override;
    std::optional<std::uint64_t> total_available_memory() override;
    std::optional<std::uint64_t> free_physical_memory() override;
    DriveMap drive_map() override;
    APIRET fs_info(ULONG drive, FsAllocation& out) override;
    APIRET fs_attach(ULONG drive, FsAttachment& out) override;
    APIRET find_file(PCSZ name, FileEntry& out) override;
    std::optional<APIRET> fs_info_at_once(ULONG drive, FsAllocation& out) override;
    std::optional<APIRET> find_file_at_once(PCSZ name, FileEntry& out) override;
    APIRET list_directory(PCSZ name, std::vector<FileEntry>& out) override;
    FILE* open_file(PCSZ name, PCSZ mode) override;
    std::optional<Country> country_info() override;
    std::time_t time_of_day() override;

    // The drive table as it stands now; element 0 is C:.
    std::vector<host::Drive> drives();
    // The host path an OS/2 name stands for (for tests and diagnostics).
    APIRET host_path_of(PCSZ name, std::string& out) override;
    // The country is read once: the process's environment changes only by its own hand, and
    // then it says so here.
    void environment_changed();
    // Forgets the last proc/meminfo reading, so that the next query reads the file (for
    // benchmarks that compose faster than readings are reused).
    void drop_meminfo_reading();

private:
    struct CurrentDirectory {
        ULONG drive { 3 };
        char tail[host::PathSize] {};
    };

    std::optional<host::MemInfo> meminfo_locked();
    SystemValues values_from(std::optional<host::MemInfo> const& info);
    void refresh_drives_locked();
    CurrentDirectory current_directory_locked();
    // What a name is resolved against, taken under the lock and used without it, so that a
    // file system that hangs in the resolution holds up no other query.
    struct Lookup {
        std::shared_ptr<std::vector<host::Drive> const> drives;
        CurrentDirectory storage;
        host::NameContext context;
    };
    void prepare_locked(PCSZ name, Lookup& out);
    static APIRET resolve(Lookup const& lookup, PCSZ name, host::Leaf leaf, char (&absolute)[host::PathSize],
        char (&path)[host::PathSize]);
    APIRET resolve_locked(PCSZ name, host::Leaf leaf, char (&absolute)[host::PathSize], char (&path)[host::PathSize]);
    std::optional<FileEntry> served_entry_locked(char const* absolute);
    void served_swap_entry_locked(FileEntry& out);
    FILE* open_served_locked(char const* absolute);

    std::mutex m_lock;
    std::string m_root; // "" for "/"
    std::string m_working_directory; // empty: getcwd()

    int m_meminfo_fd { -1 };
    std::optional<host::MemInfo> m_meminfo;
    std::uint64_t m_meminfo_read_ms { 0 };

    int m_mountinfo_fd { -1 };
    std::string m_mountinfo_text; // as last read
    std::vector<host::MountLine> m_mount_lines; // its lines
    bool m_drives_read { false };
    std::vector<host::Drive> m_drives;
    std::vector<std::string> m_drive_paths; // root + mount point, for statvfs
    std::vector<host::Mount> m_mounts;
    std::vector<bool> m_drive_at_once; // the drive's statvfs answers from memory
    std::shared_ptr<std::vector<host::Drive> const> m_drive_table; // m_drives, for a Lookup

    // The country as last read, or nullptr until it is read. A caller may still be copying an
    // older reading, so each is kept while the kernel lasts; only a change of the environment
    // makes another.
    std::atomic<std::optional<Country> const*> m_country { nullptr };
    std::vector<std::unique_ptr<std::optional<Country> const>> m_countries;

    std::uint64_t m_drives_reading { 0 }; // the drive table's readings, counted
    // The swap file was served, as no real file is at its name: in which reading of the drive
    // table, and the folder where the search for it ended, as it was then.
    struct SwapServed {
        std::uint64_t reading { 0 };
        std::string folder;
        dev_t dev { 0 };
        ino_t ino { 0 };
        timespec mtime {};
        bool at_once { false }; // the folder's lookup answers from memory
    } m_swap_served;
    bool at_once_locked(std::string const& host_path);
    bool swap_still_served(SwapServed const& served, std::uint64_t reading);
};

// The process's host kernel over "/".
HostKernel& host_kernel();

}
