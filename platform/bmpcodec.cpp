// BMP files, own code: written as uncompressed 32 bits per pixel with rows bottom-up; read when
// uncompressed with 24 or 32 bits per pixel, rows either way up.
#include <stdio.h>

#include <cstdio>
#include <memory>

#include "platform/imagecodecs.h"

namespace ostrel::platform {

namespace {

// Saving builds the 54 header bytes in memory, then streams the pixel rows after them. Loading
// takes the whole file into memory, checks size, headers and row data in that order, and only then
// copies pixels. Both directions share the little-endian helpers, so the field offsets read in
// loading mirror the order in which the headers are put together.
constexpr uint32_t fileheaderbytes = 14;
constexpr uint32_t infoheaderbytes = 40;

// Lowest byte first: 54 in 4 bytes becomes 36 00 00 00 in hex. count must not exceed 4, as a shift
// by 32 or more is undefined.
void putle(std::vector<uint8_t>& bytes, uint32_t value, int32_t count) {
    for (int32_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Goes from the highest byte down, so 18 00 in hex gives 24. The caller must ensure that offset +
// count lies within bytes.
uint32_t getle(const std::vector<uint8_t>& bytes, size_t offset, int32_t count) {
    uint32_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i) value = value << 8 | bytes[offset + i];
    return value;
}

// Both headers, byte by byte: no structure padding can slip in.
std::vector<uint8_t> bmpheaders(const PixelImage& image) {
    const uint32_t imagebytes = static_cast<uint32_t>(image.width) * image.height * 4;
    const uint32_t pixelstart = fileheaderbytes + infoheaderbytes;
    std::vector<uint8_t> header{'B', 'M'};
    putle(header, pixelstart + imagebytes, 4);
    putle(header, 0, 4);  // two reserved words
    putle(header, pixelstart, 4);
    putle(header, infoheaderbytes, 4);
    putle(header, static_cast<uint32_t>(image.width), 4);
    putle(header, static_cast<uint32_t>(image.height), 4);  // positive: rows bottom-up
    putle(header, 1, 2);                                    // planes
    putle(header, 32, 2);                                   // bits per pixel
    putle(header, 0, 4);                                    // uncompressed
    putle(header, imagebytes, 4);
    // These 16 bytes bring the header to the 54 that pixelstart promises.
    for (int32_t i = 0; i < 4; ++i) putle(header, 0, 4);  // resolutions, colours
    return header;
}

}  // namespace

bool savebmpfile(int fd, const PixelImage& image) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(openwritestream(fd), &std::fclose);
    if (!file) return false;
    const std::vector<uint8_t> header = bmpheaders(image);
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    const size_t rowbytes = static_cast<size_t>(image.width) * 4;
    // Rows of 4-byte pixels are already multiples of 4 bytes, so no padding is written.
    for (int32_t row = image.height - 1; written && row >= 0; --row) {
        written =
            std::fwrite(image.pixels.data() + row * rowbytes, 1, rowbytes, file.get()) == rowbytes;
    }
    // Closing flushes buffered bytes and can fail, so its result counts too; release keeps the
    // pointer from closing the stream twice.
    return std::fclose(file.release()) == 0 && written;
}

bool loadbmpfile(const std::string& path, PixelImage& image) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(openreadstream(path), &std::fclose);
    if (!in || ::fseeko(in.get(), 0, SEEK_END) != 0) return false;
    const off_t length = ::ftello(in.get());
    // At least 54 bytes keeps every header read below in bounds; a failed ftello, -1, is refused
    // here too.
    if (length < fileheaderbytes + infoheaderbytes || length > 2 * largestpicturebytes) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // The last read must hit the end: a file that grew or shrank since it was measured is refused.
    if (::fseeko(in.get(), 0, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size() ||
        std::fgetc(in.get()) != EOF) {
        return false;
    }
    const uint32_t pixelstart = getle(bytes, 10, 4);
    const uint32_t headersize = getle(bytes, 14, 4);
    const int32_t width = static_cast<int32_t>(getle(bytes, 18, 4));
    const int32_t height = static_cast<int32_t>(getle(bytes, 22, 4));
    const uint32_t bitsperpixel = getle(bytes, 28, 2);
    const uint32_t compression = getle(bytes, 30, 4);
    // Uncompressed, or bit fields, which this reader takes as the usual blue, green, red order.
    const bool plain = compression == 0 || (compression == 3 && bitsperpixel == 32);
    if (headersize < infoheaderbytes || !plain || (bitsperpixel != 24 && bitsperpixel != 32)) {
        return false;
    }
    // Widened before negating, since the lowest int32_t has no positive counterpart.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    PixelImage read;
    if (!makeblackimage(width, rows, read)) return false;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, stride 12.
    const size_t stride = (static_cast<size_t>(width) * bitsperpixel + 31) / 32 * 4;
    // The first test keeps the subtraction from wrapping; dividing avoids an overflowing rows *
    // stride.
    if (pixelstart > bytes.size() ||
        (bytes.size() - pixelstart) / stride < static_cast<size_t>(rows)) {
        return false;
    }
    const size_t pixelbytes = bitsperpixel / 8;
    for (int64_t row = 0; row < rows; ++row) {
        const int64_t filerow = height < 0 ? row : rows - 1 - row;
        const uint8_t* source = bytes.data() + pixelstart + filerow * stride;
        uint8_t* target = read.pixels.data() + row * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            // Only three colour bytes are copied; the target's fourth stays as makeblackimage left
            // it.
            std::copy(source + x * pixelbytes, source + x * pixelbytes + 3, target + x * 4);
        }
    }
    // The caller's image changes only once everything has succeeded.
    image = std::move(read);
    return true;
}

}  // namespace ostrel::platform
