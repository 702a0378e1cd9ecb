// JPEG files through libjpeg(-turbo), which reads and writes the pixels' blue, green, red and
// unused byte directly. A library error ends the call through longjmp back to the call's own
// frame, which holds nothing that needs a destructor.
#include "platform/imagecodecs.h"

#if defined(OSTREL_HAVE_JPEG)
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_JPEG)

namespace {

// The quality written: good enough that a picture read back stays close to what was saved.
constexpr int jpegquality = 90;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpback(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void staysilent(j_common_ptr, int) {}

void useerrors(jpeg_common_struct& info, JpegError& error) {
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpback;
    error.manager.emit_message = staysilent;
}

// Decodes into read; false on any error. No object with a destructor lives in this frame.
bool decode(std::FILE* file, PixelImage& read) {
    jpeg_decompress_struct info;
    JpegError error;
    useerrors(reinterpret_cast<jpeg_common_struct&>(info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    // The buffer belongs to the caller's frame, which a jump does not skip.
    if (!makeblackimage(info.image_width, info.image_height, read)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const size_t rowbytes = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = read.pixels.data() + info.output_scanline * rowbytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool encode(std::FILE* file, const PixelImage& image) {
    jpeg_compress_struct info;
    JpegError error;
    useerrors(reinterpret_cast<jpeg_common_struct&>(info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, jpegquality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowbytes = static_cast<size_t>(image.width) * 4;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.pixels.data() + info.next_scanline * rowbytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool loadjpegfile(const std::string& path, PixelImage& image) {
    std::FILE* file = openreadstream(path);
    if (file == nullptr) return false;
    PixelImage read;
    const bool done = decode(file, read);
    std::fclose(file);
    if (done) image = std::move(read);
    return done;
}

bool savejpegfile(int fd, const PixelImage& image) {
    std::FILE* file = openwritestream(fd);
    if (file == nullptr) return false;
    const bool encoded = encode(file, image);
    return std::fclose(file) == 0 && encoded;
}

#else

bool loadjpegfile(const std::string&, PixelImage&) {
    return false;
}

bool savejpegfile(int, const PixelImage&) {
    return false;
}

#endif

}  // namespace ostrel::platform
