// A kernel for tests: every answer comes from a table the test fills in. Time comes from
// base::clock(), so a test's ManualClock drives the time of day and the up time.
#pragma once

#include "kernel/kernel.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kernel {

class FakeKernel final : public Kernel {
public:
    struct Drive {
        bool present { false };
        bool ready { false };
        std::string fs_name; // what DosQueryFSAttach reports: "HPFS", "CDFS", "NFS" ...
        USHORT type { FSAT_LOCALDRV };
        FsAllocation allocation {};
        APIRET fs_info_error { NO_ERROR }; // a failure of DosQueryFSInfo alone

        // A ready local disk with 512-byte sectors, 8 to a unit.
        static Drive disk(std::string fs, std::uint64_t units_available, std::uint64_t units = 0);
        static Drive cdrom(); // a CD-ROM with a disc in it
        static Drive no_medium();
        static Drive network(std::string fs, std::uint64_t units_available);
    };

    struct File {
        std::string content;
        std::optional<std::uint64_t> size; // the size reported, when it is not the content's
        ULONG attributes { 0 };
    };

    FakeKernel();
    // Opens every hang and waits for the queries still inside.
    ~FakeKernel() override;

    // The tables. Names are OS/2 names, matched without regard to case; one without a drive
    // is on the current drive.
    SystemValues values {};
    std::optional<std::uint64_t> available_memory { 64u << 20 }; // QSV_TOTAVAILMEM
    std::optional<std::uint64_t> physical_memory { 32u << 20 }; // DosMemAvail; nullopt fails
    std::optional<Country> country; // nullopt: no country information
    ULONG current_drive { 3 };
    Drive drive_table[DriveLetters];
    std::map<std::string, File> files; // by name as given to set_file, brought to "X:\NAME" form

    Drive& drive(char letter);
    void set_drive(char letter, Drive drive);
    void set_file(std::string const& name, std::string content, ULONG attributes = 0);
    void set_file_size(std::string const& name, std::uint64_t size, ULONG attributes = 0);
    void remove_file(std::string const& name);
    void set_config_sys(std::string content) { set_file("C:\\CONFIG.SYS", std::move(content)); }
    // Country info with the given date order, separator and clock (0 12-hour, 1 24-hour).
    void set_country(DateOrder order, char separator, UCHAR time_format);

    // A drive whose file system stops answering: fs_info, fs_attach and the lookups of names
    // on it block until release(), which opens every hang and returns once the queries that
    // were held have answered.
    void hang(char letter);
    void release();
    // Queries held in a hang now.
    unsigned hanging();

    // The fake answers at once, so the bound matters only to a test that makes it hang;
    // a long one keeps a busy machine from making a prompt answer late.
    std::chrono::milliseconds bound { std::chrono::seconds(10) };
    std::chrono::milliseconds probe_bound() override { return bound; }

    SystemValues system_values() override { return values; }
    std::uint64_t ms_since_boot() override;
    std::optional<std::uint64_t> total_available_memory() override { return available_memory; }
    std::optional<std::uint64_t> free_physical_memory() override { return physical_memory; }
    DriveMap drive_map() override;
    APIRET fs_info(ULONG drive, FsAllocation& out) override;
    APIRET fs_attach(ULONG drive, FsAttachment& out) override;
    APIRET find_file(PCSZ name, FileEntry& out) override;
    // A directory holds the table's names below it; one that only deeper names pass through
    // is listed as FILE_DIRECTORY.
    APIRET list_directory(PCSZ name, std::vector<FileEntry>& out) override;
    FILE* open_file(PCSZ name, PCSZ mode) override;
    std::optional<Country> country_info() override { return country; }
    std::time_t time_of_day() override;

    // The table key of a name: upper case, backslashes, with its drive.
    std::string key_of(std::string const& name) const;

private:
    void wait_while_hung(ULONG drive);

    std::mutex m_hang_lock;
    std::condition_variable m_hang_changed;
    bool m_hung[DriveLetters] {};
    unsigned m_hanging { 0 };
};

// Makes a fake kernel current for its lifetime and then puts back the one before.
class FakeKernelScope {
public:
    explicit FakeKernelScope(FakeKernel& kernel);
    ~FakeKernelScope();
    FakeKernelScope(FakeKernelScope const&) = delete;
    FakeKernelScope& operator=(FakeKernelScope const&) = delete;

private:
    Kernel* m_previous;
};

}
