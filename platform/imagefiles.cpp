// Which codec reads or writes a picture file: by the file's first bytes when reading, by the
// format asked for when writing.
#include "platform/imagefiles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <unistd.h>

#include <fcntl.h>
#include <sys/mman.h>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/desktopmodule.h"
#include "platform/imagecodecs.h"

namespace ostrel::platform {

// Moves pictures between files and 32-bit pixel buffers, and holds the size limit and small
// helpers that the codecs share. A load reads the first bytes through a stream of its own, closes
// it, and hands the path to the codec chosen, which fills a local image that replaces the caller's
// only on success. A save encodes to a descriptor, normally one in memory, and copies the result
// into an AtomicFileWrite, whose commit comes last. BMP is called directly, the other formats
// through the desktop module.
bool picturesizeallowed(int64_t width, int64_t height) {
    if (width < 1 || height < 1) return false;
    // Each side is bounded first, to 2^28 / 4 = 67108864, so that the product below stays within
    // 2^54 and cannot overflow. 8192 by 8192 gives exactly 2^28 bytes and passes; 8193 by 8192
    // does not.
    if (width > largestpicturebytes / 4 || height > largestpicturebytes / 4) return false;
    return width * height * 4 <= largestpicturebytes;
}

bool makeblackimage(int64_t width, int64_t height, PixelImage& image) {
    if (!picturesizeallowed(width, height)) return false;
    // The size check bounds both sides to 2^26, so narrowing to 32 bits loses nothing; a refused
    // size returns before the image is touched.
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.assign(static_cast<size_t>(width * height * 4), 0);
    return true;
}

namespace {

struct NamedFormat {
    std::string_view extension;
    ImageFormat format;
};

constexpr NamedFormat extensions[] = {
    {"bmp", ImageFormat::bmp},  {"dib", ImageFormat::bmp},   {"gif", ImageFormat::gif},
    {"emf", ImageFormat::emf},  {"jpg", ImageFormat::jpeg},  {"jpeg", ImageFormat::jpeg},
    {"jpe", ImageFormat::jpeg}, {"jfif", ImageFormat::jpeg}, {"png", ImageFormat::png},
    {"tif", ImageFormat::tiff}, {"tiff", ImageFormat::tiff},
};

std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Only ASCII letters change, whatever the locale; other bytes, such as those of UTF-8,
        // stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

struct Signature {
    std::string_view bytes;
    ImageFormat format;
};

// The TIFF entries give their length because a view made from a bare literal ends at the first
// zero byte: "MM\0*" would shrink to "MM".
constexpr Signature signatures[] = {
    {"BM", ImageFormat::bmp},
    {"\x89PNG", ImageFormat::png},
    {"\xFF\xD8\xFF", ImageFormat::jpeg},
    {"GIF8", ImageFormat::gif},
    {std::string_view("II*\0", 4), ImageFormat::tiff},
    {std::string_view("MM\0*", 4), ImageFormat::tiff},
};

ImageFormat formatofcontent(const std::string& path) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(openreadstream(path), &std::fclose);
    if (!file) return ImageFormat::none;
    char head[8] = {};
    const size_t read = std::fread(head, 1, sizeof head, file.get());
    // The view covers only the bytes read, so a file shorter than a signature cannot match it, and
    // an empty file gives none.
    const std::string_view start(head, read);
    for (const Signature& signature : signatures) {
        if (start.starts_with(signature.bytes)) return signature.format;
    }
    return ImageFormat::none;
}

}  // namespace

ImageFormat imageformatofname(const std::string& path) {
    // Searching for the slash too keeps a dot in a folder name from counting: "a.png/b" stops at
    // the slash and gives none, while "a.b/c.PNG" gives png.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return ImageFormat::none;
    const std::string extension = lowered(std::string_view(path).substr(dot + 1));
    for (const NamedFormat& named : extensions) {
        if (extension == named.extension) return named.format;
    }
    return ImageFormat::none;
}

bool loadimagefile(const std::string& path, PixelImage& image) {
    PixelImage loaded;
    bool done = false;
    const ImageFormat format = formatofcontent(path);
    switch (format) {
    case ImageFormat::bmp: done = loadbmpfile(path, loaded); break;
    case ImageFormat::png:
    case ImageFormat::jpeg:
    case ImageFormat::gif:
    case ImageFormat::tiff:
        done = callindesktopmodule(&DesktopModule::loadimage, format, path, loaded);
        break;
    case ImageFormat::emf:
    case ImageFormat::none: break;
    }
    if (!done) return false;
    // The fourth byte carries nothing: what a file said about transparency is dropped.
    for (size_t i = 3; i < loaded.pixels.size(); i += 4) loaded.pixels[i] = 0;
    image = std::move(loaded);
    return true;
}

namespace {

bool encodeimage(int fd, const PixelImage& image, ImageFormat format) {
    switch (format) {
    case ImageFormat::bmp: return savebmpfile(fd, image);
    case ImageFormat::png:
    case ImageFormat::jpeg:
    case ImageFormat::gif:
    case ImageFormat::tiff:
        return callindesktopmodule(&DesktopModule::saveimage, format, fd, image);
    case ImageFormat::emf:
    case ImageFormat::none: break;
    }
    return false;
}

}  // namespace

// A format that cannot be saved touches no file; every other failure leaves the file as it was.
bool saveimagefile(const std::string& path, const PixelImage& image, ImageFormat format) {
    // The buffer must match the sides exactly, as the encoders get no other length: 2 by 3 pixels
    // need 24 bytes.
    if (path.empty() || format == ImageFormat::emf || format == ImageFormat::none ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return false;
    }
    // Made whole in memory first, where the system offers a file there: its size is then known,
    // and a file written in place gets the room for it before its old bytes go.
    const OwnedDescriptor made(::memfd_create("picture", MFD_CLOEXEC));
    // Without a memory file the picture is encoded straight into the atomic write, with no size
    // announced; a failed encoding skips the commit.
    if (made.get() < 0) {
        AtomicFileWrite file(path);
        return file.isopen() && encodeimage(file.descriptor(), image, format) && file.commit();
    }
    if (!encodeimage(made.get(), image, format)) return false;
    const off_t size = ::lseek(made.get(), 0, SEEK_END);
    // Finding the size left the position at the end, so it goes back to the start for the copy.
    if (size < 0 || ::lseek(made.get(), 0, SEEK_SET) != 0) return false;
    AtomicFileWrite file(path, {.size = size});
    // A copy shorter than the measured size is never committed.
    return file.isopen() && copytoend(made.get(), file.descriptor()) == size && file.commit();
}

int openpicturefile(const std::string& path) {
    return gate::openforreading(path, O_RDONLY | O_CLOEXEC);
}

std::FILE* openreadstream(const std::string& path) {
    const int fd = openpicturefile(path);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    // Once made, the stream owns the descriptor and fclose closes it; only where fdopen fails must
    // it be closed here.
    if (stream == nullptr) ::close(fd);
    return stream;
}

std::FILE* openwritestream(int fd) {
    // The copy shares its file position with the original, so what the stream writes also moves
    // the caller's descriptor forward.
    const int copy = ::dup(fd);
    if (copy < 0) return nullptr;
    std::FILE* stream = ::fdopen(copy, "wb");
    if (stream == nullptr) ::close(copy);
    return stream;
}

bool drawtextlines(PixelImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
                   const std::u32string& text, uint32_t color) {
    return callindesktopmodule(&DesktopModule::drawtextlines, image, left, top, right, bottom, text,
                               color);
}

std::vector<uint8_t> bgrpixels(const PixelImage& image) {
    std::vector<uint8_t> bgr;
    bgr.reserve(image.pixels.size() / 4 * 3);
    // Two pixels, 8 bytes, give 6: the bytes at 0 to 2 and 4 to 6. An incomplete pixel at the end
    // is left out.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        bgr.insert(bgr.end(), image.pixels.begin() + i, image.pixels.begin() + i + 3);
    }
    return bgr;
}

}  // namespace ostrel::platform
