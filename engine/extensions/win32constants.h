// The numbers scripts read as "win32::" constants: window styles, button styles and dialog
// answers, kept as signed 32-bit values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::extensions {

// The value of a constant named with its "win32::" prefix; nothing for any other name.
std::optional<std::int32_t> win32constant(std::string_view name);

}  // namespace ostrel::extensions
