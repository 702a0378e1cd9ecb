// beep, playmidi and saytext. MIDI runs against the recording back ends (in memory, and the
// file that OSTREL_MIDI=file:PATH names) and against no device; speech against stub speech
// programs first in PATH, and once against the real one writing a WAV file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/interpreter/tests/testsupport.h"
#include "engine/testsupport/scriptrun.h"
#include "platform/midiout.h"
#include "utility/process.h"

namespace ostrel {
namespace {

using testing::runtestscript;

// A file that can't be opened reads as the empty string, not as an error. The speech tests rely on
// that: the log only comes into being when the stub first appends to it, so nothing spoken shows
// up as "".
std::string readfile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Unknown and empty names are accepted like the others, and isdefined giving 0 shows that beep
// hands back no value.
TEST(SoundFunctions, BeepNeverFails) {
    testing::expectscripts({
        {"sysfuncbeep0", "beep()", ""},
        {"sysfuncbeep1", "beep('warning')", ""},
        {"t", "beep('WARNING'); beep('48'); beep('xyz'); beep(''); isdefined(beep('ok'))", "0"},
    });
}

// Installs a back end for one test and puts the environment's choice back afterwards.
class MidiBackendFixture : public ::testing::Test {
protected:
    platform::RecordingMidiOut& record() {
        auto backend = std::make_unique<platform::RecordingMidiOut>();
        // The reference has to be taken before the move, which leaves backend null. Ownership then
        // lies with the platform, so treat the reference as good only until another back end is
        // installed.
        platform::RecordingMidiOut& installed = *backend;
        platform::setmidioutbackend(std::move(backend));
        return installed;
    }
    void TearDown() override { platform::setmidioutbackend(nullptr); }
};

using PlayMidi = MidiBackendFixture;

TEST_F(PlayMidi, MessagesAndTheirValues) {
    struct Case {
        const char* script;
        const char* result;
        std::vector<std::string> messages;  // the values in hexadecimal, as recorded
    };
    // A message packs the status in the low byte, then the first and second data bytes: 144 60 100
    // is 90, 3C, 64 and records as 643C90. Data bytes left out count as 0, so 128 alone gives
    // 000080. 60-62 is a range: 60 and 61 complete the message and 62 is then refused as a status.
    // An argument's numbers are all read before its first message goes out, so '144 60 x' sends
    // nothing, but messages already sent stay sent when a later status or argument fails.
    const Case cases[] = {
        // Middle C on and off: 6569104 and 15488.
        {"playmidi('144 60 100', '128 60 0')", "", {"643C90", "003C80"}},
        // A program change takes its second data byte too; 144 starts the next message.
        {"playmidi('192 5 144 60 100')", "", {"0005C0", "643C90"}},
        {"playmidi(' 144,60;100 ')", "", {"643C90"}},
        {"playmidi('239 127 127 128')", "", {"7F7FEF", "000080"}},
        {"playmidi('144 60-62')",
         "<error> t Line 1 Col 1 playmidi: first number must be 128-239",
         {"3D3C90"}},
        {"playmidi('144 60 100', '60 100')",
         "<error> t Line 1 Col 1 playmidi: first number must be 128-239",
         {"643C90"}},
        {"playmidi('240')", "<error> t Line 1 Col 1 playmidi: first number must be 128-239", {}},
        {"playmidi('144 60', '')",
         "<error> t Line 1 Col 1 playmidi: event numbers expected as parameter",
         {"003C90"}},
        {"playmidi('abc')",
         "<error> t Line 1 Col 1 playmidi: event numbers expected as parameter",
         {}},
        {"playmidi('144 60 x')",
         "<error> t Line 1 Col 1 playmidi: event numbers expected as parameter",
         {}},
        {"playmidi('  ')",
         "<error> t Line 1 Col 1 playmidi: event numbers expected as parameter",
         {}},
        {"playmidi('1-2147483647')",
         "<error> t Line 1 Col 1 playmidi: event numbers expected as parameter",
         {}},
    };
    for (const Case& c : cases) {
        // A new recorder for each row keeps earlier rows' events out of the comparison.
        platform::RecordingMidiOut& backend = record();
        EXPECT_EQ(runtestscript(c.script).result, c.result) << c.script;
        std::vector<std::string> messages;
        for (const std::string& event : backend.events) {
            // Events read like "message 1 643C90". Cutting 10 characters drops "message 1 ", which
            // fits a one-digit device number.
            if (event.rfind("message ", 0) == 0) messages.push_back(event.substr(10));
        }
        EXPECT_EQ(messages, c.messages) << c.script;
    }
}

TEST_F(PlayMidi, DeviceOpensOnceAndClosesWithTheContext) {
    platform::RecordingMidiOut& backend = record();
    {
        // The context sits in its own block because its end is what closes the device; both calls
        // share the one opening.
        testing::CapturingContext context;
        runtestscript(context, "playmidi('144 60 100'); playmidi('128 60 0')");
        // Device 1 is tried first.
        EXPECT_EQ(backend.events,
                  (std::vector<std::string>{"open 1", "message 1 643C90", "message 1 003C80"}));
    }
    EXPECT_EQ(backend.events.back(), "close 1");
}

TEST_F(PlayMidi, WithoutADevice) {
    // With no device, '60 100' reports the failed opening although 60 is no valid status, while
    // 'x' fails before that.
    platform::setmidioutbackend(std::make_unique<platform::NullMidiOut>());
    // The numbers are read first, then the device is opened, then the status is checked.
    testing::expectscripts({
        {"t", "playmidi('144 60 100')",
         "<error> t Line 1 Col 1 opening multimedia failed (error code: 2)"},
        {"t", "playmidi('60 100')",
         "<error> t Line 1 Col 1 opening multimedia failed (error code: 2)"},
        {"t", "playmidi('x')",
         "<error> t Line 1 Col 1 playmidi: event numbers expected as parameter"},
    });
}

TEST_F(PlayMidi, TheEnvironmentChoosesARecordingFile) {
    const testing::ScratchFolder scratch;
    const std::string file = scratch.path("midi.txt");
    ASSERT_EQ(setenv("OSTREL_MIDI", ("file:" + file).c_str(), 1), 0);
    // Null hands the choice back to the environment, so the variable has to be set before this.
    platform::setmidioutbackend(nullptr);
    EXPECT_EQ(runtestscript("playmidi('144 60 100', '128 60 0', '192 5')").result, "");
    // Unset before TearDown resets the back end, so that the recording file isn't chosen again for
    // later tests.
    unsetenv("OSTREL_MIDI");
    // The file holds one message per line in decimal: 192 5 is 5 * 256 + 192 = 1472.
    EXPECT_EQ(readfile(file), "6569104\n15488\n1472\n");
}

// Puts a folder first in PATH for one test.
class SpeechFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // Copied into a string, since the pointer from getenv may not survive the later setenv
        // calls.
        savedpath = path != nullptr ? path : "";
        log = scratch.path("spoken.txt");
    }
    void TearDown() override { setenv("PATH", savedpath.c_str(), 1); }
    // Replaces the whole PATH; callers that still need the old folders append savedpath
    // themselves.
    void usepath(const std::string& folder) { setenv("PATH", folder.c_str(), 1); }
    // A stub speech program that appends each argument as one line to the log.
    void stubspeech() {
        scratch.write("bin/espeak-ng", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                           log + "'; done\n");
        chmod(scratch.path("bin/espeak-ng").c_str(), 0755);
        // The stub's folder comes first so that it wins over an installed espeak-ng.
        usepath(scratch.path("bin") + ":" + savedpath);
    }

    testing::ScratchFolder scratch;
    std::string savedpath;
    std::string log;
};

class AllowingContext : public testing::CapturingContext {
public:
    bool checkexecutecommand(const std::string& command, std::string& error) override {
        asked.push_back(command);
        error.clear();
        return true;
    }
    std::vector<std::string> asked;
};

using SayText = SpeechFixture;

TEST_F(SayText, TheTextIsOneArgumentAfterTheOptionsEnd) {
    stubspeech();
    AllowingContext context;
    // Quotes, the backslash and the newline each become a space and the trailing space goes, while
    // ; and $(y) arrive as plain text because no shell reads them.
    EXPECT_EQ(
        runtestscript(context, "saytext(\"it's a \\\"test\\\"\\\\; rm -rf x\\n$(y) \")").result,
        "");
    // After "--" a text that starts with a dash is still spoken, not taken as an option.
    EXPECT_EQ(runtestscript(context, "saytext('-v hello', 'Loud, UseSpeechSynth')").result, "");
    EXPECT_EQ(readfile(log), "--\nit s a  test  ; rm -rf x $(y)\n--\n-v hello\n");
    EXPECT_EQ(context.asked, (std::vector<std::string>{"espeak-ng", "espeak-ng"}));
}

TEST_F(SayText, NothingToSayStartsNothing) {
    stubspeech();
    // The second text is a quote of each kind, a backslash and a newline, which leaves only
    // spaces. Both rows succeed in a context that refuses commands, so permission isn't even
    // asked.
    testing::expectscripts({
        {"t", "saytext('  ')", ""},
        {"t", "saytext('\\'\"\\\\\\n')", ""},
    });
    EXPECT_EQ(readfile(log), "");
}

TEST_F(SayText, PermissionAndFailureToStart) {
    stubspeech();
    // The plain context refuses every command.
    EXPECT_EQ(runtestscript("saytext('hello')").result,
              "<error> t Line 1 Col 1 no permission to execute command espeak-ng");
    EXPECT_EQ(readfile(log), "");
    // This folder is never created, so the lookup finds no program, not even the stub.
    usepath(scratch.path("empty"));
    AllowingContext context;
    EXPECT_EQ(runtestscript(context, "saytext('hello')").result,
              "<error> t Line 1 Col 1 saytext using sapi failed");
    // The option changes which engine the error names.
    EXPECT_EQ(runtestscript(context, "saytext('hello', 'usespeechsynth')").result,
              "<error> t Line 1 Col 1 saytext using speechsynth failed");
}

// A little-endian 16-bit PCM WAV file whose samples are not all silence.
bool holdssound(const std::string& wav) {
    const size_t data = wav.find("data");
    if (wav.rfind("RIFF", 0) != 0 || data == std::string::npos) return false;
    // Samples start 8 bytes after the chunk's name: 4 for the name, 4 for its size. The bound
    // leaves out an odd last byte.
    for (size_t i = data + 8; i + 1 < wav.size(); i += 2) {
        // The bytes go through uint8_t so that a high low byte isn't sign-extended over the other:
        // 17 FC gives FC17, which is -1001 and counts as sound.
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                                 (static_cast<uint8_t>(wav[i + 1]) << 8));
        if (sample > 1000 || sample < -1000) return true;
    }
    return false;
}

TEST_F(SayText, TheSpeechProgramSpeaks) {
    std::string real;
    // Looked up before PATH changes; afterwards the wrapper would find and start itself.
    if (!vivuzaderez::findprograminpath("espeak-ng", real)) GTEST_SKIP() << "no espeak-ng";
    // The wrapper puts -w ahead of the passed arguments, because those begin with "--" and
    // anything after that is text.
    const std::string wav = scratch.path("spoken.wav");
    // The real program, told to write what it says into a file.
    scratch.write("bin/espeak-ng", "#!/bin/sh\nexec '" + real + "' -w '" + wav + "' \"$@\"\n");
    chmod(scratch.path("bin/espeak-ng").c_str(), 0755);
    usepath(scratch.path("bin") + ":" + savedpath);
    AllowingContext context;
    EXPECT_EQ(runtestscript(context, "saytext('-hello world')").result, "");
    EXPECT_TRUE(holdssound(readfile(wav)));
}

}  // namespace
}  // namespace ostrel
