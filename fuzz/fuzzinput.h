// The fuzzer's input bytes as a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::fuzzing {

inline std::string inputtext(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace ostrel::fuzzing
