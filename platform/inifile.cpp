// Ini-file engine: a line scanner over the file's bytes, and a locked read-modify-replace cycle.
#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/fileattributes.h"
#include "platform/filelock.h"
#include "platform/gate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

namespace ostrel::platform {

namespace {

bool isblankbyte(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isblankbyte(text.front())) text.remove_prefix(1);
    while (!text.empty() && isblankbyte(text.back())) text.remove_suffix(1);
    return text;
}

bool samename(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
        if (x != y) return false;
    }
    return true;
}

std::string valueasread(std::string_view raw) {
    std::string_view value = trimmed(raw);
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

enum class LineKind { other, section, key };

// One line of the file: [begin, end) is its text, next the start of the following line (behind
// the LF, or the end of the file).
struct IniLine {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
    LineKind kind = LineKind::other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // raw text behind '=' of a key line
    bool blank = false;
};

class IniText {
public:
    explicit IniText(const std::string& content) : content_(content) {
        size_t begin = 0;
        while (begin < content.size()) {
            size_t lf = content.find('\n', begin);
            IniLine line;
            line.begin = begin;
            line.next = lf == std::string::npos ? content.size() : lf + 1;
            line.end = lf == std::string::npos ? content.size() : lf;
            if (line.end > begin && content[line.end - 1] == '\r') --line.end;
            classify(line);
            lines_.push_back(line);
            begin = line.next;
        }
    }

    const std::vector<IniLine>& lines() const { return lines_; }

    // Index of the first header of the section, or lines().size().
    size_t findsection(std::string_view section) const {
        std::string_view wanted = trimmed(section);
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == LineKind::section && samename(lines_[i].name, wanted)) return i;
        }
        return lines_.size();
    }

    // Index behind the last line of the section whose header is at index header.
    size_t sectionend(size_t header) const {
        size_t i = header + 1;
        while (i < lines_.size() && lines_[i].kind != LineKind::section) ++i;
        return i;
    }

    // Index of the first key line of that name in the section, or lines().size().
    size_t findkey(size_t header, std::string_view key) const {
        std::string_view wanted = trimmed(key);
        size_t end = sectionend(header);
        for (size_t i = header + 1; i < end; ++i) {
            if (lines_[i].kind == LineKind::key && samename(lines_[i].name, wanted)) return i;
        }
        return lines_.size();
    }

    // The line end the file uses: that of its first line, LF when it has none.
    std::string lineend() const {
        if (lines_.empty() || lines_.front().next == lines_.front().end) return "\n";
        return lines_.front().next - lines_.front().end == 2 ? "\r\n" : "\n";
    }

private:
    void classify(IniLine& line) const {
        std::string_view text(content_.data() + line.begin, line.end - line.begin);
        std::string_view body = trimmed(text);
        line.blank = body.empty();
        if (body.empty() || body.front() == ';') return;
        if (body.front() == '[') {
            size_t close = body.find(']');
            line.kind = LineKind::section;
            line.name =
                trimmed(body.substr(1, close == std::string_view::npos ? close : close - 1));
            return;
        }
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) return;
        line.kind = LineKind::key;
        line.name = trimmed(text.substr(0, equals));
        line.value = text.substr(equals + 1);
    }

    const std::string& content_;
    std::vector<IniLine> lines_;
};

std::string systemerror(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A missing file is an empty one.
bool readinifile(const std::string& file, std::string& content) {
    content.clear();
    int fd = gate::openforreading(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    bool ok = readtoend(fd, content, wholereadlimit(fd));
    ::close(fd);
    return ok;
}

// Reads the file and hands the first header of the section to the visitor; false when the
// file cannot be read or has no such section.
template <typename Visitor>
bool visitsection(const std::string& file, const std::string& section, Visitor visit) {
    std::string content;
    if (!readinifile(file, content)) return false;
    IniText text(content);
    size_t header = text.findsection(section);
    if (header == text.lines().size()) return false;
    return visit(text, header);
}

// Writes the new content beside the file and renames it over the file, keeping the mode. Never
// in place: a reader must see the old file or the new one.
bool replacefile(const std::string& target, const std::string& content, std::string& error) {
    AtomicFileWrite file(target, {.inplaceallowed = false, .lockedbycaller = true});
    std::string failure;
    if (!file.isopen()) {
        failure = "cannot create a temporary file beside " + target;
    } else if (!writeall(file.descriptor(), content.data(), content.size())) {
        failure = "cannot write " + target;
    } else if (!file.commit()) {
        failure = "cannot replace " + target;
    } else {
        return true;
    }
    errno = file.error() != 0 ? file.error() : errno;
    error = systemerror(failure);
    return false;
}

// Whether the folder that holds the file keeps every name it has (append-only): an empty file
// made there first, to be locked, could then be neither replaced by the written one nor removed.
bool infolderkeepingnames(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const OwnedDescriptor opened(
        gate::openforreading(folder.empty() ? "." : folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return opened.get() >= 0 && keepsnames(opened.get());
}

// Another program's lock is waited for, this program's own is not: a file the script has open
// keeps its lock until the script closes it, which a waiting script never does.
bool lockforupdate(int fd, const std::string& target, std::string& error) {
    if (lockexclusively(fd)) return true;
    if (errno == EDEADLK) {
        error = "cannot lock " + target + ": this program has it open";
    } else if (errno == EWOULDBLOCK) {
        error = "cannot lock " + target + ": another program keeps it locked";
    } else {
        error = systemerror("cannot lock " + target);
    }
    return false;
}

// The locked read-modify-replace cycle. The change edits the content and tells whether it
// changed anything. The lock is taken on the file itself; a writer that locked a file which
// has been replaced meanwhile sees another inode behind the name and starts over.
bool updateinifile(const std::string& file, bool create,
                   const std::function<bool(std::string&)>& change, std::string& error) {
    error.clear();
    // Followed link by link, such a chain would end at a file the system never opens by it.
    if (isendlesschain(file)) {
        error = systemerror("cannot open " + file);
        return false;
    }
    bool systemlink = false;
    std::string target;
    if (!followlinksforwriting(file, target, &systemlink)) {
        error = systemerror("cannot open " + file);
        return false;
    }
    // A link of /proc (/dev/fd/N, /dev/stdout) stands for a descriptor, not for a name that a
    // replacement could take: its text need be no path at all (a pipe, a deleted file), and the
    // program holding the descriptor would go on with the old file.
    if (systemlink) {
        error = "cannot replace " + file + ": it stands for an open file, not for a name";
        return false;
    }
    const std::lock_guard turn(writersturn());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        bool created = false;
        // Not blocking: a FIFO is refused below instead of waiting for a writer. Another
        // program's lease is waited for, as the replacement's own open waits for it.
        int opened =
            openwaitingforlease(AT_FDCWD, target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
        // The look at the folder below makes system calls of its own, which leave errno at
        // whatever they met (ELOOP where a folder on the way is a link).
        const bool missing = opened < 0 && errno == ENOENT;
        if (missing && create && infolderkeepingnames(target)) {
            // Made whole where nobody sees it before it gets its name (atomicfile.h), so that
            // no lock is needed; one made meanwhile by another writer is updated instead.
            std::string content;
            if (!change(content)) return true;
            if (replacefile(target, content, error)) return true;
            if (errno != EEXIST) return false;
            error.clear();
            continue;
        }
        if (missing && create) {
            opened = gate::openforwriting(target, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (opened < 0 && errno == EEXIST) continue;
            created = opened >= 0;
        }
        if (opened < 0) {
            if (missing && !create) return true;
            error = systemerror("cannot open " + target);
            return false;
        }
        OwnedDescriptor fd(opened);
        struct stat opentype;
        if (::fstat(fd.get(), &opentype) == 0 && !S_ISREG(opentype.st_mode)) {
            error = "cannot replace " + target + ": not a regular file";
            return false;
        }
        if (!lockforupdate(fd.get(), target, error)) return false;
        struct stat locked, named;
        if (::fstat(fd.get(), &locked) != 0) {
            error = systemerror("cannot read " + target);
            return false;
        }
        if (::stat(target.c_str(), &named) != 0 || named.st_dev != locked.st_dev ||
            named.st_ino != locked.st_ino) {
            continue;
        }
        auto fail = [&](std::string message) {
            error = std::move(message);
            if (created) (void)gate::remove(target);
            return false;
        };
        if (!created && ::access(target.c_str(), W_OK) != 0) {
            return fail(systemerror("cannot write " + target));
        }
        std::string content;
        if (!readtoend(fd.get(), content, wholereadlimit(fd.get()))) {
            return fail(systemerror("cannot read " + target));
        }
        if (!change(content)) {
            if (created) (void)gate::remove(target);
            return true;
        }
        std::string replaceerror;
        if (!replacefile(target, content, replaceerror)) return fail(replaceerror);
        return true;
    }
    error = "cannot lock " + target + ": it keeps being replaced";
    return false;
}

// What ends the line that ends at the given place before anything is added behind it: nothing
// after an LF, an LF after a bare CR (the two a CR LF then), else the file's line end. Only the
// last line of a file can lack an LF.
std::string lineendcompletion(const std::string& content, size_t end, const std::string& lineend) {
    if (end == 0 || content[end - 1] == '\n') return std::string();
    return content[end - 1] == '\r' ? "\n" : lineend;
}

bool hasbyte(const std::string& text, const char* bytes) {
    return text.find_first_of(bytes) != std::string::npos;
}

bool validnames(const std::string& section, const std::string& key, std::string& error) {
    if (trimmed(section).empty() || hasbyte(section, "[]=\r\n")) {
        error = "invalid ini section name: " + section;
        return false;
    }
    std::string_view name = trimmed(key);
    if (name.empty() || name.front() == ';' || name.front() == '[' || hasbyte(key, "[]=\r\n")) {
        error = "invalid ini key name: " + key;
        return false;
    }
    return true;
}

}  // namespace

bool iniread(const std::string& file, const std::string& section, const std::string& key,
             std::string& value) {
    value.clear();
    return visitsection(file, section, [&](const IniText& text, size_t header) {
        size_t line = text.findkey(header, key);
        if (line == text.lines().size()) return false;
        value = valueasread(text.lines()[line].value);
        return true;
    });
}

bool inireadsection(const std::string& file, const std::string& section, IniEntries& entries) {
    entries.clear();
    return visitsection(file, section, [&](const IniText& text, size_t header) {
        for (size_t i = header + 1; i < text.sectionend(header); ++i) {
            const IniLine& line = text.lines()[i];
            if (line.kind == LineKind::key) {
                entries.emplace_back(std::string(line.name), valueasread(line.value));
            }
        }
        return true;
    });
}

bool iniwrite(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, std::string& error) {
    error.clear();
    if (!validnames(section, key, error)) return false;
    if (hasbyte(value, "\r\n")) {
        error = "an ini value cannot hold a line break";
        return false;
    }
    return updateinifile(
        file, true,
        [&](std::string& content) {
            IniText text(content);
            const std::string lineend = text.lineend();
            const auto& lines = text.lines();
            size_t header = text.findsection(section);
            if (header == lines.size()) {
                content += lineendcompletion(content, content.size(), lineend);
                content += "[" + section + "]" + lineend + key + "=" + value + lineend;
                return true;
            }
            size_t found = text.findkey(header, key);
            if (found < lines.size()) {
                const IniLine& line = lines[found];
                content.replace(line.begin, line.end - line.begin,
                                std::string(line.name) + "=" + value);
                return true;
            }
            size_t last = header;
            for (size_t i = header + 1; i < text.sectionend(header); ++i) {
                if (!lines[i].blank) last = i;
            }
            const std::string completion = lineendcompletion(content, lines[last].next, lineend);
            if (!completion.empty()) {
                content.insert(lines[last].next, completion + key + "=" + value);
            } else {
                content.insert(lines[last].next, key + "=" + value + lineend);
            }
            return true;
        },
        error);
}

bool inideletekey(const std::string& file, const std::string& section, const std::string& key,
                  std::string& error) {
    error.clear();
    return updateinifile(
        file, false,
        [&](std::string& content) {
            IniText text(content);
            size_t header = text.findsection(section);
            if (header == text.lines().size()) return false;
            size_t found = text.findkey(header, key);
            if (found == text.lines().size()) return false;
            const IniLine& line = text.lines()[found];
            content.erase(line.begin, line.next - line.begin);
            return true;
        },
        error);
}

}  // namespace ostrel::platform
