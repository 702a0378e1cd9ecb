// File operations over stdio streams and the file system's status.
#include "utility/fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/fileattributes.h"
#include "platform/filelock.h"
#include "platform/gate.h"
#include "platform/movesource.h"
#include "platform/namespellings.h"
#include "platform/textencoding.h"
#include "platform/trash.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"
#include "utility/userfiles.h"

namespace vivuzaderez {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<FILE, FileCloser>;

// Opens for binary reading. A folder is refused: Linux would open it, and every read would then
// fail in its own way.
FilePointer openforreading(const std::string& path) {
    if (path.empty()) return nullptr;
    const int fd = ostrel::platform::gate::openforreading(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FilePointer file(::fdopen(fd, "rb"));
    if (!file) ::close(fd);
    struct stat status;
    if (file && (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode))) file.reset();
    return file;
}

using ostrel::platform::AtomicFileWrite;
using ostrel::platform::WriteKind;

// Bytes in one piece: an append reaches the system as one write, which no other process's
// append can split.
bool writebytes(const std::string& path, WriteKind kind, const char* bytes, size_t size) {
    AtomicFileWrite file(path, {.kind = kind, .size = static_cast<int64_t>(size)});
    return file.isopen() && file.write(bytes, size) && file.commit();
}

// The runtime's text mode is ours to do on Linux: 'a' appends, and a mode without 'b' writes
// every LF as CR LF.
WriteKind writekindofmode(const std::string& mode) {
    return mode.find('a') == std::string::npos ? WriteKind::replace : WriteKind::append;
}

bool istextmode(const std::string& mode) {
    return mode.find('b') == std::string::npos;
}

std::string astextmodebytes(const std::string& text) {
    return replaceall(text, "\n", "\r\n");
}

bool writerecord(const std::string& bytes, FILE* stream) {
    return bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, stream) == 1;
}

// Through the gate: what another user's link in a shared folder names (its size, its times,
// whether it is there) is none of the script's business.
bool statusof(const std::string& path, struct stat& status) {
    return !path.empty() && ostrel::platform::gate::status(path, status);
}

void reportfailedmove(const std::string& source, const std::string& destination) {
    std::fprintf(stderr, "cannot move file %s to %s\n", source.c_str(), destination.c_str());
}

// A destination that an open still uses is replaced only once that open is over, as a whole-file
// write replaces it (atomicfile.h): the rename waits for another program's lock and fails at once
// (EDEADLK) on this program's own.
bool renameunlessheld(const std::string& source, const std::string& target) {
    ostrel::platform::ReplacementLock lock;
    return lock.takenamed(target) && ostrel::platform::gate::rename(source, target);
}

constexpr size_t copyblocksize = 65536;
constexpr size_t compareblocksize = 16384;
constexpr size_t readblocksize = 8192;

enum class LineRead { line, end, toolong, failed };

// readline that takes at most left bytes, counted down over the lines of one read.
LineRead readlinewithin(std::string& line, FILE* stream, int64_t& left) {
    line.clear();
    int c;
    while ((c = getc_unlocked(stream)) != EOF) {
        if (left-- <= 0) return LineRead::toolong;
        line += static_cast<char>(c);
        if (c == '\n') return LineRead::line;
    }
    return line.empty() ? LineRead::end : LineRead::line;
}

// The lines of an open file, read through its descriptor a block at a time, at most limit bytes
// of them: a read error fails them, where a stream's getc would take it for the file's end.
class LineSource {
public:
    LineSource(int fd, int64_t limit) : fd_(fd), left_(limit) {}

    LineRead next(std::string& line) {
        line.clear();
        for (;;) {
            if (at_ == filled_) {
                const ssize_t got = fill();
                if (got < 0) return LineRead::failed;
                if (got == 0) return line.empty() ? LineRead::end : LineRead::line;
            }
            const char* start = buffer_.data() + at_;
            const void* end = std::memchr(start, '\n', filled_ - at_);
            const size_t take = end ? static_cast<const char*>(end) - start + 1 : filled_ - at_;
            if (static_cast<int64_t>(take) > left_) return LineRead::toolong;
            left_ -= static_cast<int64_t>(take);
            line.append(start, take);
            at_ += take;
            if (end) return LineRead::line;
        }
    }

private:
    ssize_t fill() {
        ssize_t got;
        do got = ::read(fd_, buffer_.data(), buffer_.size());
        while (got < 0 && errno == EINTR);
        at_ = 0;
        filled_ = got > 0 ? static_cast<size_t>(got) : 0;
        return got;
    }

    int fd_;
    int64_t left_;
    std::vector<char> buffer_ = std::vector<char>(copyblocksize);
    size_t at_ = 0;
    size_t filled_ = 0;
};

// Reads to the end, false (toolong) when that passes limit bytes. Line by line CR LF would become
// LF; a CR LF pair never spans two lines, so the whole rest can be converted at once.
bool readtextwithin(FILE* stream, std::string& text, int64_t limit, bool& toolong) {
    text.clear();
    toolong = false;
    if (!stream) return false;
    char buffer[readblocksize];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        if (static_cast<int64_t>(got) > limit - static_cast<int64_t>(text.size())) {
            toolong = true;
            text.clear();
            return false;
        }
        text.append(buffer, got);
    }
    if (text.empty()) return false;
    text = replaceall(text, "\r\n", "\n");
    return true;
}

int64_t readlimit(FILE* stream, int64_t devicelimit) {
    return ostrel::platform::wholereadlimit(::fileno(stream), devicelimit);
}

// A file read whole: a regular file to its end, since one of /proc says its size is 0 and has
// more, but no further than a whole-file read goes where that size tells nothing; what is not one
// as far as the system seeks, since a device such as /dev/zero never ends (a pipe, which cannot
// seek, has no length and is not read). The open waits for nobody (a FIFO's writer) but another
// program's lease.
class WholeSource {
public:
    explicit WholeSource(const std::string& path)
        : WholeSource(path.empty() ? -1
                                   : ostrel::platform::gate::openforreading(
                                         path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                      Adopted{}) {}
    // What the descriptor has open, from its start, through a descriptor of its own.
    explicit WholeSource(int open) : WholeSource(::fcntl(open, F_DUPFD_CLOEXEC, 0), Adopted{}) {}

    bool isopen() const { return open_; }
    int descriptor() const { return fd_.get(); }
    const struct stat& status() const { return status_; }
    // What is left to read of a device, what may be left of a regular file; -1 where the file has
    // no length.
    int64_t length() const { return left_; }

    // Fills the buffer as far as the file goes: fewer bytes only at its end, -1 on a read error
    // and past what may be read.
    ssize_t read(char* buffer, size_t size) {
        size_t total = 0;
        if (!S_ISREG(status_.st_mode)) {
            size = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), left_));
        }
        while (total < size) {
            const ssize_t got = ::read(fd_.get(), buffer + total, size - total);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return -1;
            if (got == 0) break;
            total += static_cast<size_t>(got);
        }
        if (static_cast<int64_t>(total) > left_) return -1;
        left_ -= static_cast<int64_t>(total);
        return static_cast<ssize_t>(total);
    }

    // Copies what is left into to; a regular file shorter than its size (one of sysfs promises
    // more than it has) fails.
    bool copyto(int to) {
        if (!S_ISREG(status_.st_mode)) {
            return left_ >= 0 && ostrel::platform::copyrange(fd_.get(), 0, to, 0, left_);
        }
        return ostrel::platform::copytoend(fd_.get(), to, left_) >= status_.st_size;
    }

private:
    struct Adopted {};

    WholeSource(int fd, Adopted) : fd_(fd) {
        if (fd_.get() < 0 || ::fstat(fd_.get(), &status_) != 0 || S_ISDIR(status_.st_mode)) {
            return;
        }
        open_ = true;
        left_ = S_ISREG(status_.st_mode) ? ostrel::platform::wholereadlimit(fd_.get())
                                         : ::lseek(fd_.get(), 0, SEEK_END);
        if (left_ > 0 && ::lseek(fd_.get(), 0, SEEK_SET) != 0) left_ = -1;
    }

    ostrel::platform::OwnedDescriptor fd_;
    struct stat status_ {};
    bool open_ = false;
    int64_t left_ = -1;
};

// What a whole copy gives its file of the source beyond the bytes.
enum class CopyKind {
    copy,    // a new file: the source's permissions less the umask, never more open than the
             // source; an existing file keeps its own
    backup,  // the source's permissions and extended attributes, whatever the umask
    move,    // as a backup, and the owner (where the system allows) and times
};

// Where the copy replaces a file or makes one. The extended attributes come where the file
// system takes them (as the access control list, which also tells the group's bits); the set-id
// bits only with the owner and group.
void carryattributes(const WholeSource& source, int to, CopyKind kind) {
    const struct stat& status = source.status();
    mode_t mode = status.st_mode & 0777;
    if (kind == CopyKind::move) {
        if (::fchown(to, status.st_uid, status.st_gid) != 0) (void)::fchown(to, -1, status.st_gid);
        struct stat made;
        if (::fstat(to, &made) == 0 && made.st_uid == status.st_uid &&
            made.st_gid == status.st_gid) {
            mode = status.st_mode & 07777;
        }
    }
    // Without its access control list the group's bits are those its list gave the owning group.
    if (!ostrel::platform::copyextendedattributes(source.descriptor(), to)) {
        mode = (mode & ~0777) | ostrel::platform::effectivepermissions(source.descriptor(), mode);
    }
    (void)::fchmod(to, mode);
    if (kind == CopyKind::move) {
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        (void)::futimens(to, times);
    }
}

// A new file's mode is the source's permissions as its owning group has them in effect: with
// an access control list the mode's group bits are its mask, which may allow the group more.
bool copywholefile(WholeSource& in, const std::string& destination, CopyKind kind) {
    if (!in.isopen()) return false;
    struct stat destinationstatus;
    if (statusof(destination, destinationstatus) &&
        ostrel::platform::samefile(in.status(), destinationstatus)) {
        return true;  // one file under two names: nothing to copy
    }
    const mode_t permissions =
        ostrel::platform::effectivepermissions(in.descriptor(), in.status().st_mode);
    // A move removes the source once this returns: the copy must have its name on the disk by
    // then, or a power cut could leave the file under neither name.
    AtomicFileWrite file(
        destination,
        {.kind = WriteKind::replace,
         .newmode = permissions,
         .durable = kind == CopyKind::move,
         .size = S_ISREG(in.status().st_mode) ? static_cast<int64_t>(in.status().st_size) : -1});
    if (!file.isopen() || !in.copyto(file.descriptor())) return false;
    if (kind != CopyKind::copy && file.replaces()) carryattributes(in, file.descriptor(), kind);
    return file.commit();
}

bool copywholefile(const std::string& source, const std::string& destination, CopyKind kind) {
    WholeSource in(source);
    return copywholefile(in, destination, kind);
}

}  // namespace

int64_t copystreambytes(FILE* source, FILE* destination, int64_t count) {
    if (count <= 0 || !source || !destination) return 0;
    std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count, copyblocksize)));
    int64_t total = 0;
    while (count > 0) {
        size_t block = static_cast<size_t>(std::min<int64_t>(count, buffer.size()));
        size_t got = std::fread(buffer.data(), 1, block, source);
        if (got == 0) break;
        size_t put = std::fwrite(buffer.data(), 1, got, destination);
        total += static_cast<int64_t>(put);
        count -= static_cast<int64_t>(got);
        if (put < got) break;
    }
    return total;
}

int64_t streamsize(FILE* stream) {
    if (!stream) return -1;
    off_t position = ::ftello(stream);
    if (position < 0 || ::fseeko(stream, 0, SEEK_END) != 0) return -1;
    off_t size = ::ftello(stream);
    ::fseeko(stream, position, SEEK_SET);
    return size;
}

bool readline(std::string& line, FILE* stream) {
    line.clear();
    int64_t left = std::numeric_limits<int64_t>::max();
    return stream && readlinewithin(line, stream, left) == LineRead::line;
}

bool readstreambytes(FILE* stream, std::string& text, int64_t count) {
    text.clear();
    if (!stream || count < 0 || ::fseeko(stream, 0, SEEK_SET) != 0) return false;
    text.resize(static_cast<size_t>(count));
    size_t total = 0;
    while (total < text.size()) {
        size_t block = std::min(readblocksize, text.size() - total);
        size_t got = std::fread(text.data() + total, 1, block, stream);
        if (got == 0) break;
        total += got;
    }
    text.resize(total);
    return static_cast<int64_t>(total) == count;
}

bool readwholestream(FILE* stream, std::string& text) {
    return readstreambytes(stream, text, streamsize(stream));
}

bool readtextstream(FILE* stream, std::string& text) {
    bool toolong = false;
    return readtextwithin(
        stream, text, stream ? readlimit(stream, ostrel::platform::largestwholeread) : 0, toolong);
}

bool writetexttostream(const std::string& text, FILE* stream) {
    if (text.empty()) return true;
    if (!stream) return false;
    return writerecord(astextmodebytes(replaceall(text, "\r\n", "\n")), stream);
}

bool copyfilecontents(const std::string& source, const std::string& destination) {
    return copywholefile(source, destination, CopyKind::copy);
}

// A regular file (no link) is renamed onto the file the destination names, unless that is a
// device or the like, which only a copy may write to; a link is moved by copying the contents of
// the file it names and removing the link.
bool movefilebycopy(const std::string& source, const std::string& destination) {
    if (source == destination) return true;
    // A link at the source is followed to the file it names, as a read follows it.
    if (!ostrel::platform::gate::mayfollow(source)) {
        reportfailedmove(source, destination);
        return false;
    }
    struct stat sourcestatus, destinationstatus, named;
    const bool sourceexists = statusof(source, sourcestatus);
    const bool destinationexists = statusof(destination, destinationstatus);
    if (sourceexists && destinationexists) {
        if (ostrel::platform::samefile(sourcestatus, destinationstatus)) return true;
        // A new spelling of the name on a volume that ignores case (one of FUSE, which tells the
        // two apart) is the rename itself. The destination is not held open for it: the volume
        // would hide what is open there, the file itself, and remove it once it was closed. A
        // link names the spelling the rename would go to.
        const std::string spelled = ostrel::platform::followlinks(destination);
        if (ostrel::platform::areotherspellings(source, spelled)) {
            if (ostrel::platform::gate::rename(source, spelled)) return true;
            reportfailedmove(source, destination);
            return false;
        }
    }
    if (!sourceexists || !S_ISREG(sourcestatus.st_mode) || ::lstat(source.c_str(), &named) != 0) {
        reportfailedmove(source, destination);
        return false;
    }
    // A chain of links the system refuses names no file to rename onto: followed link by link it
    // would end at a link, which the rename would replace. The copy fails as the system's open.
    const bool renames = S_ISREG(named.st_mode) &&
                         (!destinationexists || S_ISREG(destinationstatus.st_mode)) &&
                         !ostrel::platform::isendlesschain(destination);
    if (renames) {
        bool systemlink = false;
        std::string target;
        if (!ostrel::platform::followlinksforwriting(destination, target, &systemlink)) {
            reportfailedmove(source, destination);
            return false;
        }
        // What a link of the system names is written through it, as a copy; so is a file on
        // another device and one mounted onto its name (a bind mount), which no rename reaches.
        if (!systemlink && renameunlessheld(source, target)) return true;
        if (!systemlink && errno != EXDEV && errno != EBUSY) {
            reportfailedmove(source, destination);
            return false;
        }
    }
    // A source that cannot be removed after the copy (its folder not the user's to write, a
    // read-only mount, a name mounted onto) fails the move before the destination is touched:
    // removing it first, or only after the copy was renamed over the destination, would leave a
    // moment in which a failed rename or a signal loses the only copy of its bytes.
    // The source is locked as a replaced file is: an open that still writes it would go on
    // writing to a file without a name once the copy has taken its place. What the name leads to
    // once that lock is had may no longer be what was looked at (its owner put a link to another
    // user's file there meanwhile): only what was looked at is copied, and only it removed.
    if (!ostrel::platform::mayremove(source)) {
        reportfailedmove(source, destination);
        return false;
    }
    ostrel::platform::MoveSource moved(source, named, sourcestatus);
    WholeSource in(moved.descriptor());
    if (!moved.isopen() || !copywholefile(in, destination, CopyKind::move)) {
        reportfailedmove(source, destination);
        return false;
    }
    return moved.remove();
}

bool copyfilepart(const std::string& source, const std::string& destination,
                  int64_t destinationposition, int64_t sourceposition, int64_t count) {
    const bool destinationexists = isexistingfile(destination);
    if (count == 0) return destinationexists || writebinaryfile(destination, 0, nullptr);
    if (count < 0 || sourceposition < 0 || destinationposition < 0 ||
        sourceposition > getcopysize(source) - count) {
        return false;
    }
    FilePointer in = openforreading(source);
    if (!in) return false;
    // A patch within the destination's bytes is written in place. A copy that grows the file
    // makes a new one from the old bytes, so that a full disk leaves the file as it was; so
    // does a copy within one file, which a failure midway would leave half moved. Where the file
    // must be written in place all the same, only the copied range is written, in an order that
    // reads every source byte before a write reaches it.
    struct stat sourcestatus {};
    struct stat destinationstatus;
    const bool onefile = ::fstat(::fileno(in.get()), &sourcestatus) == 0 &&
                         statusof(destination, destinationstatus) &&
                         ostrel::platform::samefile(sourcestatus, destinationstatus);
    const bool patch =
        destinationexists && !onefile && destinationposition <= getfilesize(destination) - count;
    const mode_t permissions =
        ostrel::platform::effectivepermissions(::fileno(in.get()), sourcestatus.st_mode);
    // The copied range, whose room a copy written in place gets first.
    AtomicFileWrite file(destination,
                         {.kind = patch ? WriteKind::update : WriteKind::rewrite,
                          .newmode = permissions,
                          .size = destinationposition <= std::numeric_limits<int64_t>::max() - count
                                      ? destinationposition + count
                                      : -1,
                          .start = destinationposition});
    return file.isopen() &&
           ostrel::platform::copyrange(::fileno(in.get()), sourceposition, file.descriptor(),
                                       destinationposition, count) &&
           file.commit();
}

bool equalfilecontents(const std::string& a, const std::string& b) {
    WholeSource first(a), second(b);
    if (!first.isopen() || !second.isopen() || first.length() < 0 || second.length() < 0) {
        return false;
    }
    std::vector<char> one(compareblocksize), other(compareblocksize);
    for (;;) {
        const ssize_t got = first.read(one.data(), one.size());
        if (got < 0 || second.read(other.data(), other.size()) != got) return false;
        if (got == 0) return true;
        if (std::memcmp(one.data(), other.data(), static_cast<size_t>(got)) != 0) return false;
    }
}

int64_t getfilesize(const std::string& path) {
    struct stat status;
    if (!statusof(path, status) || !S_ISREG(status.st_mode)) return 0;
    return static_cast<int64_t>(status.st_size);
}

int64_t getcopysize(const std::string& path) {
    WholeSource source(path);
    if (!source.isopen() || !S_ISREG(source.status().st_mode)) return 0;
    if (source.status().st_size > 0) return static_cast<int64_t>(source.status().st_size);
    char buffer[readblocksize];
    int64_t total = 0;
    ssize_t got;
    while ((got = source.read(buffer, sizeof buffer)) > 0) total += got;
    return got < 0 ? 0 : total;
}

bool isexistingfile(const std::string& path) {
    struct stat status;
    return statusof(path, status) && S_ISREG(status.st_mode);
}

bool isnofile(const std::string& path) {
    struct stat status;
    if (path.empty()) return true;
    if (::stat(path.c_str(), &status) == 0) return !S_ISREG(status.st_mode);
    return errno == ENOENT || errno == ENOTDIR;
}

bool getfilewritetime(const std::string& path, CalendarTime& time) {
    struct stat status;
    if (!statusof(path, status) || S_ISDIR(status.st_mode)) return false;
    std::tm fields{};
    if (!::gmtime_r(&status.st_mtim.tv_sec, &fields)) return false;
    time.year = fields.tm_year + 1900;
    time.month = fields.tm_mon + 1;
    time.dayofweek = fields.tm_wday;
    time.day = fields.tm_mday;
    time.hour = fields.tm_hour;
    time.minute = fields.tm_min;
    time.second = fields.tm_sec;
    time.milliseconds = static_cast<int32_t>(status.st_mtim.tv_nsec / 1000000);
    return true;
}

bool isearliertime(const CalendarTime& a, const CalendarTime& b) {
    const int32_t first[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int32_t second[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    return std::lexicographical_compare(std::begin(first), std::end(first), std::begin(second),
                                        std::end(second));
}

bool isfileolder(const std::string& a, const std::string& b) {
    CalendarTime timea, timeb;
    return getfilewritetime(a, timea) && getfilewritetime(b, timeb) && isearliertime(timea, timeb);
}

uint32_t getfileattributes(const std::string& path) {
    constexpr uint32_t readonly = 0x1, hidden = 0x2, folder = 0x10, archive = 0x20, device = 0x40,
                       normal = 0x80, reparsepoint = 0x400;
    struct stat status;
    if (path.empty() || !ostrel::platform::gate::status(path, status, false)) return 0xFFFFFFFFu;
    uint32_t attributes = 0;
    if (S_ISLNK(status.st_mode)) {
        attributes |= reparsepoint;
        // A dangling link stays a link, and so does one the shared-folder rule keeps from being
        // followed.
        struct stat target;
        if (ostrel::platform::gate::status(path, target)) status = target;
    }
    if (S_ISDIR(status.st_mode)) {
        attributes |= folder;
    } else if (S_ISREG(status.st_mode)) {
        attributes |= archive;
    } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        attributes |= device;
    } else {
        attributes |= normal;
    }
    if ((status.st_mode & S_IWUSR) == 0) attributes |= readonly;
    std::string name = path;
    if (name.size() > 1) removetrailingseparator(name);
    name = extractfilename(name);
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= hidden;
    return attributes;
}

bool readtextlines(std::vector<std::string>& lines, const std::string& path, std::string& error) {
    return readtextlines(lines, path, error, ostrel::platform::largestwholeread);
}

bool readtextlines(std::vector<std::string>& lines, const std::string& path, std::string& error,
                   int64_t devicelimit) {
    lines.clear();
    if (path.empty()) {
        error = "filename is empty";
        return false;
    }
    FilePointer file = openforreading(path);
    if (!file) {
        error = "error opening file";
        return false;
    }
    // The stream only holds the file: its reads would hide an error.
    LineSource source(::fileno(file.get()), readlimit(file.get(), devicelimit));
    std::string line;
    LineRead read;
    while ((read = source.next(line)) == LineRead::line) {
        chomp(line);
        trim(line, false, true);
        lines.push_back(line);
    }
    if (read != LineRead::end) {
        lines.clear();
        error = "error reading from file";
        return false;
    }
    error.clear();
    return true;
}

// The lines are written in one piece, whose size the write knows before the file's old bytes go.
bool writetextlines(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        const bool ended = !line.empty() && line.back() == '\n';
        bytes += astextmodebytes(replaceall(ended ? line : line + "\n", "\r\n", "\n"));
    }
    return writebytes(path, WriteKind::replace, bytes.data(), bytes.size());
}

bool readwholefile(std::string& text, const std::string& path) {
    text.clear();
    FilePointer file = openforreading(path);
    return file && readwholestream(file.get(), text);
}

bool readtextfile(const std::string& path, std::string& text) {
    return readtextfile(path, text, ostrel::platform::largestwholeread);
}

bool readtextfile(const std::string& path, std::string& text, int64_t devicelimit) {
    text.clear();
    FilePointer file = openforreading(path);
    if (!file) return false;
    bool toolong = false;
    readtextwithin(file.get(), text, readlimit(file.get(), devicelimit), toolong);
    return !toolong && !std::ferror(file.get());
}

bool writetextfile(const std::string& mode, const std::string& text, const std::string& path) {
    std::string bytes = mode.find('t') != std::string::npos ? replaceall(text, "\r\n", "\n") : text;
    if (istextmode(mode)) bytes = astextmodebytes(bytes);
    return writebytes(path, writekindofmode(mode), bytes.data(), bytes.size());
}

bool writebinaryfile(const std::string& path, size_t size, const void* bytes) {
    if (size != 0 && !bytes) return false;
    return writebytes(path, WriteKind::replace, static_cast<const char*>(bytes), size);
}

bool writebinaryfile(const std::string& text, const std::string& path) {
    return writebinaryfile(path, text.size(), text.data());
}

// Passed on as they are: the dbhash module and the engine's open files see only this layer.
bool writabletarget(const std::string& path, std::string& target) {
    return ostrel::platform::followlinksforwriting(path, target);
}

int openforwriting(const std::string& path, int flags, mode_t mode) {
    return ostrel::platform::gate::openforwriting(path, flags, mode);
}

int openforreading(const std::string& path, int flags) {
    return ostrel::platform::gate::openforreading(path, flags);
}

bool isdeleted(const std::string& path) {
    struct stat status;
    return isnofile(path) &&
           (path.empty() || ::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode));
}

bool deletefilepermanently(const std::string& path) {
    if (path.empty()) return false;
    if (isdeleted(path)) return true;
    ostrel::platform::gate::remove(path);
    return isdeleted(path);
}

// The name goes into the trash as it is: a link moves there itself, whatever it names.
bool deletefiletorecyclebin(const std::string& path) {
    if (isdeleted(path) || !ostrel::platform::gate::mayfollow(path, false) || !istrashusable()) {
        return false;
    }
    std::string error;
    ostrel::platform::movetotrash(path, error);
    return isdeleted(path);
}

std::string backupstamp(const CalendarTime& time) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "[%04d_%02d_%02d %02d_%02d_%02d UTC]", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return stamp;
}

// The backup goes beside the source unless a target folder is given. Names that would pass 260
// characters get a cut, numbered title and a side file "<cut title>_<n>.nam" recording the source;
// both the length test and the side file use the folder the backup goes to.
std::string makebackupcopy(const std::string& source, const std::string& targetfolder,
                           const std::function<bool(const std::string&)>& maywrite) {
    if (!isexistingfile(source)) return std::string();
    CalendarTime time;
    const std::string stamp = getfilewritetime(source, time) ? backupstamp(time) : "[]";
    const std::string namedfolder = targetfolder.empty() ? extractfolder(source) : targetfolder;
    const std::string folder = namedfolder.empty() ? std::string(".") : namedfolder;
    std::string title = extractfiletitle(source);
    const std::string extension = extractfileextension(source);

    std::string sidefile;
    const int64_t folderlength = static_cast<int64_t>(namedfolder.size());
    const int64_t extensionlength = static_cast<int64_t>(extension.size());
    if (folderlength + extensionlength + static_cast<int64_t>(title.size()) + 29 > 260) {
        int64_t cut = 221 - folderlength - std::max<int64_t>(4, extensionlength);
        if (cut <= 0) return std::string();
        title.resize(ostrel::platform::utf8cut(title, static_cast<size_t>(cut)));
        for (int32_t number = 1; number <= 9999 && sidefile.empty(); ++number) {
            std::string candidate = combinepath(folder, title + "_" + val2str(number) + ".nam");
            if (!isexistingfile(candidate)) {
                sidefile = candidate;
                title += '_';
                title += val2str(number);
            }
        }
        if (sidefile.empty()) return std::string();
    }

    const std::string backup = combinepath(folder, title + "_ " + stamp + extension);
    if (maywrite && (!maywrite(backup) || (!sidefile.empty() && !maywrite(sidefile)))) {
        return std::string();
    }
    if (!targetfolder.empty()) createfoldertree(targetfolder);
    if (!sidefile.empty()) {
        if (!writetextfile("w", getlongfullpath(source) + "\n", sidefile)) {
            deletefilepermanently(sidefile);
            return std::string();
        }
    }

    bool copied = copywholefile(source, backup, CopyKind::backup);
    bool verified = copied && equalfilecontents(source, backup);
    if (verified) return backup;
    if (copied) deletefilepermanently(backup);
    if (!sidefile.empty()) deletefilepermanently(sidefile);
    return std::string();
}

bool parsebackupname(const std::string& path, std::string& sourcename) {
    sourcename.clear();
    const std::string title = extractfiletitle(path);
    const std::string::size_type open = title.find(" [");
    if (open == std::string::npos || open == 0 || title[open - 1] != '_') return false;
    static constexpr std::string_view shape = "####_##_## ##_##_## UTC]";
    std::string_view stamp = std::string_view(title).substr(open + 2);
    if (stamp.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '#' ? !isasciidigit(stamp[i]) : stamp[i] != shape[i]) return false;
    }
    sourcename = title.substr(0, open - 1) + extractfileextension(path);
    return true;
}

bool hasbackupstamp(const std::string& path) {
    std::string ignored;
    return !path.empty() && parsebackupname(path, ignored);
}

}  // namespace vivuzaderez
