// The font file that fontconfig gives for a family name: the face text on pictures is drawn with,
// and the test of whether the toolkit, which asks fontconfig for its fonts, has any font to draw
// with. Only for the desktop module's back ends.
#pragma once

#include <string>

namespace ostrel::platform {

// Which configuration fontconfig matches with: the process's own, loaded once and shared with
// the toolkit's font library, or one loaded for the call alone and dropped after it.
enum class FontConfiguration { shared, ofthecall };

// The file of the font fontconfig matches to the family (any font it knows stands in for a
// family it lacks); empty when it knows no font at all, or the program is built without it.
std::string matchedfontfile(const char* family, FontConfiguration configuration);

// Whether the program is built with fontconfig, so that matchedfontfile can tell.
bool canmatchfonts();

}  // namespace ostrel::platform
