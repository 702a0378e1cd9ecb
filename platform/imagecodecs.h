// The codec of each picture file format, for the file dispatcher (imagefiles.cpp), which reaches
// all but BMP through the desktop module. Each load fills a new image only after it checked the
// size; each save writes the whole file or reports false. A codec whose library the program was
// built without answers false.
#pragma once

#include <string>

#include "platform/imagefiles.h"

namespace ostrel::platform {

bool loadbmpfile(const std::string& path, PixelImage& image);
bool savebmpfile(const std::string& path, const PixelImage& image);
bool loadpngfile(const std::string& path, PixelImage& image);
bool savepngfile(const std::string& path, const PixelImage& image);
bool loadjpegfile(const std::string& path, PixelImage& image);
bool savejpegfile(const std::string& path, const PixelImage& image);
bool loadgiffile(const std::string& path, PixelImage& image);
bool savegiffile(const std::string& path, const PixelImage& image);
bool loadtifffile(const std::string& path, PixelImage& image);
bool savetifffile(const std::string& path, const PixelImage& image);

// The pixels as three bytes each (blue, green, red), rows top-down, for the codecs that write
// no fourth byte.
std::vector<uint8_t> bgrpixels(const PixelImage& image);

}  // namespace ostrel::platform
