// The handlers of binfmt_misc read from their entries, each matched as the system matches it.
#include "platform/binfmthandlers.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>

#include "platform/descriptorio.h"

namespace ostrel::platform {

namespace {

constexpr const char* handlerfolder = "/proc/sys/fs/binfmt_misc";

// The text of an entry of the folder, empty where it cannot be read. An entry is a few lines: its
// magic and mask take at most 128 bytes each, written in hex.
std::string entrytext(int folder, const char* name) {
    const OwnedDescriptor fd(::openat(folder, name, O_RDONLY | O_CLOEXEC));
    std::string text;
    if (fd.get() < 0 || !readtoend(fd.get(), text, 4096)) return {};
    return text;
}

// What follows key on the line that starts with it; false where no line does.
bool linevalue(std::string_view text, std::string_view key, std::string_view& value) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.starts_with(key)) {
            value = line.substr(key.size());
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool hexbytes(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t at = 0; at < hex.size(); at += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
        if (error != std::errc() || end != hex.data() + at + 2) return false;
        bytes.push_back(static_cast<char>(value));
    }
    return true;
}

// Whether the handler whose entry reads text takes the program: by the ending after the last '.'
// of the name (the system looks for it in the whole name, folders included), or by the bytes at
// its offset, each compared under its mask; by its ending alone where start is null.
bool takes(std::string_view text, const std::string& name, const unsigned char* start) {
    if (!text.starts_with("enabled\n")) return false;
    std::string_view value;
    if (linevalue(text, "extension .", value)) {
        const size_t dot = name.rfind('.');
        return dot != std::string::npos && std::string_view(name).substr(dot + 1) == value;
    }
    if (start == nullptr) return false;
    std::string magic;
    std::string mask;
    size_t offset = 0;
    if (!linevalue(text, "offset ", value) ||
        std::from_chars(value.data(), value.data() + value.size(), offset).ec != std::errc() ||
        !linevalue(text, "magic ", value) || !hexbytes(value, magic) ||
        offset + magic.size() > binfmtstartsize) {
        return false;
    }
    if (!linevalue(text, "mask ", value)) {
        mask.assign(magic.size(), '\xff');
    } else if (!hexbytes(value, mask) || mask.size() != magic.size()) {
        return false;
    }
    for (size_t at = 0; at < magic.size(); ++at) {
        if (((start[offset + at] ^ static_cast<unsigned char>(magic[at])) &
             static_cast<unsigned char>(mask[at])) != 0) {
            return false;
        }
    }
    return true;
}

// Whether an enabled handler takes the program (by its ending alone where start is null).
bool anyhandlertakes(const std::string& name, const unsigned char* start) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(handlerfolder), ::closedir);
    if (!listing) return false;
    const int folder = ::dirfd(listing.get());
    if (entrytext(folder, "status") != "enabled\n") return false;
    while (const struct dirent* entry = ::readdir(listing.get())) {
        const std::string_view entryname(entry->d_name);
        if (entryname == "." || entryname == ".." || entryname == "status" ||
            entryname == "register") {
            continue;
        }
        if (takes(entrytext(folder, entry->d_name), name, start)) return true;
    }
    return false;
}

}  // namespace

bool binfmthandlertakes(const std::string& name, const unsigned char (&start)[binfmtstartsize]) {
    return anyhandlertakes(name, start);
}

bool binfmtendingtaken(const std::string& name) {
    return anyhandlertakes(name, nullptr);
}

}  // namespace ostrel::platform
