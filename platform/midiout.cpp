// The null and the recording MIDI back ends and the choice between them.
#include "platform/midiout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostrel::platform {

MidiOutBackend::~MidiOutBackend() = default;

int32_t NullMidiOut::open(uint32_t /*device*/, int64_t& handle) {
    handle = 0;
    return midierror_baddevice;
}

int32_t NullMidiOut::close(int64_t /*handle*/) {
    return midierror_invalidhandle;
}

int32_t NullMidiOut::shortmessage(int64_t /*handle*/, uint32_t /*message*/) {
    return midierror_invalidhandle;
}

int32_t RecordingMidiOut::open(uint32_t device, int64_t& handle) {
    handle = nexthandle++;
    openhandles.push_back(handle);
    events.push_back("open " + std::to_string(device));
    return 0;
}

int32_t RecordingMidiOut::close(int64_t handle) {
    const auto found = std::find(openhandles.begin(), openhandles.end(), handle);
    if (found == openhandles.end()) return midierror_invalidhandle;
    openhandles.erase(found);
    events.push_back("close " + std::to_string(handle));
    return 0;
}

int32_t RecordingMidiOut::shortmessage(int64_t handle, uint32_t message) {
    if (std::find(openhandles.begin(), openhandles.end(), handle) == openhandles.end()) {
        return midierror_invalidhandle;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(message));
    events.push_back("message " + std::to_string(handle) + " " + hex);
    return 0;
}

namespace {

std::unique_ptr<MidiOutBackend>& installedbackend() {
    static std::unique_ptr<MidiOutBackend> backend;
    return backend;
}

}  // namespace

MidiOutBackend& midioutbackend() {
    std::unique_ptr<MidiOutBackend>& backend = installedbackend();
    if (!backend) {
        const char* choice = std::getenv("OSTREL_MIDI");
        if (choice != nullptr && std::strcmp(choice, "record") == 0) {
            backend = std::make_unique<RecordingMidiOut>();
        } else {
            backend = std::make_unique<NullMidiOut>();
        }
    }
    return *backend;
}

void setmidioutbackend(std::unique_ptr<MidiOutBackend> backend) {
    installedbackend() = std::move(backend);
}

}  // namespace ostrel::platform
