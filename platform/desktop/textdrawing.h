// Text onto pictures with the system's fonts, for the desktop module's table (the program draws
// through drawtextlines).
#pragma once

#include <cstdint>
#include <string>

#include "platform/imagefiles.h"

namespace ostrel::platform {

// As drawtextlines; false when no font can be found or loaded, or FreeType is not built in.
bool drawtextwithfont(PixelImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
                      const std::u32string& text, uint32_t color);

}  // namespace ostrel::platform
