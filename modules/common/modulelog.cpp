// The module's log headline.
#include "modules/common/modulelog.h"

#include "utility/logfile.h"

namespace ostrel {

void logheadline(const std::string& text) {
    const std::string bars(35, '=');
    const std::string time = vivuzaderez::localasctimetext();
    std::string line = "\n" + bars + " " + text + " ";
    // An empty time is left out together with its blank, so only one blank separates the text from
    // the bars.
    if (!time.empty()) line += time + " ";
    vivuzaderez::logline(line + bars, false);
}

}  // namespace ostrel
