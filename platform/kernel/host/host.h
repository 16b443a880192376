// The pieces of the host kernel, each a small function over text or a path that a test can
// hand it: the /proc parsers, the drive table, the file-name view and the country mapping.
#pragma once

#include "kernel/kernel.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::host {

// ---- meminfo.cpp ----------------------------------------------------------------------
struct MemInfo {
    std::uint64_t mem_total; // bytes
    std::uint64_t mem_available;
    std::uint64_t swap_total;
    std::uint64_t swap_free;
};

// Parses the text of proc/meminfo; nullopt when MemAvailable (or MemFree) is missing.
std::optional<MemInfo> parse_meminfo(std::string_view text);

// ---- mountinfo.cpp --------------------------------------------------------------------
struct Mount {
    unsigned dev_major;
    unsigned dev_minor;
    std::string mount_point; // unescaped
    std::string fs_type;
    std::string source;
};

struct Drive {
    std::string mount_point; // as the mount table gives it: "/", "/mnt/data"
    std::string fs_type; // the Linux type: "ext4", "fuse.sshfs"
    char fsd_name[64]; // "EXT4", "CDFS", "FUSE.SSHFS"
    USHORT type; // FSAT_LOCALDRV or FSAT_REMOTEDRV
};

// A line of proc/self/mountinfo, by its place in the table's text, and its mount (none for a
// malformed line).
struct MountLine {
    std::size_t at;
    std::size_t length;
    std::optional<Mount> mount;
};

// Parses the text of proc/self/mountinfo, in mount order; malformed lines are skipped.
std::vector<Mount> parse_mountinfo(std::string_view text);
// The lines of the text, each parsed, or its mount taken from before (the lines of
// before_text) where it stands there as it is: at its place, or one up or down once a mount
// came or went.
std::vector<MountLine> parse_mount_lines(
    std::string_view text, std::string_view before_text, std::vector<MountLine> before);
std::vector<Mount> mounts_of(std::vector<MountLine> const& lines);
// C: is "/", then one drive per further device that holds data, in mount order, up to Z:.
// Element 0 is C:.
std::vector<Drive> drives_from_mounts(std::vector<Mount> const& mounts);
// "CDFS" for iso9660 and udf, otherwise the type in capitals.
void fsd_name_for(std::string_view fs_type, char (&out)[64]);
// Whether statvfs and the lookups of a walk to path (absolute) are answered from what the
// kernel holds in memory, so that they cannot wait on a daemon, a server or a scan: true when
// every mount at path or above it is a local disk or memory file system of a known kind.
bool answers_from_memory(std::vector<Mount> const& mounts, std::string_view path);

// ---- country.cpp ----------------------------------------------------------------------
// The country record from a locale's D_FMT and T_FMT.
Country country_from_formats(char const* d_fmt, char const* t_fmt);
// The country record of a named locale's LC_TIME ("" for the environment's); nullopt when
// the locale is not installed.
std::optional<Country> country_for_locale(char const* name);

// ---- names.cpp ------------------------------------------------------------------------
inline constexpr std::size_t PathSize = 4096;

// What an OS/2 name is resolved against.
struct NameContext {
    std::string_view root; // "" for "/", else the fixture directory
    std::vector<Drive> const* drives; // element 0 is C:
    ULONG current_drive; // 3 C: ...
    std::string_view current_tail; // the current directory below its drive's mount: "/home/me"
};

// An OS/2 name brought to the absolute form "X:\DIR\FILE" (".", ".." and doubled
// separators folded away, case kept). false for an empty or malformed name.
bool absolute_name(NameContext const& context, PCSZ name, char (&out)[PathSize]);
// The host path of an absolute name, matching each component without regard to case (the
// exact spelling first). With Leaf::MayBeMissing the last component need not exist.
enum class Leaf { MustExist, MayBeMissing };
APIRET host_path(NameContext const& context, char const* absolute, Leaf leaf, char (&out)[PathSize]);

// ---- record_file.cpp ------------------------------------------------------------------
// Reads up to size bytes of the regular file name in one read, without blocking; 0 or an
// errno. A name that is there but is no readable regular file (a directory, a FIFO, its
// permissions) answers EACCES, and is then refused by save_record_file.
int read_record_file(char const* name, void* buffer, std::size_t size, std::size_t& read_bytes);
// Saves the record atomically (a temporary file beside the target, fsync, rename, fsync of
// the directory), through symbolic links, keeping the old file's mode and owner; a new file
// is 0600. Where no temporary file can take its place (a read-only directory, hard links,
// an owner that cannot be kept) it writes in place. Refuses (EACCES) a file the user could
// not write, or one read_record_file could not read. 0 or an errno; SIGXFSZ is ignored meanwhile.
int save_record_file(char const* name, void const* data, std::size_t size);

}
