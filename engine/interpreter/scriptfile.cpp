// Reading plain and scrambled script files.
#include "engine/interpreter/scriptfile.h"

#include "utility/fileops.h"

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

bool readscriptfile(const std::string& path, std::string& text) {
    text.clear();
    if (!vivuzaderez::readwholefile(text, path)) {
        text.clear();
        return false;
    }
    if (text.compare(0, scrambledscriptmarker.size(), scrambledscriptmarker) == 0) {
        text = unscramblescript(text);
    }
    return true;
}

}  // namespace ostrel
