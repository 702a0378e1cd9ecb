// The free room of a volume, the file's map of blocks and the quota group limit of btrfs, held
// against what a write in place of part of a file will take.
#include "platform/writeroom.h"

#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/btrfs_tree.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/descriptorio.h"
#include "platform/gate.h"

namespace ostrel::platform {

namespace {

// File systems that write every block anew elsewhere (copy on write, or a log): an overwrite
// there needs free room for each block it writes, room that no reservation of the file's blocks
// sets aside, since the file has them already.
bool copiesonwrite(const struct statfs& volume) {
    constexpr unsigned long bcachefs = 0xca451a4e, zfs = 0x2fc12fc1;
    const auto type = static_cast<unsigned long>(volume.f_type);
    return type == BTRFS_SUPER_MAGIC || type == bcachefs || type == zfs ||
           type == NILFS_SUPER_MAGIC;
}

// What the file's map tells of its blocks from first to last (counted in units of the volume): how
// many the file has there, and how many of those it shares with another file (a copy made by
// cp --reflink, a snapshot), which an overwrite writes anew elsewhere as a file system that always
// copies on write does. Unknown where the file system does not tell.
struct BlockMap {
    bool known = false;
    off_t held = 0;
    off_t shared = 0;
};

BlockMap mapblocks(int fd, off_t first, off_t last, off_t unit) {
    constexpr uint32_t asked = 32;
    alignas(struct fiemap) char buffer[sizeof(struct fiemap) + asked * sizeof(fiemap_extent)];
    auto* const request = reinterpret_cast<struct fiemap*>(buffer);
    // The last block of a file near the largest size ends past what an offset holds.
    constexpr off_t largest = std::numeric_limits<off_t>::max();
    const off_t start = first * unit, end = last > largest / unit ? largest : last * unit;
    BlockMap map;
    for (off_t from = start; from < end;) {
        std::memset(buffer, 0, sizeof buffer);
        request->fm_start = static_cast<uint64_t>(from);
        request->fm_length = static_cast<uint64_t>(end - from);
        request->fm_extent_count = asked;
        if (::ioctl(fd, FS_IOC_FIEMAP, request) != 0) return BlockMap{};
        const uint32_t mapped = request->fm_mapped_extents;
        for (uint32_t i = 0; i < mapped; ++i) {
            const struct fiemap_extent& extent = request->fm_extents[i];
            // Bytes kept in the file's own record (inline) have no block to be written over.
            if ((extent.fe_flags & FIEMAP_EXTENT_DATA_INLINE) != 0) continue;
            const auto begins = static_cast<off_t>(
                std::max<uint64_t>(static_cast<uint64_t>(start), extent.fe_logical));
            const auto ends = static_cast<off_t>(std::min<uint64_t>(
                static_cast<uint64_t>(end), extent.fe_logical + extent.fe_length));
            if (ends <= begins) continue;
            const off_t blocks = (ends - begins) / unit;
            map.held += blocks;
            if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) map.shared += blocks;
        }
        const struct fiemap_extent& final = request->fm_extents[mapped == 0 ? 0 : mapped - 1];
        if (mapped < asked || (final.fe_flags & FIEMAP_EXTENT_LAST) != 0) break;
        const uint64_t next = final.fe_logical + final.fe_length;
        if (next >= static_cast<uint64_t>(end)) break;
        from = static_cast<off_t>(next);
    }
    map.known = true;
    return map;
}

// The blocks beyond the data that a write of so many new ones takes: XFS sets some aside for its
// block map to grow by with every allocation (a few blocks, and about one in a hundred of those
// written where they are written anew over shared ones), a btrfs quota group its tree's records.
// With the room only just the data's, a reservation is refused (the file's time changed all the
// same) and an overwrite that copies on write stops halfway. ext4 and the free room of btrfs take
// none beyond the data, as measured.
off_t bookkeeping(off_t blocks) {
    constexpr off_t least = 16, share = 64;
    return blocks == 0 ? 0 : least + blocks / share;
}

// A number that a file of btrfs's folder in /sys holds; -1 where it cannot be read.
int64_t readnumber(const std::string& path) {
    const OwnedDescriptor file(gate::openforreading(path, O_RDONLY | O_CLOEXEC));
    char text[32] = {};
    if (file.get() < 0 || ::read(file.get(), text, sizeof text - 1) <= 0) return -1;
    char* after = nullptr;
    const long long value = std::strtoll(text, &after, 10);
    return after == text || value < 0 ? -1 : value;
}

// What a quota group limit on the file's btrfs subvolume (one set with `btrfs qgroup limit`) still
// leaves, in bytes: the limit less what the subvolume holds and has reserved. -1 where no limit is
// set, quotas are off, or it cannot be told. The subvolume's number and the file system's are
// for any user to ask; /sys shows the group's figures to all.
int64_t quotaleft(int fd) {
    struct btrfs_ioctl_fs_info_args volume {};
    struct btrfs_ioctl_ino_lookup_args subvolume {};
    subvolume.objectid = BTRFS_FIRST_FREE_OBJECTID;
    if (::ioctl(fd, BTRFS_IOC_FS_INFO, &volume) != 0 ||
        ::ioctl(fd, BTRFS_IOC_INO_LOOKUP, &subvolume) != 0) {
        return -1;
    }
    char uuid[37];
    const unsigned char* id = volume.fsid;
    std::snprintf(uuid, sizeof uuid,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[0],
                  id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11],
                  id[12], id[13], id[14], id[15]);
    const std::string group = std::string("/sys/fs/btrfs/") + uuid + "/qgroups/0_" +
                              std::to_string(subvolume.treeid) + "/";
    const int64_t flags = readnumber(group + "limit_flags");
    if (flags <= 0) return -1;
    int64_t reserved = 0;
    for (const char* part : {"rsv_data", "rsv_meta_pertrans", "rsv_meta_prealloc"}) {
        reserved += std::max<int64_t>(0, readnumber(group + part));
    }
    int64_t left = -1;
    const struct {
        uint64_t flag;
        const char *limit, *held;
    } limits[] = {{BTRFS_QGROUP_LIMIT_MAX_RFER, "max_referenced", "referenced"},
                  {BTRFS_QGROUP_LIMIT_MAX_EXCL, "max_exclusive", "exclusive"}};
    for (const auto& each : limits) {
        if ((static_cast<uint64_t>(flags) & each.flag) == 0) continue;
        const int64_t limit = readnumber(group + each.limit), held = readnumber(group + each.held);
        if (limit < 0 || held < 0) continue;
        const int64_t room = std::max<int64_t>(0, limit - held - reserved);
        left = left < 0 ? room : std::min(left, room);
    }
    return left;
}

}  // namespace

bool roomfits(int fd, off_t start, off_t end, const struct stat& old, bool* held) {
    if (held) *held = false;
    struct statfs volume;
    // A file system of no blocks (those of /proc and /sys) keeps its files elsewhere.
    if (::fstatfs(fd, &volume) != 0 || volume.f_blocks == 0) return true;
    const bool copies = copiesonwrite(volume);
    // Such a volume counts the blocks written since its last commit (every few seconds) only once
    // they are committed: the temporary file a file mounted onto its name was just written to, a
    // file the run wrote a moment before, another program's. Its free room is looked at after
    // the commit.
    if (copies && ::syncfs(fd) == 0 && ::fstatfs(fd, &volume) != 0) return true;
    const auto unit = static_cast<off_t>(volume.f_frsize > 0 ? volume.f_frsize : volume.f_bsize);
    if (unit <= 0 || end <= start) return true;
    const off_t first = start / unit, last = end / unit + (end % unit != 0 ? 1 : 0);
    off_t needed = last - first;
    if (!copies) {
        const BlockMap map = mapblocks(fd, first, last, unit);
        // Without a map, the file's blocks are taken to lie in the range.
        const off_t kept =
            map.known ? map.held - map.shared : static_cast<off_t>(old.st_blocks) * 512 / unit;
        needed = std::max<off_t>(0, needed - kept);
        // Growth is set aside all the same: past the file's end a limit on its size may refuse it.
        if (held) *held = map.known && needed == 0 && end <= old.st_size;
    }
    const auto type = static_cast<unsigned long>(volume.f_type);
    if (type == XFS_SUPER_MAGIC) needed += bookkeeping(needed);
    // Root may take the blocks kept back for it (ext4's reserved blocks); a volume that copies on
    // write counts its free room for data in what any user may take.
    const auto free =
        static_cast<off_t>(::geteuid() == 0 && !copies ? volume.f_bfree : volume.f_bavail);
    if (needed > free) return false;
    if (type != BTRFS_SUPER_MAGIC) return true;
    const int64_t left = quotaleft(fd);
    // No more blocks than the volume has free: their bytes are a number.
    return left < 0 || (needed + bookkeeping(needed)) * unit <= left;
}

bool appendfits(int fd, const struct stat& file, size_t size) {
    struct statfs volume;
    if (size == 0 || ::fstatfs(fd, &volume) != 0 || volume.f_blocks == 0) return true;
    const auto unit = static_cast<off_t>(volume.f_frsize > 0 ? volume.f_frsize : volume.f_bsize);
    constexpr off_t largest = std::numeric_limits<off_t>::max();
    // Past the largest offset the write itself fails.
    if (unit <= 0 || file.st_size < 0 || size > static_cast<uint64_t>(largest - file.st_size)) {
        return true;
    }
    const off_t end = file.st_size + static_cast<off_t>(size);
    const off_t last = end / unit + (end % unit != 0 ? 1 : 0);
    const bool copies = copiesonwrite(volume);
    // The blocks the file has: those of its bytes and any set aside past its end (XFS's, for a
    // file that grows). Its holes count as blocks the append needs: more than it takes.
    const off_t held =
        copies ? file.st_size / unit : static_cast<off_t>(file.st_blocks) * 512 / unit;
    off_t needed = std::max<off_t>(0, last - held);
    if (static_cast<unsigned long>(volume.f_type) == XFS_SUPER_MAGIC) needed += bookkeeping(needed);
    if (needed <= static_cast<off_t>(volume.f_bavail)) return true;
    // Root may take the blocks kept back for it (ext4's reserved blocks): asked only at the edge.
    return !copies && ::geteuid() == 0 && needed <= static_cast<off_t>(volume.f_bfree);
}

int fallocateholes(int fd, off_t start, off_t end) {
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    int result = 0;
    for (off_t at = start; at < end && result == 0;) {
        off_t hole = ::lseek(fd, at, SEEK_HOLE);
        // Past the file's end (ENXIO) all is hole.
        if (hole < 0) hole = at;
        if (hole >= end) break;
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        // A hole that runs to the end, or data the file system does not place.
        if (data <= hole || data > end) data = end;
        do result = ::fallocate(fd, 0, hole, data - hole);
        while (result != 0 && errno == EINTR);
        at = data;
    }
    const int reason = errno;
    if (position >= 0) (void)::lseek(fd, position, SEEK_SET);
    errno = reason;
    return result;
}

}  // namespace ostrel::platform
