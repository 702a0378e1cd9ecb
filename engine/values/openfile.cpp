// The open-file value: opening by mode letters, reading one line, closing for
// every copy at once, and the read-only structure scripts see.
#include "engine/values/openfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/fileops.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

constexpr size_t maxsystemtext = 99;

// Both flavours of strerror_r: the GNU one returns the text (which need not
// be the buffer), the POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* errortextof(const char* text, const char*) {
    return text;
}
[[maybe_unused]] const char* errortextof(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}

std::string systemtext(int errnumber) {
    char buffer[256] = {};
    std::string text = errortextof(strerror_r(errnumber, buffer, sizeof buffer), buffer);
    if (text.size() > maxsystemtext) text.resize(maxsystemtext);
    return text;
}

// Closes the descriptor unless it was handed on.
class DescriptorGuard {
public:
    explicit DescriptorGuard(int fd) : fd_(fd) {}
    ~DescriptorGuard() {
        if (fd_ >= 0) {
            const int saved = errno;  // the caller still reports the error that led here
            ::close(fd_);
            errno = saved;
        }
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The share denial of the mode as an advisory lock. Only a lock held by
// someone else refuses the open, with the text of a sharing violation; a file
// system without locks leaves the file unlocked.
bool lockforsharing(int fd, bool exclusive) {
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return true;
    errno = EACCES;
    return false;
}

OstrelObjectPtr openfailed(const std::string& path, int errnumber, std::string& error) {
    error = TranslatableText("file open failed", "interpreter") + ": " + path + " (" +
            systemtext(errnumber) + ")";
    return nullptr;
}

}  // namespace

OstrelOpenFile::OstrelOpenFile(int32_t descriptor, std::string path)
    : record(std::make_shared<BufferedDescriptor>(descriptor, std::move(path))) {}

OstrelOpenFile::OstrelOpenFile(std::shared_ptr<BufferedDescriptor> shared)
    : record(std::move(shared)) {}

OstrelOpenFile::~OstrelOpenFile() = default;

OstrelObjectPtr OstrelOpenFile::open(const std::string& path, const std::string& mode,
                                     std::string& error) {
    const bool reads = mode.find('r') != std::string::npos;
    const bool empties = mode.find('w') != std::string::npos;
    const bool appends = mode.find('a') != std::string::npos;
    const bool updates = mode.find('+') != std::string::npos;
    const bool writes = empties || appends || updates;

    // A name with a zero byte would silently open a shorter name.
    if (!vivuzaderez::issystempath(path)) return openfailed(path, EINVAL, error);

    int flags = O_CLOEXEC;
    if (updates || (reads && writes)) {
        flags |= O_RDWR;
    } else if (writes) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if (appends) flags |= O_APPEND;
    // Only a mode that writes creates a missing file: reading a mistyped name must fail, not
    // leave an empty file behind. Emptying waits for the lock: a file in use by a cooperating
    // opener must not lose its content to a refused open.
    bool truncate = false;
    if (!vivuzaderez::isexistingfile(path)) {
        if (writes) flags |= O_CREAT;
    } else if (empties) {
        truncate = true;
    }

    // A write keeps to what a shared folder lets it follow and write, a read to the links it lets
    // it follow.
    const int fd = writes ? vivuzaderez::openforwriting(path, flags, 0666)
                          : vivuzaderez::openforreading(path, flags);
    if (fd < 0) return openfailed(path, errno, error);
    DescriptorGuard opened(fd);
    // Linux opens a folder for reading; every later read would fail in its own way.
    struct stat status;
    if (::fstat(fd, &status) != 0) return openfailed(path, errno, error);
    if (S_ISDIR(status.st_mode)) return openfailed(path, EISDIR, error);
    // A device or FIFO is shared by whoever opens it (a run's /dev/null, a terminal): only
    // a regular file is kept from other openers.
    if (S_ISREG(status.st_mode) && !lockforsharing(fd, writes)) {
        return openfailed(path, errno, error);
    }
    if (truncate && ::ftruncate(fd, 0) != 0) return openfailed(path, errno, error);

    OstrelObjectPtr value = makeobjectfromhandler(std::make_shared<OstrelOpenFile>(fd, path));
    opened.release();
    error.clear();
    return value;
}

bool OstrelOpenFile::readline(std::string& line, std::string& error) {
    int errnumber = 0;
    if (!record->readline(line, errnumber)) {
        error = "openfilereadline failed\n" + systemtext(errnumber);
        return false;
    }
    error.clear();
    return true;
}

bool OstrelOpenFile::close(std::string& error) {
    int errnumber = 0;
    error.clear();
    if (record->close(errnumber)) return true;
    error = systemtext(errnumber);
    return false;
}

OstrelObjectPtr OstrelOpenFile::duplicate() {
    return makeobjectfromrawhandler(new OstrelOpenFile(record));
}

bool OstrelOpenFile::castrvalue(OstrelObjectPtr& result, std::string& error) {
    result.reset();
    error = TranslatableText("casting open file is not allowed", "interpreter").translated();
    return false;
}

bool OstrelOpenFile::accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                                           std::string& error) {
    return getstructuremember(name, result, error);
}

bool OstrelOpenFile::getstructuremember(const std::string& name, OstrelObjectPtr& result,
                                        std::string& error) {
    if (name == "filepath") {
        result = makestringobject(getfilepath(), typetagnone);
    } else if (name == "filehandle") {
        result = makelongobject(record->descriptor());
    } else {
        error = "exception has no structure member " + name;
        return false;
    }
    error.clear();
    return true;
}

bool OstrelOpenFile::getstructurefields(std::vector<std::string>& names, std::string& error) {
    names = {"filepath", "filehandle"};
    error.clear();
    return true;
}

bool OstrelOpenFile::removestructuremember(const std::string&, std::string& error) {
    error = "not allowed to remove structure members";
    return false;
}

std::string OstrelOpenFile::debuginfo() {
    return "OPENFILE filepath=" + getfilepath() +
           " filehandle=" + vivuzaderez::val2str(record->descriptor());
}

std::string OstrelOpenFile::tostring() {
    return getfilepath();
}

}  // namespace ostrel
