// The program's log file: buffering, the write-out rule and the time stamp.
#include "utility/logfile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "utility/fileops.h"
#include "utility/paths.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

// Built first and destroyed last of all the program's globals: their
// constructors and destructors may log.
VyLogFile globallogfile __attribute__((init_priority(101)));

namespace {

const char* const kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string asctimetext(const std::tm& time) {
    if (time.tm_wday < 0 || time.tm_wday > 6 || time.tm_mon < 0 || time.tm_mon > 11) return {};
    // Built by hand, not with asctime (which pads the day with a blank) or strftime
    // (whose names follow the locale).
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %" PRId64,
                  kWeekdayNames[time.tm_wday], kMonthNames[time.tm_mon], time.tm_mday, time.tm_hour,
                  time.tm_min, time.tm_sec, int64_t{time.tm_year} + 1900);
    std::string result = text;
    trim(result, true, true);
    return result;
}

std::string localasctimetext() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
    return asctimetext(local);
}

VyLogFile::~VyLogFile() {
    flushlog();
}

void VyLogFile::setlogfilename(const std::string& path) {
    flushlog();
    filename = path;
    if (filename.empty()) return;
    // The lines held so far are written with the next line logged under this name.
    limitheldlines(kMaxHeldBytes);
    const std::string folder = extractfolder(filename);
    if (!folder.empty()) createfoldertree(folder);
}

bool VyLogFile::logline(const std::string& text, bool withtimestamp) {
    if (withtimestamp) logtimestamp();
    buffer += text;
    buffer += '\n';
    return writeout();
}

void VyLogFile::logtimestamp() {
    const std::string stamp = localasctimetext();
    if (stamp.empty()) return;
    buffer += '[';
    buffer += stamp;
    buffer += "] ";
    writeout();
}

bool VyLogFile::flushlog() {
    if (filename.empty()) return false;
    if (buffer.empty()) return true;
    // Text that cannot be written is dropped all the same: a log that cannot be
    // opened must not hold memory for the rest of the run. Appended in text mode,
    // so every line ends in CR LF.
    const bool written = writetextfile("at", buffer, filename);
    const int reason = errno;
    buffer.clear();
    errno = reason;
    return written;
}

bool VyLogFile::writeout() {
    const bool written = flushlog();
    if (threshold <= 0 || buffer.size() > static_cast<size_t>(threshold)) flushlog();
    // Without a file name the buffer may hold twice the cap before it is cut back,
    // so that cutting costs no more than appending.
    if (filename.empty() && buffer.size() > 2 * kMaxHeldBytes) limitheldlines(kMaxHeldBytes);
    return written;
}

void VyLogFile::limitheldlines(size_t limit) {
    if (buffer.size() <= limit) return;
    // Drop the oldest whole lines; only a single line longer than the limit is cut.
    size_t start = buffer.size() - limit;
    if (buffer[start - 1] != '\n') {
        const size_t linebreak = buffer.find('\n', start);
        if (linebreak != std::string::npos && linebreak + 1 < buffer.size()) start = linebreak + 1;
    }
    buffer.erase(0, start);
}

void setlogfilename(const std::string& path) {
    globallogfile.setlogfilename(path);
}
std::string getlogfilename() {
    return globallogfile.getlogfilename();
}
bool islogfileset() {
    return globallogfile.islogfileset();
}
bool logline(const std::string& text, bool withtimestamp) {
    return globallogfile.logline(text, withtimestamp);
}
void logtimestamp() {
    globallogfile.logtimestamp();
}
bool flushlog() {
    return globallogfile.flushlog();
}

}  // namespace vivuzaderez
