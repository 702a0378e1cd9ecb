// Reading plain and scrambled script files.
#include "engine/interpreter/scriptfile.h"

#include "utility/fileops.h"
#include "utility/trustedfile.h"

namespace ostrel {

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

bool unscrambledread(bool read, std::string& text) {
    if (!read) {
        text.clear();
        return false;
    }
    if (text.compare(0, scrambledscriptmarker.size(), scrambledscriptmarker) == 0) {
        text = unscramblescript(text);
    }
    return true;
}

}  // namespace

bool readscriptfile(const std::string& path, std::string& text) {
    text.clear();
    return unscrambledread(vivuzaderez::readwholefile(text, path), text);
}

bool readtrustedscriptfile(const std::string& path, std::string& text) {
    return unscrambledread(vivuzaderez::readtrustedfile(path, text), text);
}

}  // namespace ostrel
