// The font file that fontconfig gives for a family name: the face text on pictures is drawn with.
// Only for the desktop module's back ends.
#pragma once

#include <string>

namespace ostrel::platform {

// The file of the font fontconfig matches to the family (any font it knows stands in for a
// family it lacks), with the configuration as it is at the call (FONTCONFIG_FILE and the files it
// names, read for the call and dropped after it); empty when it knows no font at all, or the
// program is built without it.
std::string matchedfontfile(const char* family);

}  // namespace ostrel::platform
