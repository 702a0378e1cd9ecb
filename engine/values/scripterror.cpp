// Position and full texts of the script error.
#include "engine/values/scripterror.h"

namespace ostrel {

std::string errorpositiontext(int32_t line, int32_t column, const std::string& filename) {
    std::string text;
    if (!filename.empty()) {
        text += filename;
        text += ' ';
    }
    // A line without a column (or the reverse) is no usable position.
    if (line != 0 && column != 0) {
        text += "Line ";
        text += std::to_string(line);
        text += " Col ";
        text += std::to_string(column);
    }
    return text;
}

std::string OstrelErrorException::getfulltext() const {
    std::string text = getpositiontext();
    if (text.empty()) return message;
    text += ' ';
    text += message;
    return text;
}

}  // namespace ostrel
