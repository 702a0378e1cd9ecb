// The room a write in place needs on its volume, asked before a byte of the file changes: a full
// disk (or a quota) then refuses the write with the file as it was, its times too, where it would
// otherwise stop halfway or be refused by a reservation that counts as a change of the file.
//
// - Only the blocks written count: a patch of a few bytes within a large file with holes needs no
//   room for the holes it leaves alone.
// - Where the file system copies on write (btrfs, bcachefs, ZFS, NILFS) every block written is
//   written anew elsewhere; elsewhere so is every block the file shares with another (cp
//   --reflink on XFS, a snapshot), and a block it lacks (a hole, past its end) is new. Such a
//   volume tells of blocks written since its last commit only after the next one: the look
//   commits first (syncfs), so that a temporary file just written beside a file mounted onto its
//   name, and any write a moment before, count.
// - XFS takes room for its own records beside the data; a btrfs quota group limit of the file's
//   subvolume bounds the room as the volume's free room does (a limit of a higher group, which
//   only root can read, does not).
#pragma once

#include <sys/types.h>

struct stat;

namespace ostrel::platform {

// Whether the volume of the open file holds the free room a write of its bytes from start to end
// needs (old is the file's status before the write). True where the volume does not tell. held,
// where given, tells that the file has every block of the range, its own, and every byte (it does
// not grow): nothing to set aside.
bool roomfits(int fd, off_t start, off_t end, const struct stat& old, bool* held = nullptr);

// Whether the volume of the open file (file its status) holds the room an append of size bytes
// to its end needs: the blocks past those the file has (where the volume copies on write, its last
// one too, written anew). One look at the volume: no quota is counted, nor, on a volume that copies
// on write, what was written since its last commit. True where the volume does not tell.
bool appendfits(int fd, const struct stat& file, size_t size);

// Sets room aside in each hole of the file from start to end (and past its end), never over the
// blocks it has: XFS counts a reservation of those as new room, refusing it where the free room
// is less than the whole range, and takes the refusal for a change of the file (its time). The
// file's position stays where it was; a file system that does not tell its holes gets the range
// as one. 0, or -1 with errno from fallocate.
int fallocateholes(int fd, off_t start, off_t end);

}  // namespace ostrel::platform
