// The null and the recording MIDI back ends and the choice of the process's back end.
#include "platform/midiout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/appendfile.h"
#include "platform/desktopmodule.h"

namespace ostrel::platform {

MidiOutBackend::~MidiOutBackend() = default;

namespace {

// Erasing the first match is enough, since a back end's handles come from a rising counter and do
// not repeat.
bool removehandle(std::vector<int64_t>& handles, int64_t handle) {
    const auto found = std::find(handles.begin(), handles.end(), handle);
    if (found == handles.end()) return false;
    handles.erase(found);
    return true;
}

bool holdshandle(const std::vector<int64_t>& handles, int64_t handle) {
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

}  // namespace

int32_t NullMidiOut::open(uint32_t /*device*/, int64_t& handle) {
    // Zero is no valid handle, so the caller is not left with an old value.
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
    // Numbers are not reused after a close: with handle 1 closed, the next open gives 2, and a
    // message to 1 still fails.
    handle = nexthandle++;
    openhandles.push_back(handle);
    events.push_back("open " + std::to_string(device));
    return 0;
}

int32_t RecordingMidiOut::close(int64_t handle) {
    // A refused request leaves no event, so the list holds successful requests only.
    if (!removehandle(openhandles, handle)) return midierror_invalidhandle;
    events.push_back("close " + std::to_string(handle));
    return 0;
}

int32_t RecordingMidiOut::shortmessage(int64_t handle, uint32_t message) {
    if (!holdshandle(openhandles, handle)) return midierror_invalidhandle;
    char hex[16];
    // Pads to six digits: status 0x90 with data bytes 0x3C and 0x40 is 0x403C90 and gives
    // "403C90", while 0x07C0 gives "0007C0".
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(message));
    events.push_back("message " + std::to_string(handle) + " " + hex);
    return 0;
}

int32_t FileRecordingMidiOut::open(uint32_t /*device*/, int64_t& handle) {
    handle = nexthandle++;
    openhandles.push_back(handle);
    return 0;
}

int32_t FileRecordingMidiOut::close(int64_t handle) {
    return removehandle(openhandles, handle) ? 0 : midierror_invalidhandle;
}

int32_t FileRecordingMidiOut::shortmessage(int64_t handle, uint32_t message) {
    if (!holdshandle(openhandles, handle)) return midierror_invalidhandle;
    // The same message 0x403C90 is written here as 4209808.
    const std::string line = std::to_string(message) + "\n";
    return appendtofile(path, line) ? 0 : midierror_nomemory;
}

namespace {

// The back end that the environment asks for; the sequencer, or none, otherwise.
std::unique_ptr<MidiOutBackend> chosenbackend() {
    constexpr std::string_view fileprefix = "file:";
    const char* choice = std::getenv("OSTREL_MIDI");
    const std::string_view chosen = choice != nullptr ? choice : "";
    if (chosen == "record") return std::make_unique<RecordingMidiOut>();
    // A bare "file:" names no path and falls through to the sequencer, as any unknown value does.
    if (chosen.starts_with(fileprefix) && chosen.size() > fileprefix.size()) {
        return std::make_unique<FileRecordingMidiOut>(
            std::string(chosen.substr(fileprefix.size())));
    }
    std::unique_ptr<MidiOutBackend> sequencer = callindesktopmodule(&DesktopModule::makemidiout);
    // The result is not null even without a sequencer, which midioutbackend relies on when it
    // dereferences it.
    return sequencer ? std::move(sequencer) : std::make_unique<NullMidiOut>();
}

std::unique_ptr<MidiOutBackend>& installedbackend() {
    static std::unique_ptr<MidiOutBackend> backend;
    return backend;
}

}  // namespace

MidiOutBackend& midioutbackend() {
    std::unique_ptr<MidiOutBackend>& backend = installedbackend();
    // The environment is read only while no back end is installed, so a later change to it counts
    // only after setmidioutbackend(nullptr).
    if (!backend) backend = chosenbackend();
    return *backend;
}

void setmidioutbackend(std::unique_ptr<MidiOutBackend> backend) {
    // This destroys the previous back end: references from midioutbackend() dangle afterwards, and
    // its open handles are gone with it.
    installedbackend() = std::move(backend);
}

}  // namespace ostrel::platform
