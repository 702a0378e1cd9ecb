// File operations on whole files and stdio streams: copy, move, compare, read and write whole
// files as bytes, text or lines, sizes and last-write times, deletion (at once or into the
// trash) and time-stamped backup copies.
//
// Text mode: a file opened for writing without 'b' in its mode gets every LF written as CR LF,
// so files and byte counts are the same on every machine a script runs on.
// Text reading accepts CR LF and LF.
//
// Every write of a whole file is all or nothing: the new content goes to a temporary file beside
// the file, which replaces the file only once every byte is on the disk. An append is one write
// of the whole text, and one that fails takes its bytes off again; a patch within an existing
// file's bytes is written in place, and so is a partial copy into a file that cannot be replaced
// (only the copied bytes change). A link is written through; a device, FIFO or socket, and
// what a link of /proc names (/dev/stdout), is written in place, never replaced. Whole-file
// reads of what is not a regular file fail once they pass 2^31 bytes, so that an endless device
// such as /dev/zero cannot fill the memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vivuzaderez {

// A last-write time as UTC calendar fields.
struct CalendarTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayofweek = 0;  // 0 = Sunday
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
};

// Streams.
int64_t copystreambytes(FILE* source, FILE* destination, int64_t count);
int64_t streamsize(FILE* stream);
bool readline(std::string& line, FILE* stream);
bool readstreambytes(FILE* stream, std::string& text, int64_t count);
bool readwholestream(FILE* stream, std::string& text);
bool readtextstream(FILE* stream, std::string& text);
bool writetexttostream(const std::string& text, FILE* stream);

// Copying and moving. Two names of one file (the same path, "./a" and "a", a link) are one
// file: copying it onto itself changes nothing and succeeds, moving it has nothing to do. A
// regular source is copied to its end, also where it says its size is 0 (files of /proc), and
// fails where it has fewer bytes than its size. A new copy gets the source's permissions as its
// group has them in effect, less the umask; an existing one keeps its own, as a replaced file does.
bool copyfilecontents(const std::string& source, const std::string& destination);
// Renames a regular file where it can; copies across devices, onto a file mounted onto its name,
// into what is not a regular file, and from a link (which is then removed, the file it names
// staying). A copy keeps the source's mode, owner (where allowed), times and extended
// attributes. A source the system would not let be removed fails the move before the destination
// is touched; false also when its removal fails after all. What is copied is the file the move
// looked at, opened once: a name that leads elsewhere by the time the copy may start (swapped
// while another program's lock was waited for) fails the move, both names as they were then. A
// new spelling of a name on a volume that ignores case renames the file.
bool movefilebycopy(const std::string& source, const std::string& destination);
bool equalfilecontents(const std::string& a, const std::string& b);
// Copies count bytes from sourceposition of the source over the destination's bytes from
// destinationposition on; the destination keeps its other bytes and grows as needed, and a
// missing one is created (empty when count is 0). False when the range passes the source's end
// or not every byte arrived where it belongs.
bool copyfilepart(const std::string& source, const std::string& destination,
                  int64_t destinationposition, int64_t sourceposition, int64_t count);

// Tests.
int64_t getfilesize(const std::string& path);
// The bytes a copy of the regular file takes: its size, or where it says its size is 0 (files of
// /proc) the bytes it gives when read to its end; 0 for anything else.
int64_t getcopysize(const std::string& path);
bool isexistingfile(const std::string& path);
// Whether the system looked the name up and found no regular file: nothing there (a part of the
// path missing or not a folder), or something else than a file. A name it could not look at (too
// long, in a folder the user may not search, a loop of links) may still hold one.
bool isnofile(const std::string& path);
bool getfilewritetime(const std::string& path, CalendarTime& time);
bool isearliertime(const CalendarTime& a, const CalendarTime& b);
// True when a was last written before b.
bool isfileolder(const std::string& a, const std::string& b);
// The attribute word a Windows script expects, made from what the file system says: a folder
// 0x10, a regular file 0x20, a device 0x40, anything else 0x80; plus 0x1 when the owner may not
// write, 0x2 for a name that starts with '.', 0x400 for a symbolic link. 0xFFFFFFFF when the path
// names nothing.
uint32_t getfileattributes(const std::string& path);

// Whole files. devicelimit replaces the limit of a read of what is not a regular file.
bool readtextlines(std::vector<std::string>& lines, const std::string& path, std::string& error);
bool readtextlines(std::vector<std::string>& lines, const std::string& path, std::string& error,
                   int64_t devicelimit);
bool writetextlines(const std::string& path, const std::vector<std::string>& lines);
bool readwholefile(std::string& text, const std::string& path);
bool readtextfile(const std::string& path, std::string& text);
bool readtextfile(const std::string& path, std::string& text, int64_t devicelimit);
bool writetextfile(const std::string& mode, const std::string& text, const std::string& path);
bool writebinaryfile(const std::string& path, size_t size, const void* bytes);
bool writebinaryfile(const std::string& text, const std::string& path);
// For what writes a file other than through the functions here (an open file, a database), the
// rule they keep: in a shared folder (sticky and world-writable, as /tmp) a link another user put
// there is not followed, and an existing file another user made there is not written (but where
// that user owns the folder). writabletarget gives the file the path's links lead to, false with
// errno EACCES where refused; openforwriting opens that file with open's flags and mode (O_TRUNC
// left to the caller, which should truncate only once the open succeeded), -1 with errno where
// refused or failed.
bool writabletarget(const std::string& path, std::string& target);
int openforwriting(const std::string& path, int flags, mode_t mode);
// For what reads a file other than through the functions here (an open file): open's result for
// the path under the rule of a shared folder, where a link another user put there is not
// followed (-1 with errno EACCES).
int openforreading(const std::string& path, int flags);

// Deleting. A link is deleted itself, never what it names, also one that leads nowhere or to a
// folder. Both are true when neither a regular file nor a link of that name remains
// (isdeleted); the trash never falls back to deleting for good.
bool isdeleted(const std::string& path);
bool deletefilepermanently(const std::string& path);
bool deletefiletorecyclebin(const std::string& path);

// Backups: TITLE + "_ " + "[YYYY_MM_DD hh_mm_ss UTC]" + EXT beside the source or in the target
// folder; the stamp is the source's last-write time ("[]" when it cannot be read).
std::string backupstamp(const CalendarTime& time);
// maywrite, when given, is asked for the backup and the side file before anything is written;
// a refusal means no backup. The backup gets the source's permissions and extended attributes.
// A source that changes between the copy and its comparison with the backup gives no backup.
std::string makebackupcopy(const std::string& source, const std::string& targetfolder,
                           const std::function<bool(const std::string&)>& maywrite = {});
bool parsebackupname(const std::string& path, std::string& sourcename);
bool hasbackupstamp(const std::string& path);

}  // namespace vivuzaderez
