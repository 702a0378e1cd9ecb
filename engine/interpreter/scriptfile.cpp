// Reading plain and scrambled script files.
#include "engine/interpreter/scriptfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "utility/fileops.h"

namespace ostrel {

// Text without the marker, or shorter than it, comes back unchanged. Otherwise the marker is
// dropped and each remaining byte is XORed with the one mask, so a text that is only the marker
// gives an empty script.
std::string unscramblescript(const std::string& text) {
    if (text.size() < scrambledscriptmarker.size() ||
        std::string_view(text).substr(0, scrambledscriptmarker.size()) != scrambledscriptmarker) {
        return text;
    }
    std::string plain = text.substr(scrambledscriptmarker.size());
    for (char& byte : plain) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ scrambledscriptmask);
    }
    return plain;
}

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using ScriptStream = std::unique_ptr<FILE, FileCloser>;

// A script is a regular file. It is opened without waiting for anybody (a FIFO nobody writes
// would keep the run waiting for ever) and refused at once where it is anything else.
ScriptStream openscriptfile(const std::string& path) {
    const int fd = vivuzaderez::openforreading(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    ScriptStream file(::fdopen(fd, "rb"));
    // Until fdopen succeeds nothing owns the descriptor, so it is closed by hand here; afterwards
    // the stream closes it, also on the refusal below.
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    struct stat status;
    // Asks the open descriptor, not the path, so the answer holds for the very file that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    return file;
}

bool readscriptstream(const std::string& path, std::string& text) {
    const ScriptStream file = openscriptfile(path);
    return file && vivuzaderez::readwholestream(file.get(), text);
}

// The last step of both readers: the text is taken by reference, so it is seen as the read left
// it, and a failed read leaves no partial text behind.
bool unscrambledread(bool read, std::string& text) {
    if (!read) {
        text.clear();
        return false;
    }
    // compare clamps the length to the text's size, so a shorter or empty text is simply unequal.
    if (text.compare(0, scrambledscriptmarker.size(), scrambledscriptmarker) == 0) {
        text = unscramblescript(text);
    }
    return true;
}

}  // namespace

bool readscriptfile(const std::string& path, std::string& text) {
    text.clear();
    return unscrambledread(readscriptstream(path, text), text);
}

bool readtrustedscriptfile(const std::string& path, std::string& text) {
    // Only receives the outcome, for callers that need no more than success or failure.
    vivuzaderez::FileTrust trust = vivuzaderez::FileTrust::absent;
    return readtrustedscriptfile(path, text, trust);
}

bool readtrustedscriptfile(const std::string& path, std::string& text,
                           vivuzaderez::FileTrust& trust) {
    return unscrambledread(vivuzaderez::readtrustedfile(path, text, trust), text);
}

}  // namespace ostrel
