// The codec of each picture file format, for the file dispatcher (imagefiles.cpp), which reaches
// all but BMP through the desktop module. Each load fills a new image only after it checked the
// size; each save writes the whole file to the open descriptor (at its position, left open) or
// reports false; the dispatcher makes the file and keeps it whole. A codec whose library the
// program was built without answers false.
#pragma once

#include <cstdio>
#include <string>

#include "platform/imagefiles.h"

namespace ostrel::platform {

bool loadbmpfile(const std::string& path, PixelImage& image);
bool savebmpfile(int fd, const PixelImage& image);
bool loadpngfile(const std::string& path, PixelImage& image);
bool savepngfile(int fd, const PixelImage& image);
bool loadjpegfile(const std::string& path, PixelImage& image);
bool savejpegfile(int fd, const PixelImage& image);
bool loadgiffile(const std::string& path, PixelImage& image);
bool savegiffile(int fd, const PixelImage& image);
bool loadtifffile(const std::string& path, PixelImage& image);
bool savetifffile(int fd, const PixelImage& image);

// The file opened for reading through the gate (gate.h), as a descriptor or as a stdio stream
// for the libraries that read through stdio; -1 or null with errno where refused or failed.
int openpicturefile(const std::string& path);
std::FILE* openreadstream(const std::string& path);

// A stdio stream that writes to a copy of the descriptor, for the libraries that write through
// stdio: closing it leaves the descriptor open. Null when it cannot be made.
std::FILE* openwritestream(int fd);

// The pixels as three bytes each (blue, green, red), rows top-down, for the codecs that write
// no fourth byte.
std::vector<uint8_t> bgrpixels(const PixelImage& image);

}  // namespace ostrel::platform
