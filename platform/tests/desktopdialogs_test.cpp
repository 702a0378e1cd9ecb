// The dialog back ends without windows: the scripted one's answer lines and log, and the FLTK
// one with a display that cannot be opened, which must answer as if there were none.
#include "platform/desktopdialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/tests/plantedfolder.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using testing::filebytes;
using testing::putfile;

TEST(ScriptedDialogs, AnswerLinesAndTheLog) {
    testing::ScratchFolder scratch;
    putfile(scratch.file("answers"), "ok\r\nok\nyes\n/a\t/b\n/c\t/d\n-3\n");
    ScriptedDialogs dialogs(scratch.file("answers"), scratch.file("log"));
    std::string text = "before";
    EXPECT_TRUE(dialogs.inputbox("Title", "two\nlines\tand a tab", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(dialogs.messagebox("t", "c", 0x24), answer_ok);
    // Any answer but "ok" cancels an input box.
    text = "x";
    EXPECT_FALSE(dialogs.inputbox("T", "P", text));
    EXPECT_EQ(text, "");
    std::vector<std::string> paths;
    FileChooserRequest one;
    EXPECT_EQ(dialogs.filechooser(one, paths), ChooserOutcome::chosen);
    EXPECT_EQ(paths, std::vector<std::string>{"/a"});
    FileChooserRequest several;
    several.flags = chooser_allowmultiselect;
    EXPECT_EQ(dialogs.filechooser(several, paths), ChooserOutcome::chosen);
    EXPECT_EQ(paths, (std::vector<std::string>{"/c", "/d"}));
    EXPECT_EQ(dialogs.messagebox("t", "c", 0), -3);
    // The answers have run out.
    EXPECT_EQ(dialogs.messagebox("t", "c", 0), answer_none);
    EXPECT_EQ(dialogs.filechooser(one, paths), ChooserOutcome::cancelled);
    EXPECT_TRUE(paths.empty());
    const std::string log = filebytes(scratch.file("log"));
    EXPECT_TRUE(
        log.starts_with("inputbox\tTitle\ttwo\\nlines\\tand a tab\tbefore\n"
                        "messagebox\tc\tt\t24\n"
                        "inputbox\tT\tP\tx\n"
                        "filechooser\topen\t0\t\t\t\t\t\n"))
        << log;
}

TEST(ScriptedDialogs, AMissingAnswersFileCancelsEverything) {
    testing::ScratchFolder scratch;
    ScriptedDialogs dialogs(scratch.file("none"), scratch.file("log"));
    std::string text = "x";
    EXPECT_EQ(dialogs.messagebox("t", "c", 1), answer_none);
    EXPECT_FALSE(dialogs.inputbox("T", "P", text));
}

// The file may be a pipe the user hands (a process substitution), which is read to its end; a link
// another user put in a shared folder is not followed to the user's own answers.
TEST(ScriptedDialogs, AnswersComeThroughAPipeNotThroughAnotherUsersLink) {
    testing::ScratchFolder scratch;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "ok\n", 3), 3);
    ::close(ends[1]);
    ScriptedDialogs piped("/proc/self/fd/" + std::to_string(ends[0]), scratch.file("log"));
    EXPECT_EQ(piped.messagebox("t", "c", 1), answer_ok);
    EXPECT_EQ(piped.messagebox("t", "c", 1), answer_none);
    ::close(ends[0]);

    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link another owner";
    testing::PlantedFolder planted;
    putfile(planted.privatefolder() + "/answers", "ok\n");
    planted.link("answers", planted.privatefolder() + "/answers");
    ScriptedDialogs linked(planted.file("answers"), scratch.file("log"));
    EXPECT_EQ(linked.messagebox("t", "c", 1), answer_none);
    planted.link("own", planted.privatefolder() + "/answers", 0);
    ScriptedDialogs own(planted.file("own"), scratch.file("log"));
    EXPECT_EQ(own.messagebox("t", "c", 1), answer_ok);
}

// A display that cannot be opened is no display: every dialog answers as without one, and once a
// line on standard error says why (the message box's text follows it, as without a display). A
// build without the toolkit has no dialog windows to miss, whatever the display, and says nothing.
TEST(FltkDialogs, ADisplayThatCannotBeOpenedIsNoDisplay) {
    {
        testing::EnvironmentScope nodisplay("DISPLAY", "");
        EXPECT_EQ(makefltkdialogs(), nullptr);
    }
    testing::EnvironmentScope unreachable("DISPLAY", ":31999");
    std::unique_ptr<DesktopDialogs> dialogs = makefltkdialogs();
#if defined(OSTREL_HAVE_FLTK)
    ASSERT_NE(dialogs, nullptr);
#else
    EXPECT_EQ(dialogs, nullptr);
    if (!dialogs) return;
#endif
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dialogs->messagebox("text", "caption", 0), answer_none);
    std::string text = "x";
    EXPECT_FALSE(dialogs->inputbox("T", "P", text));
    EXPECT_EQ(text, "");
    std::vector<std::string> paths;
    EXPECT_EQ(dialogs->filechooser({}, paths), ChooserOutcome::cannotstart);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ostrel: no display for the dialog windows, answering without them\n"
              "caption: text\n");
}

}  // namespace
}  // namespace ostrel::platform
