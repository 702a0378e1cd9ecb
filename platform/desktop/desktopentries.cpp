// The desktop module's table: the desktop code's factories, its codecs and its text drawing,
// handed to the program through the module's one entry point.
#include "platform/desktop/textdrawing.h"
#include "platform/desktopmodule.h"
#include "platform/imagecodecs.h"

namespace ostrel::platform {

namespace {

bool loadcodedimage(ImageFormat format, const std::string& path, PixelImage& image) {
    switch (format) {
    case ImageFormat::png: return loadpngfile(path, image);
    case ImageFormat::jpeg: return loadjpegfile(path, image);
    case ImageFormat::gif: return loadgiffile(path, image);
    case ImageFormat::tiff: return loadtifffile(path, image);
    default: return false;
    }
}

bool savecodedimage(ImageFormat format, int fd, const PixelImage& image) {
    switch (format) {
    case ImageFormat::png: return savepngfile(fd, image);
    case ImageFormat::jpeg: return savejpegfile(fd, image);
    case ImageFormat::gif: return savegiffile(fd, image);
    case ImageFormat::tiff: return savetifffile(fd, image);
    default: return false;
    }
}

constexpr DesktopModule entries{makefltkdialogs, makefltkwindows,      makedisplaykeysink,
                                makealsamidiout, makefltkdebuggerview, loadcodedimage,
                                savecodedimage,  drawtextwithfont};

}  // namespace

}  // namespace ostrel::platform

extern "C" const ostrel::platform::DesktopModule* ostreldesktopmodule() {
    return &ostrel::platform::entries;
}
