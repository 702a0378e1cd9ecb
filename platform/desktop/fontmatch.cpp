// Matching a family name to a font file through fontconfig, as its callers' libraries do: the
// pattern takes the configuration's substitutions and the defaults before the match.
#include "platform/desktop/fontmatch.h"

#if defined(OSTREL_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FONTCONFIG)

namespace {

std::string matchedfile(FcConfig* config, const char* family) {
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (pattern == nullptr) return found;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::string matchedfontfile(const char* family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string found = matchedfile(config, family);
    FcConfigDestroy(config);
    return found;
}

#else

std::string matchedfontfile(const char* /*family*/) {
    return {};
}

#endif

}  // namespace ostrel::platform
