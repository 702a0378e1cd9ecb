// The built-in constants: two doubles and the file-attribute flags, whose
// numbers are fixed: scripts spell them out as plain numbers too.
#include "engine/values/constants.h"

#include <cstdint>
#include <numbers>
#include <string_view>

#include "engine/values/factories.h"

namespace ostrel {

namespace {

struct FlagConstant {
    std::string_view name;
    int64_t value;
};

constexpr FlagConstant flagconstants[] = {
    {"FILE_ATTRIBUTE_READONLY", 1},
    {"FILE_ATTRIBUTE_HIDDEN", 2},
    {"FILE_ATTRIBUTE_SYSTEM", 4},
    {"FILE_ATTRIBUTE_DIRECTORY", 16},
    {"FILE_ATTRIBUTE_ARCHIVE", 32},
    {"FILE_ATTRIBUTE_DEVICE", 64},
    {"FILE_ATTRIBUTE_NORMAL", 128},
    {"FILE_ATTRIBUTE_TEMPORARY", 256},
    {"FILE_ATTRIBUTE_SPARSE_FILE", 512},
    {"FILE_ATTRIBUTE_REPARSE_POINT", 1024},
    {"FILE_ATTRIBUTE_COMPRESSED", 2048},
    {"FILE_ATTRIBUTE_OFFLINE", 4096},
    {"FILE_ATTRIBUTE_NOT_CONTENT_INDEXED", 8192},
    {"FILE_ATTRIBUTE_ENCRYPTED", 16384},
    {"FILE_ATTRIBUTE_VIRTUAL", 65536},
};

constexpr std::string_view flagprefix = "FILE_ATTRIBUTE_";

}  // namespace

bool getbuiltinconstant(const std::string& name, OstrelObjectPtr& result) {
    result.reset();
    if (name == "pi") {
        result = makedoubleobject(std::numbers::pi);
    } else if (name == "e") {
        result = makedoubleobject(std::numbers::e);
    } else if (name.starts_with(flagprefix)) {
        // The interpreter asks for every name that is no variable; the prefix
        // test keeps ordinary misses away from the table.
        for (const FlagConstant& constant : flagconstants) {
            if (constant.name == name) {
                result = makelongobject(constant.value);
                break;
            }
        }
    }
    return result != nullptr;
}

bool existsbuiltinconstant(const std::string& name) {
    OstrelObjectPtr value;
    return getbuiltinconstant(name, value);
}

}  // namespace ostrel
