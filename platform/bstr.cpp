// Length-carrying wide strings: a uint32_t count, the units and a terminating 0 unit in one
// malloc block.
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t headerbytes = sizeof(uint32_t);

unsigned char* blockof(const char16_t* text) {
    return reinterpret_cast<unsigned char*>(const_cast<char16_t*>(text)) - headerbytes;
}

}  // namespace

ostrel_bstr ostrel_bstr_alloc(const char16_t* units, uint32_t length) {
    // size_t is 64 bits here, so the byte count of any uint32_t length fits.
    const size_t unitbytes = static_cast<size_t>(length) * sizeof(char16_t);
    auto* block =
        static_cast<unsigned char*>(std::malloc(headerbytes + unitbytes + sizeof(char16_t)));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &length, headerbytes);
    auto* text = reinterpret_cast<char16_t*>(block + headerbytes);
    if (units != nullptr && length > 0) {
        std::memcpy(text, units, unitbytes);
    } else {
        std::memset(text, 0, unitbytes);
    }
    text[length] = u'\0';
    return text;
}

void ostrel_bstr_free(ostrel_bstr text) {
    if (text != nullptr) std::free(blockof(text));
}

uint32_t ostrel_bstr_length(const char16_t* text) {
    if (text == nullptr) return 0;
    uint32_t length = 0;
    std::memcpy(&length, blockof(text), headerbytes);
    return length;
}
