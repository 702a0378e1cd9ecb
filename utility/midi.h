// MIDI output: opening and closing an output device of the platform's MIDI back end.
#pragma once

#include <cstdint>

namespace vivuzaderez {

// 0 with the new handle, or the back end's error code.
int32_t openmidiout(uint32_t device, int64_t& handle);
// 0, or the back end's error code.
int32_t closemidiout(int64_t handle);

}  // namespace vivuzaderez
