// MIDI output: the device a script plays notes on. Behind one small interface there are the
// ALSA sequencer (when the program is built with ALSA and the machine has a sequencer device),
// a back end that refuses every device (when there is none), and two that record what they are
// asked to do, for headless runs and tests.
//
// The environment variable OSTREL_MIDI chooses a recording back end: "record" keeps the
// requests in memory, "file:PATH" appends the value of every short message in decimal, one a
// line, to the file PATH.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::platform {

// The error code of a device that does not exist.
inline constexpr int32_t midierror_baddevice = 2;
// The error code of a handle that is not open.
inline constexpr int32_t midierror_invalidhandle = 5;
// The error code of a request the back end could not carry out.
inline constexpr int32_t midierror_nomemory = 7;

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

// Opens every device; appends each short message's value in decimal and a line feed to the
// file, which it opens for every message, so that another process may read it at any time.
// A message that cannot be written fails with midierror_nomemory.
class FileRecordingMidiOut : public MidiOutBackend {
public:
    explicit FileRecordingMidiOut(std::string path) : path(std::move(path)) {}
    int32_t open(uint32_t device, int64_t& handle) override;
    int32_t close(int64_t handle) override;
    int32_t shortmessage(int64_t handle, uint32_t message) override;

private:
    std::string path;
    std::vector<int64_t> openhandles;
    int64_t nexthandle = 1;
};

// The ALSA sequencer back end: a client with one output port, connected to the device-th
// writable port of the other clients in enumeration order. Null when the program is built
// without ALSA or the machine has no sequencer device.
std::unique_ptr<MidiOutBackend> makealsamidiout();

// The process's back end, chosen on first use.
MidiOutBackend& midioutbackend();
// Replaces the back end (tests); null goes back to the choice by the environment.
void setmidioutbackend(std::unique_ptr<MidiOutBackend> backend);

}  // namespace ostrel::platform
