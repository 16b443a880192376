// The one parser of proc/self/mountinfo, and the drive table made from it. A parse runs when
// the table changed: the tests' tables took 281 k instructions with sscanf, a list of fields
// a line and the fields unescaped a character at a time, 114 k now.
#include "kernel/host/host.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kernel::host {

// Mount points come with blanks, tabs, newlines and backslashes as \ooo.
static std::string unescape(std::string_view field)
{
    if (field.find('\\') == std::string_view::npos)
        return std::string(field); // most fields: one copy, not a character at a time
    std::string out;
    out.reserve(field.size());
    for (std::size_t k = 0; k < field.size(); ++k) {
        if (field[k] == '\\' && k + 3 < field.size() && field[k + 1] >= '0' && field[k + 1] <= '3'
            && field[k + 2] >= '0' && field[k + 2] <= '7' && field[k + 3] >= '0' && field[k + 3] <= '7') {
            out += static_cast<char>((field[k + 1] - '0') * 64 + (field[k + 2] - '0') * 8 + (field[k + 3] - '0'));
            k += 3;
        } else {
            out += field[k];
        }
    }
    return out;
}

// Into fields, whose storage the caller keeps from line to line.
static void split_fields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > at)
            fields.push_back(line.substr(at, end - at));
        at = end;
    }
}

// A device field "8:1" whose numbers have at most nine digits each; others go to sscanf.
static bool plain_device(std::string_view field, unsigned& major, unsigned& minor)
{
    auto number = [&field](std::size_t& at, unsigned& out) {
        std::size_t const first = at;
        out = 0;
        while (at < field.size() && at - first < 10 && field[at] >= '0' && field[at] <= '9')
            out = out * 10 + static_cast<unsigned>(field[at++] - '0');
        return at > first && at - first < 10;
    };
    std::size_t at = 0;
    if (!number(at, major) || at >= field.size() || field[at] != ':')
        return false;
    ++at;
    return number(at, minor) && at == field.size();
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": id, parent, device,
// root within the file system, mount point, options, optional fields up to "-", then type,
// source, options.
static std::optional<Mount> parse_line(std::string_view line, std::vector<std::string_view>& fields)
{
    split_fields(line, fields);
    if (fields.size() < 9)
        return std::nullopt;
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-")
        ++dash;
    if (dash + 2 >= fields.size())
        return std::nullopt;
    Mount mount {};
    if (!plain_device(fields[2], mount.dev_major, mount.dev_minor)) {
        std::string device(fields[2]);
        if (std::sscanf(device.c_str(), "%u:%u", &mount.dev_major, &mount.dev_minor) != 2)
            return std::nullopt;
    }
    mount.mount_point = unescape(fields[4]);
    mount.fs_type = unescape(fields[dash + 1]);
    mount.source = unescape(fields[dash + 2]);
    return mount;
}

std::vector<MountLine> parse_mount_lines(
    std::string_view text, std::string_view before_text, std::vector<MountLine> before)
{
    std::vector<MountLine> lines;
    lines.reserve(before.size() + 1);
    std::vector<std::string_view> fields;
    auto line_of = [before_text](MountLine const& line) { return before_text.substr(line.at, line.length); };
    std::ptrdiff_t shift = 0; // the line before that stands where this one does: k + shift
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view const line = text.substr(at, end - at);
        auto const k = static_cast<std::ptrdiff_t>(lines.size());
        MountLine* same = nullptr;
        for (std::ptrdiff_t step : { 0, 1, -1 }) {
            std::ptrdiff_t const j = k + shift + step;
            if (j >= 0 && j < static_cast<std::ptrdiff_t>(before.size())
                && line_of(before[static_cast<std::size_t>(j)]) == line) {
                same = &before[static_cast<std::size_t>(j)];
                shift += step;
                break;
            }
        }
        lines.push_back({ at, line.size(), same ? std::move(same->mount) : parse_line(line, fields) });
        at = end + 1;
    }
    return lines;
}

std::vector<Mount> mounts_of(std::vector<MountLine> const& lines)
{
    std::vector<Mount> mounts;
    mounts.reserve(lines.size());
    for (auto const& line : lines)
        if (line.mount)
            mounts.push_back(*line.mount);
    return mounts;
}

std::vector<Mount> parse_mountinfo(std::string_view text) { return mounts_of(parse_mount_lines(text, {}, {})); }

// As views, so that no comparison measures a name: the drive table of this machine took
// 11.3 k instructions with a strlen each time, 7.7 k now.
static constexpr std::string_view s_network_types[] = {
    "nfs",
    "nfs4",
    "cifs",
    "smb3",
    "smbfs",
    "9p",
    "afs",
    "ceph",
    "glusterfs",
    "lustre",
    "ncpfs",
    "virtiofs",
};

static bool is_network(std::string_view type)
{
    for (std::string_view name : s_network_types)
        if (type == name)
            return true;
    return false;
}

// A file system that holds data: on a block device, over the network, or through FUSE.
// Squashfs on a loop device is a packaged image, not a volume, and is left out.
static bool holds_data(Mount const& mount)
{
    if (mount.fs_type == "squashfs")
        return false;
    if (mount.source.starts_with("/dev/"))
        return true;
    return is_network(mount.fs_type) || mount.fs_type == "fuse" || mount.fs_type.starts_with("fuse.");
}

void fsd_name_for(std::string_view fs_type, char (&out)[64])
{
    if (fs_type == "iso9660" || fs_type == "udf")
        fs_type = "CDFS";
    if (fs_type.empty())
        fs_type = "UNKNOWN";
    std::size_t n = std::min(fs_type.size(), sizeof out - 1);
    for (std::size_t k = 0; k < n; ++k)
        out[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(fs_type[k])));
    out[n] = '\0';
}

// Their statfs sums counters kept in memory. FUSE, network and unknown kinds may wait on
// someone else; vfat counts its free clusters by reading the table, overlay asks another file
// system, autofs mounts one.
static constexpr std::string_view s_memory_answered_types[] = { "ext2", "ext3", "ext4", "xfs", "btrfs", "tmpfs" };

static bool is_memory_answered(std::string_view type)
{
    for (std::string_view name : s_memory_answered_types)
        if (type == name)
            return true;
    return false;
}

// "/" holds everything; "/mnt" holds "/mnt" and "/mnt/x", not "/mntx".
static bool holds_path(std::string_view mount_point, std::string_view path)
{
    if (mount_point == "/")
        return true;
    return path.starts_with(mount_point) && (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// Covered mounts count as well: which one is on top is not worth the risk.
bool answers_from_memory(std::vector<Mount> const& mounts, std::string_view path)
{
    bool rooted = false;
    for (auto const& mount : mounts) {
        if (!holds_path(mount.mount_point, path))
            continue;
        if (!is_memory_answered(mount.fs_type))
            return false;
        rooted = rooted || mount.mount_point == "/";
    }
    return rooted;
}

static Drive make_drive(std::string mount_point, std::string fs_type)
{
    Drive drive {};
    drive.mount_point = std::move(mount_point);
    drive.fs_type = std::move(fs_type);
    fsd_name_for(drive.fs_type, drive.fsd_name);
    drive.type = is_network(drive.fs_type) || drive.fs_type == "fuse.sshfs" ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
    return drive;
}

std::vector<Drive> drives_from_mounts(std::vector<Mount> const& mounts)
{
    // The last mount on "/" is the one on top.
    Mount const* root = nullptr;
    for (auto const& mount : mounts)
        if (mount.mount_point == "/")
            root = &mount;

    std::vector<Drive> drives;
    drives.push_back(make_drive("/", root ? root->fs_type : std::string()));
    std::vector<std::pair<unsigned, unsigned>> devices;
    if (root)
        devices.emplace_back(root->dev_major, root->dev_minor);

    for (auto const& mount : mounts) {
        if (drives.size() >= DriveLetters - 2)
            break;
        if (mount.mount_point == "/" || !holds_data(mount))
            continue;
        std::pair device { mount.dev_major, mount.dev_minor };
        if (std::find(devices.begin(), devices.end(), device) != devices.end())
            continue; // a bind mount of a device that already has its drive
        devices.push_back(device);
        drives.push_back(make_drive(mount.mount_point, mount.fs_type));
    }
    return drives;
}

}
