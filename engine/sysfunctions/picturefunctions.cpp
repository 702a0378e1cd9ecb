// Pictures and colours for scripts. A picture is an integer handle into the process's picture
// table; it outlives the run and goes only with picturedestroy. Loading asks the context's read
// permission and saving its write permission for the file; a path no file can have is asked
// nothing and fails as a missing or unwritable file would. Colours are laid out 0xAABBGGRR; only
// red is reduced to a byte, so green, blue and alpha beyond 255 run into the next byte.
#include "engine/sysfunctions/picturefunctions.h"

#include <cstdint>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/fileops.h"
#include "utility/picture.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::BitmapDIBUncompressed32Bit;

constexpr const char* saverequirespicture =
    "picturesave(picture,filename) requires a picture object as first argument";

bool permitted(OstrelContextBase& context, const std::string& path, char mode, std::string& error) {
    if (context.checkfileaccess(path, mode)) return true;
    const char* phrase = mode == 'r' ? "no permission to read file" : "no permission to write file";
    error = vivuzaderez::TranslatableText(phrase, "interpreter") + ": " + path;
    return false;
}

// Reads the first argument as a handle that the table knows; otherwise the given text.
bool readpicture(SystemFunctionCall& call, const char* requirestext, int64_t& handle) {
    if (!valuetolong(call.argument(0), handle, call.error)) return false;
    if (vivuzaderez::ispicture(handle)) return true;
    call.error = requirestext;
    return false;
}

// Reads the arguments from the first on as integers.
template <size_t count>
bool readintegers(SystemFunctionCall& call, size_t first, int64_t (&values)[count]) {
    for (size_t i = 0; i < count; ++i) {
        if (!valuetolong(call.argument(first + i), values[i], call.error)) return false;
    }
    return true;
}

// The picture argument itself, not a copy, is the result.
bool returnpicture(SystemFunctionCall& call) {
    call.result = call.argument(0);
    call.error.clear();
    return true;
}

bool pictureloadentry(SystemFunctionCall& call) {
    std::string path;
    const PathArgument read = valuetopath(call.argument(0), path, call.error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::ready && !permitted(call.context, path, 'r', call.error)) {
        return false;
    }
    if (read == PathArgument::unusable || path.empty() || !vivuzaderez::isexistingfile(path)) {
        call.error = "pictureload(filename) file not found: " + path;
        return false;
    }
    BitmapDIBUncompressed32Bit picture;
    if (!picture.loadfromfile(path)) {
        call.error = "failed loading picture " + path;
        return false;
    }
    const vivuzaderez::PictureHandle handle = picture.createhbitmap();
    if (handle == 0) {
        call.error = "failed loading picture";
        return false;
    }
    call.result = makeintegerobject(handle);
    call.error.clear();
    return true;
}

bool picturecreateentry(SystemFunctionCall& call) {
    int64_t size[2];
    if (!readintegers(call, 0, size)) return false;
    // Sizes below 1 or above the table's limit leave the picture without pixels: refused here.
    const vivuzaderez::PictureHandle handle =
        BitmapDIBUncompressed32Bit(size[0], size[1]).createhbitmap();
    if (handle == 0) {
        call.error = "failed creating picture";
        return false;
    }
    call.result = makeintegerobject(handle);
    call.error.clear();
    return true;
}

// The picture, the path and the format (when the form has one) of a save, read in that order,
// then the write permission asked for the path.
PathArgument savetarget(SystemFunctionCall& call, int64_t& handle, std::string& path,
                        std::string& format) {
    if (!readpicture(call, saverequirespicture, handle)) return PathArgument::failed;
    const PathArgument read = valuetopath(call.argument(1), path, call.error);
    if (read == PathArgument::failed ||
        (call.argument(2) && !valuetostring(call.argument(2), format, call.error)) ||
        (read == PathArgument::ready && !permitted(call.context, path, 'w', call.error))) {
        return PathArgument::failed;
    }
    return read;
}

bool picturesaveentry(SystemFunctionCall& call) {
    int64_t handle = 0;
    std::string path;
    std::string format;
    const PathArgument read = savetarget(call, handle, path, format);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable ||
        !BitmapDIBUncompressed32Bit(handle).savewithformat(format, path)) {
        call.error = "picturesave(picture,filename,format) failed";
        return false;
    }
    return returnpicture(call);
}

bool picturesavebpmentry(SystemFunctionCall& call) {
    int64_t handle = 0;
    std::string path;
    std::string format;
    const PathArgument read = savetarget(call, handle, path, format);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::unusable || !BitmapDIBUncompressed32Bit(handle).writebmpfile(path)) {
        call.error = "picturesave(picture,filename) failed";
        return false;
    }
    return returnpicture(call);
}

bool picturefillrectentry(SystemFunctionCall& call) {
    int64_t handle = 0;
    int64_t values[5];
    if (!readpicture(call,
                     "picturefillrect(picture,x,y,width,height,color) requires a picture object "
                     "as first argument",
                     handle) ||
        !readintegers(call, 1, values)) {
        return false;
    }
    vivuzaderez::fillpicturerect(handle, values[0], values[1], values[2], values[3],
                                 static_cast<uint32_t>(values[4]));
    return returnpicture(call);
}

bool picturedrawtextentry(SystemFunctionCall& call) {
    int64_t handle = 0;
    int64_t place[4];
    std::string text;
    int64_t color = 0;
    if (!readpicture(call,
                     "picturedrawtext(picture,x,y,width,height,text,color) requires a picture "
                     "object as first argument",
                     handle) ||
        !readintegers(call, 1, place) || !valuetostring(call.argument(5), text, call.error) ||
        !valuetolong(call.argument(6), color, call.error)) {
        return false;
    }
    if (!text.empty()) {
        vivuzaderez::drawpicturetext(handle, place[0], place[1], place[2], place[3], text,
                                     static_cast<uint32_t>(color));
    }
    return returnpicture(call);
}

bool picturedestroyentry(SystemFunctionCall& call) {
    int64_t handle = 0;
    if (!valuetolong(call.argument(0), handle, call.error)) return false;
    // A handle that is no picture is ignored, as a platform would.
    vivuzaderez::destroypicture(handle);
    call.error.clear();
    return true;
}

// The colour of the parts, modulo 2^32; only red is cut to its low byte.
bool colorresult(SystemFunctionCall& call, int64_t alpha, int64_t red, int64_t green,
                 int64_t blue) {
    const uint64_t color = (static_cast<uint64_t>(alpha) << 24) +
                           (static_cast<uint64_t>(blue) << 16) +
                           (static_cast<uint64_t>(green) << 8) + (static_cast<uint64_t>(red) & 255);
    call.result = makeintegerobject(static_cast<uint32_t>(color));
    call.error.clear();
    return true;
}

bool getcolor32entry(SystemFunctionCall& call) {
    int64_t parts[4];
    return readintegers(call, 0, parts) &&
           colorresult(call, parts[0], parts[1], parts[2], parts[3]);
}

bool getcolor24entry(SystemFunctionCall& call) {
    int64_t parts[3];
    return readintegers(call, 0, parts) && colorresult(call, 0, parts[0], parts[1], parts[2]);
}

// The byte of the colour's low 32 bits that starts at the bit.
template <int shift>
bool colorpartentry(SystemFunctionCall& call) {
    int64_t color = 0;
    if (!valuetolong(call.argument(0), color, call.error)) return false;
    call.result = makeintegerobject((static_cast<uint32_t>(color) >> shift) & 255);
    call.error.clear();
    return true;
}

constexpr SystemFunctionRow rows[] = {
    {"picturecreate(width,height)", picturecreateentry},
    {"picturedestroy(picture)", picturedestroyentry},
    {"picturesavebpm(picture, filename)", picturesavebpmentry},
    {"pictureload(filename)", pictureloadentry},
    {"picturesave(picture, filename)", picturesaveentry},
    {"picturesave(picture, filename, format)", picturesaveentry},
    {"picturefillrect(picture,x,y,width,height,color)", picturefillrectentry},
    {"picturedrawtext(picture,x,y,width,height,text,color)", picturedrawtextentry},
    {"getcolor32(alpha,r,g,b)", getcolor32entry},
    {"getcolor24(r,g,b)", getcolor24entry},
    {"getred(color)", colorpartentry<0>},
    {"getgreen(color)", colorpartentry<8>},
    {"getblue(color)", colorpartentry<16>},
    {"getalpha(color)", colorpartentry<24>},
};

}  // namespace

std::span<const SystemFunctionRow> picturefunctionrows() {
    return rows;
}

}  // namespace ostrel
