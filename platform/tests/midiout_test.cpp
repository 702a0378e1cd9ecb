// The MIDI back ends that need no hardware: the file recording appends every message's value
// in decimal and refuses handles it did not give out; the null back end opens nothing.
#include "platform/midiout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

TEST(MidiOut, FileRecordingAppendsDecimalValues) {
    const testing::ScratchFolder scratch;
    const std::string path = scratch.file("midi.txt");
    FileRecordingMidiOut backend(path);
    int64_t handle = 0;
    ASSERT_EQ(backend.open(1, handle), 0);
    EXPECT_EQ(backend.shortmessage(handle, 6569104), 0);
    EXPECT_EQ(backend.shortmessage(handle, 0xFFFFFFFF), 0);
    EXPECT_EQ(backend.shortmessage(handle + 1, 1), midierror_invalidhandle);
    EXPECT_EQ(backend.close(handle), 0);
    EXPECT_EQ(backend.shortmessage(handle, 15488), midierror_invalidhandle);
    EXPECT_EQ(backend.close(handle), midierror_invalidhandle);
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "6569104\n4294967295\n");
}

TEST(MidiOut, FileRecordingIntoAFolderThatDoesNotExistFails) {
    const testing::ScratchFolder scratch;
    FileRecordingMidiOut backend(scratch.file("no/such/folder/midi.txt"));
    int64_t handle = 0;
    ASSERT_EQ(backend.open(0, handle), 0);
    EXPECT_EQ(backend.shortmessage(handle, 144), midierror_nomemory);
}

TEST(MidiOut, NullBackendOpensNothing) {
    NullMidiOut backend;
    int64_t handle = 7;
    EXPECT_EQ(backend.open(0, handle), midierror_baddevice);
    EXPECT_EQ(handle, 0);
}

}  // namespace
}  // namespace ostrel::platform
