// The OS/2 file-name view: "X:\DIR\FILE" is the drive's mount point followed by the
// components, each matched without regard to case as OS/2 file systems do.
#include "kernel/host/host.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The entry of directory dir whose name equals component without regard to case.
static bool find_case_insensitive(char const* dir, std::string_view component, PathWriter& out)
{
    char wanted[256];
    if (component.size() >= sizeof wanted)
        return false;
    std::memcpy(wanted, component.data(), component.size());
    wanted[component.size()] = '\0';

    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    alignas(8) char entries[8192];
    bool found = false;
    ssize_t got;
    while (!found && (got = getdents64(fd, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < got;) {
            auto* entry = reinterpret_cast<dirent64*>(entries + at);
            at += entry->d_reclen;
            if (strcasecmp(entry->d_name, wanted) == 0) {
                out.append(entry->d_name);
                found = true;
                break;
            }
        }
    }
    close(fd);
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
