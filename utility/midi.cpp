// MIDI output over the platform's back end in use.
#include "utility/midi.h"

#include "platform/midiout.h"

namespace vivuzaderez {

int32_t openmidiout(uint32_t device, int64_t& handle) {
    return ostrel::platform::midioutbackend().open(device, handle);
}

int32_t closemidiout(int64_t handle) {
    return ostrel::platform::midioutbackend().close(handle);
}

int32_t sendmidishortmessage(int64_t handle, uint32_t message) {
    return ostrel::platform::midioutbackend().shortmessage(handle, message);
}

}  // namespace vivuzaderez
