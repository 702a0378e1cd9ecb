// Fuzz target "json": reads arbitrary text as JSON. A text that reads must write out as JSON
// that reads again and writes out the same; anything else is a fault of reader or writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzinput.h"
#include "utility/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vyjson::vyjsontree tree;
    std::string error;
    if (!vyjson::readjson(tree, error, ostrel::fuzzing::inputtext(data, size))) return 0;
    const std::string written = vyjson::writejson(tree);
    vyjson::vyjsontree again;
    if (!vyjson::readjson(again, error, written) || vyjson::writejson(again) != written) {
        std::abort();
    }
    return 0;
}
