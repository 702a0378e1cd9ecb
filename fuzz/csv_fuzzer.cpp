// Fuzz target "csv": cuts arbitrary text into CSV records and parses each into fields, with
// separator and quote texts chosen by the first byte, then writes the fields of each record
// back as a CSV line and parses that line again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzinput.h"
#include "utility/csv.h"

namespace {

constexpr std::array<std::string_view, 4> separatortexts = {",;:\t", ",", ";", ""};
constexpr std::array<std::string_view, 4> quotetexts = {"\"'", "\"", "'", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view separators = separatortexts[data[0] % separatortexts.size()];
    const std::string_view quotes = quotetexts[(data[0] / 4) % quotetexts.size()];
    const std::string text = ostrel::fuzzing::inputtext(data + 1, size - 1);
    std::vector<std::string> records;
    vivuzaderez::splitcsvlines(text, records, vivuzaderez::csvquotechars(quotes));
    for (const std::string& record : records) {
        std::vector<std::string> fields;
        std::string error;
        vivuzaderez::parsecsvline(record, fields, vivuzaderez::csvseparatorchars(separators),
                                  quotes, error);
        const std::string line = vivuzaderez::makecsvline(fields, ',');
        std::vector<std::string> reread;
        vivuzaderez::parsecsvline(line, reread, ",", "\"", error);
        for (const std::string& field : fields) {
            vivuzaderez::makecsvfield(separators, field);
            vivuzaderez::stripquotes(field, '"');
        }
    }
    return 0;
}
