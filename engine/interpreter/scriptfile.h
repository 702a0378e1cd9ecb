// Reading script files. A script file is read byte for byte; a file that begins with the
// scrambled-script marker holds the script with every byte combined with a mask by
// exclusive-or, and is turned back into plain text before anything else sees it. The scrambled
// form only keeps a script from being read at a glance; it protects nothing.
#pragma once

#include <string>
#include <string_view>

#include "utility/trustedfile.h"

namespace ostrel {

// Nine bytes no plain script begins with.
inline constexpr std::string_view scrambledscriptmarker{"\x01OSTREL\x02\x03", 9};
inline constexpr unsigned char scrambledscriptmask = 0x5A;

// The whole file, unscrambled when it carries the marker; false (and an empty text) when the
// file cannot be read or is no regular file (a FIFO, a device, a folder), which is refused
// without waiting for a writer.
bool readscriptfile(const std::string& path, std::string& text);
// As readscriptfile, of a file taken as code only where no other user controls it: the file read
// is the one judged so (utility/trustedfile.h), and trust tells why another is not read.
bool readtrustedscriptfile(const std::string& path, std::string& text);
bool readtrustedscriptfile(const std::string& path, std::string& text,
                           vivuzaderez::FileTrust& trust);
// The text after the marker with every byte combined with the mask; any other text unchanged.
std::string unscramblescript(const std::string& text);

}  // namespace ostrel
