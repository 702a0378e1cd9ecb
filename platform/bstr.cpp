// Length-carrying wide strings: a uint32_t tag, a uint32_t count, the units and a terminating 0
// unit in one malloc block.
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t tagbytes = sizeof(uint32_t);
constexpr size_t countbytes = sizeof(uint32_t);
constexpr size_t headerbytes = tagbytes + countbytes;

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
    const uint32_t tag = 0;
    std::memcpy(block, &tag, tagbytes);
    std::memcpy(block + tagbytes, &length, countbytes);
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
    std::memcpy(&length, blockof(text) + tagbytes, countbytes);
    return length;
}

uint32_t ostrel_bstr_tag(const char16_t* text) {
    if (text == nullptr) return 0;
    uint32_t tag = 0;
    std::memcpy(&tag, blockof(text), tagbytes);
    return tag;
}

void ostrel_bstr_settag(char16_t* text, uint32_t tag) {
    std::memcpy(blockof(text), &tag, tagbytes);
}
