// The program's log file: lines, optionally time-stamped, appended to one text
// file. Every piece is written at once (open, append, close) while a file name is
// set, so other programs may read or move the file between lines. Without a file
// name the lines gather in memory and reach the file with the first line logged
// after a name is set.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vivuzaderez {

class VyLogFile {
public:
    // Lines held while no file name is set are capped at this many bytes: a program
    // that never names a file must not grow without bound, so the oldest lines go.
    static constexpr size_t kMaxHeldBytes = 64 * 1024;

    VyLogFile() = default;
    VyLogFile(const VyLogFile&) = delete;
    VyLogFile& operator=(const VyLogFile&) = delete;
    virtual ~VyLogFile();

    void setlogfilename(const std::string& path);
    std::string getlogfilename() const { return filename; }
    bool islogfileset() const { return !filename.empty(); }
    // Whether the text (with what was held before it) reached the file: false, with errno
    // telling why, where it could not be written and was dropped, and while no file name is set.
    bool logline(const std::string& text, bool withtimestamp);
    void logtimestamp();
    // As logline, for what is held.
    bool flushlog();

private:
    bool writeout();
    void limitheldlines(size_t limit);

    std::string buffer;     // appended, not yet written
    int32_t threshold = 0;  // write-out threshold in bytes; 0 writes every piece
    std::string filename;
};

// The program's one log file, built before every other global of the program and
// destroyed after them, so that their destructors may still log.
extern VyLogFile globallogfile;

// A calendar time in the 24-character form "Wed Jan 02 02:03:55 1980" (the day of
// the month always with two digits); empty for fields outside their ranges.
std::string asctimetext(const std::tm& time);
// The current local time in that form; empty when it cannot be converted.
std::string localasctimetext();

// The operations on the program's log file.
void setlogfilename(const std::string& path);
std::string getlogfilename();
bool islogfileset();
bool logline(const std::string& text, bool withtimestamp);
void logtimestamp();
bool flushlog();

}  // namespace vivuzaderez
