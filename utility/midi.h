// MIDI output: opening, playing on and closing an output device of the platform's MIDI back
// end.
#pragma once

#include <cstdint>

namespace vivuzaderez {

// 0 with the new handle, or the back end's error code.
int32_t openmidiout(uint32_t device, int64_t& handle);
// 0, or the back end's error code.
int32_t closemidiout(int64_t handle);
// Sends one short message: the status byte lowest, then up to two data bytes. 0, or the back
// end's error code.
int32_t sendmidishortmessage(int64_t handle, uint32_t message);

}  // namespace vivuzaderez
