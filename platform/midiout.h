// MIDI output: the device a script plays notes on. Behind one small interface there is a back
// end that refuses every device (the default: no MIDI hardware is assumed) and one that
// records what it is asked to do, for headless runs and tests.
//
// The environment variable OSTREL_MIDI set to "record" selects the recording back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::platform {

// The error code of a device that does not exist.
inline constexpr int32_t midierror_baddevice = 2;
// The error code of a handle that is not open.
inline constexpr int32_t midierror_invalidhandle = 5;

class MidiOutBackend {
public:
    virtual ~MidiOutBackend();
    // 0 and a non-zero handle, or an error code.
    virtual int32_t open(uint32_t device, int64_t& handle) = 0;
    virtual int32_t close(int64_t handle) = 0;
    // A short message: status byte in the lowest byte, then up to two data bytes.
    virtual int32_t shortmessage(int64_t handle, uint32_t message) = 0;
};

// Refuses every device.
class NullMidiOut : public MidiOutBackend {
public:
    int32_t open(uint32_t device, int64_t& handle) override;
    int32_t close(int64_t handle) override;
    int32_t shortmessage(int64_t handle, uint32_t message) override;
};

// Opens every device and writes one line per request into `events`: "open <device>",
// "message <handle> <hex message>", "close <handle>".
class RecordingMidiOut : public MidiOutBackend {
public:
    int32_t open(uint32_t device, int64_t& handle) override;
    int32_t close(int64_t handle) override;
    int32_t shortmessage(int64_t handle, uint32_t message) override;

    std::vector<std::string> events;

private:
    std::vector<int64_t> openhandles;
    int64_t nexthandle = 1;
};

// The process's back end, chosen on first use.
MidiOutBackend& midioutbackend();
// Replaces the back end (tests); null goes back to the choice by the environment.
void setmidioutbackend(std::unique_ptr<MidiOutBackend> backend);

}  // namespace ostrel::platform
