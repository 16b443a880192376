// The OS/2 file-name view: "X:\DIR\FILE" is the drive's mount point followed by the
// components, each matched without regard to case: a name finds its file in any case.
#include "kernel/host/host.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kernel::host {

static bool is_separator(char c) { return c == '\\' || c == '/'; }

namespace {

    // A bounded writer into a path buffer; overflow marks the result as failed.
    struct PathWriter {
        char* data;
        std::size_t size;
        std::size_t length { 0 };
        bool overflow { false };

        void append(std::string_view text)
        {
            if (length + text.size() + 1 > size) {
                overflow = true;
                return;
            }
            std::memcpy(data + length, text.data(), text.size());
            length += text.size();
            data[length] = '\0';
        }
        void truncate(std::size_t n)
        {
            length = n;
            data[length] = '\0';
        }
    };

}

// Appends the components of text to an absolute OS/2 name, folding "." and "..".
static void add_components(PathWriter& out, std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_separator(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !is_separator(text[end]))
            ++end;
        std::string_view component = text.substr(at, end - at);
        at = end;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            std::size_t last = out.length;
            while (last > 2 && out.data[last - 1] != '\\')
                --last;
            out.truncate(last > 2 ? last - 1 : 2);
            continue;
        }
        out.append("\\");
        out.append(component);
    }
}

bool absolute_name(NameContext const& context, PCSZ name, char (&buffer)[PathSize])
{
    if (!name || !*name)
        return false;
    char letter = static_cast<char>('A' + context.current_drive - 1);
    std::string_view rest = name;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        rest.remove_prefix(2);
    }
    PathWriter out { buffer, sizeof buffer };
    char drive[3] = { letter, ':', '\0' };
    out.append(drive);
    bool relative = rest.empty() || !is_separator(rest[0]);
    // Only the current drive has a current directory of its own; others start at the top.
    if (relative && static_cast<ULONG>(letter - 'A' + 1) == context.current_drive)
        add_components(out, context.current_tail);
    add_components(out, rest);
    if (out.length == 2)
        out.append("\\");
    return !out.overflow;
}

namespace {

    // A directory's entries, for case-insensitive matching without reading it at every lookup
    // (the bar resolves the swap file's name every few seconds). A listing stands while the
    // directory's identity and change times stay; one that changed in the last seconds is not
    // kept, since a second change within the same timestamp tick would go unseen.
    struct Listing {
        std::string dir;
        dev_t dev { 0 };
        ino_t ino { 0 };
        timespec mtime {};
        timespec ctime {};
        std::vector<std::string> names;
        std::uint64_t used { 0 }; // 0: free
    };

    constexpr std::size_t max_listed_entries = 1024; // larger directories are read every time
    constexpr time_t settle_seconds = 2;

    std::mutex s_listing_lock;
    std::array<Listing, 8> s_listings;
    std::uint64_t s_listing_clock = 0;

    bool same_time(timespec const& a, timespec const& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    bool still_current(Listing const& listing, struct stat const& st)
    {
        return listing.dev == st.st_dev && listing.ino == st.st_ino && same_time(listing.mtime, st.st_mtim)
            && same_time(listing.ctime, st.st_ctim);
    }

    // Every entry of the directory; false when it cannot be read.
    bool read_names(char const* dir, std::vector<std::string>& names)
    {
        int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        names.clear();
        alignas(8) char entries[8192];
        ssize_t got;
        while ((got = getdents64(fd, entries, sizeof entries)) > 0) {
            for (ssize_t at = 0; at < got;) {
                auto* entry = reinterpret_cast<dirent64*>(entries + at);
                at += entry->d_reclen;
                names.emplace_back(entry->d_name);
            }
        }
        close(fd);
        return got == 0;
    }

    bool match(std::vector<std::string> const& names, char const* wanted, PathWriter& out)
    {
        for (std::string const& name : names) {
            if (strcasecmp(name.c_str(), wanted) == 0) {
                out.append(name);
                return true;
            }
        }
        return false;
    }

}

// The entry of directory dir whose name equals component without regard to case.
static bool find_case_insensitive(char const* dir, std::string_view component, PathWriter& out)
{
    char wanted[256];
    if (component.size() >= sizeof wanted)
        return false;
    std::memcpy(wanted, component.data(), component.size());
    wanted[component.size()] = '\0';

    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    {
        std::lock_guard guard(s_listing_lock);
        for (Listing& listing : s_listings) {
            if (listing.used && listing.dir == dir && still_current(listing, st)) {
                listing.used = ++s_listing_clock;
                return match(listing.names, wanted, out);
            }
        }
    }
    // Read without the lock: a directory on a file system that hangs holds up no other lookup.
    std::vector<std::string> names;
    if (!read_names(dir, names))
        return false;
    bool const found = match(names, wanted, out);
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    bool const settled
        = st.st_mtim.tv_sec + settle_seconds < now.tv_sec && st.st_ctim.tv_sec + settle_seconds < now.tv_sec;
    std::lock_guard guard(s_listing_lock);
    Listing* slot = &s_listings[0];
    bool stale = false;
    for (Listing& listing : s_listings) {
        if (listing.used && listing.dir == dir) {
            slot = &listing;
            stale = true;
            break;
        }
        if (listing.used < slot->used)
            slot = &listing;
    }
    if (settled && names.size() <= max_listed_entries)
        *slot = { dir, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, std::move(names), ++s_listing_clock };
    else if (stale)
        *slot = {};
    return found;
}

APIRET host_path(NameContext const& context, char const* absolute, Leaf leaf, char (&buffer)[PathSize])
{
    if (!absolute || !std::isupper(static_cast<unsigned char>(absolute[0])) || absolute[1] != ':')
        return ERROR_INVALID_NAME;
    ULONG drive = static_cast<ULONG>(absolute[0] - 'A' + 1);
    if (drive < 3)
        return ERROR_NOT_READY;
    if (!context.drives || drive - 3 >= context.drives->size())
        return ERROR_INVALID_DRIVE;

    PathWriter out { buffer, sizeof buffer };
    out.append(context.root);
    out.append((*context.drives)[drive - 3].mount_point);
    if (out.length == 0)
        out.append("/");

    std::string_view rest = absolute + 2;
    std::size_t at = 0;
    while (at < rest.size()) {
        while (at < rest.size() && is_separator(rest[at]))
            ++at;
        std::size_t end = rest.find('\\', at);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view component = rest.substr(at, end - at);
        at = end;
        if (component.empty())
            continue;
        bool last = at >= rest.size();

        std::size_t dir_length = out.length;
        if (out.data[out.length - 1] != '/')
            out.append("/");
        std::size_t component_at = out.length;
        out.append(component);
        if (out.overflow)
            return ERROR_INVALID_NAME;
        struct stat st;
        if (stat(out.data, &st) == 0)
            continue; // the exact spelling is preferred
        out.truncate(component_at);
        out.data[dir_length] = '\0';
        bool found = find_case_insensitive(out.data, component, out);
        if (dir_length < component_at)
            out.data[dir_length] = '/';
        if (found)
            continue;
        if (last && leaf == Leaf::MayBeMissing) {
            out.truncate(component_at);
            out.append(component);
            continue;
        }
        return last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    return out.overflow ? ERROR_INVALID_NAME : NO_ERROR;
}

}
