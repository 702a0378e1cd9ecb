// The clipboard's two stores: xclip on X11 and a private file.
#include "platform/clipboardstore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/gate.h"
#include "platform/process.h"
#include "platform/specialfolders.h"

namespace ostrel::platform {

namespace {

std::string environmentvalue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool filestoreselected() {
    return environmentvalue("OSTREL_CLIPBOARD") == "file";
}

std::string withslash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The folder of the file store, created private to the user when missing.
bool makestorefolder(const std::string& path) {
    std::string folder = path.substr(0, path.rfind('/'));
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (!gate::makefolder(part, 0700) && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return true;
}

// Copied texts persist in the file, so it is written private (0600) and
// replaced whole: a reader sees the old text or the new one, never a part.
bool writestorefile(const std::string& text) {
    std::string path = clipboardfilepath();
    if (path.empty() || !makestorefolder(path)) return false;
    AtomicFileWrite file(path, {.newmode = 0600, .inplaceallowed = false});
    return file.isopen() && writeall(file.descriptor(), text.data(), text.size()) && file.commit();
}

bool readstorefile(std::string& text) {
    text.clear();
    int fd = gate::openforreading(clipboardfilepath(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;  // nothing copied yet: no text
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// The store of a run that may not use the file: the text lives as long as the program.
std::string& memorystore() {
    static std::string text;
    return text;
}

const std::vector<std::string> xclipset = {"xclip", "-selection", "clipboard", "-i"};
const std::vector<std::string> xclipget = {"xclip", "-selection", "clipboard", "-o"};

}  // namespace

ClipboardBackend clipboardbackend() {
    if (filestoreselected() || environmentvalue("DISPLAY").empty()) return ClipboardBackend::file;
    return ClipboardBackend::xclip;
}

std::string clipboardfilepath() {
    std::string runtime = environmentvalue("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') return withslash(runtime) + "ostrel-clipboard";
    std::string cache = userfolder("XDG_CACHE_HOME", ".cache");
    return cache.empty() ? std::string() : cache + "ostrel/clipboard";
}

bool clipboardsettext(const std::string& text, const std::string& utf8text, bool filestoreusable) {
    if (clipboardbackend() == ClipboardBackend::xclip) {
        // xclip reads the text, leaves a copy of itself behind to serve it
        // and exits.
        int32_t exitcode = 1;
        int rc = runprogram("xclip", xclipset, &utf8text, nullptr, exitcode);
        if (rc != ENOENT) return rc == 0 && exitcode == 0;
    }
    if (filestoreusable) return writestorefile(text);
    memorystore() = text;
    return true;
}

bool clipboardgettext(std::string& text, bool& isutf8, bool filestoreusable) {
    text.clear();
    isutf8 = false;
    if (clipboardbackend() == ClipboardBackend::xclip) {
        int32_t exitcode = 1;
        int rc = runprogram("xclip", xclipget, nullptr, &text, exitcode);
        if (rc != ENOENT) {
            if (rc != 0) return false;
            // xclip fails when the clipboard holds no text (a picture, or
            // nothing at all): that reads as an empty text.
            if (exitcode != 0) text.clear();
            isutf8 = true;
            return true;
        }
    }
    if (filestoreusable) return readstorefile(text);
    text = memorystore();
    return true;
}

}  // namespace ostrel::platform
