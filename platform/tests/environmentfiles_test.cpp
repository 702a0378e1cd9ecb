// Files that the environment names for the program to append to (OSTREL_MIDI=file:PATH, the
// dialogs' log): in a shared folder, what another user planted at the name is refused as any
// other write refuses it, and the program's own file there is appended to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/desktopdialogs.h"
#include "platform/midiout.h"
#include "platform/tests/plantedfolder.h"

namespace ostrel::platform {
namespace {

using testing::filebytes;
using testing::PlantedFolder;
using testing::plantings;

// Each writer appends one line to the named file and tells whether that worked.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> append;
    const char* line;
};

const Writer writers[] = {
    {"the MIDI recording",
     [](const std::string& path) {
         FileRecordingMidiOut backend(path);
         int64_t handle = 0;
         return backend.open(0, handle) == 0 && backend.shortmessage(handle, 144) == 0;
     },
     "144\n"},
    {"the dialogs' log",
     [](const std::string& path) {
         ScriptedDialogs dialogs("", path);
         ::testing::internal::CaptureStderr();
         dialogs.messagebox("text", "caption", 0);
         // A log that cannot be written gets nothing; the line goes to standard error.
         return ::testing::internal::GetCapturedStderr().empty();
     },
     "messagebox\tcaption\ttext\t0\n"},
};

TEST(EnvironmentFiles, AnotherUsersPlantingInASharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give what is planted another owner";
    for (const Writer& writer : writers) {
        for (const testing::Planting& planting : plantings) {
            SCOPED_TRACE(std::string(writer.name) + ", " + planting.name);
            const PlantedFolder folder;
            planting.plant(folder, "out.log");
            const PlantedFolder::Look before = folder.look();
            const std::string planted = filebytes(folder.file("out.log"));
            EXPECT_FALSE(writer.append(folder.file("out.log")));
            EXPECT_EQ(folder.look(), before);
            EXPECT_EQ(filebytes(folder.file("out.log")), planted);
        }
        const PlantedFolder folder;
        EXPECT_TRUE(writer.append(folder.file("own.log"))) << writer.name;
        EXPECT_TRUE(writer.append(folder.file("own.log"))) << writer.name;
        EXPECT_EQ(filebytes(folder.file("own.log")), std::string(writer.line) + writer.line)
            << writer.name;
    }
}

}  // namespace
}  // namespace ostrel::platform
