// messagebox, getinputlinebox, filechooser and the clipboard functions against the scripted
// dialog back end, which answers from a file and logs what it was asked, and against the one
// without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/testsupport/scriptrun.h"
#include "platform/desktopdialogs.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel {
namespace {

using testing::filebytes;
using testing::putfile;
using testing::runtestscript;

// Runs short scripts that open dialogs and checks two things: the value the script gets back and
// the request the back end wrote down. The dialog back end is one setting for the whole process,
// so answer() has to install it before a script runs, and log() is read after the script has
// finished. Answers and log are files in the fixture's scratch folder, which the C++ code and the
// scripted back end share. The tests without a fixture-made back end either install the one that
// has no display or use the clipboard, which is chosen by an environment variable.
class DialogFunctions : public ::testing::Test {
protected:
    // Installs the scripted back end with these answer lines.
    void answer(const std::string& lines) {
        // The answers are written before the back end is built, so the file is there whenever the
        // back end first reads it.
        putfile(scratch.file("answers"), lines);
        platform::setdesktopdialogs(std::make_unique<platform::ScriptedDialogs>(
            scratch.file("answers"), scratch.file("log")));
    }
    std::string log() const { return filebytes(scratch.file("log")); }
    // gtest calls TearDown before the fixture's members are destroyed, so the back end naming
    // files in the scratch folder is replaced while the folder object still exists.
    void TearDown() override { platform::setdesktopdialogs(nullptr); }

    testing::ScratchFolder scratch;
};

TEST_F(DialogFunctions, MessageBoxAnswersAndStyles) {
    // Eight answers serve nine calls: a number such as 9 comes back as it stands, and the last
    // call finds no line left and gives 0.
    answer("ok\nyes\nno\ncancel\nabort\nretry\nignore\n9\n");
    EXPECT_EQ(runtestscript("var r = messagebox('hi');"
                            "r = r + ',' + messagebox('Save?', 'Editor', 'YesNoCancel');"
                            "r = r + ',' + messagebox('a', 'b', 'okcancel warning');"
                            "r = r + ',' + messagebox('a', 'b', 'ERROR');"
                            "r = r + ',' + messagebox('a', 'b', 'exclamation');"
                            "r = r + ',' + messagebox('a', 'b', 'retrycancel');"
                            "r = r + ',' + messagebox('a', 'b', 'question');"
                            "r = r + ',' + messagebox('a', 'b', 'information');"
                            "r = r + ',' + messagebox('answers ran out')")
                  .text(),
              "ok,yes,no,cancel,abort,retry,ignore,9,0");
    // The fields are kind, title, message and style number. With one argument the title becomes
    // "Information". Style words are matched without regard to case, since 'ERROR' gives 10, but
    // 'okcancel warning' in a single string ends as 0.
    EXPECT_EQ(log(),
              "messagebox\tInformation\thi\t0\n"
              "messagebox\tEditor\tSave?\t3\n"
              "messagebox\tb\ta\t0\n"
              "messagebox\tb\ta\t10\n"
              "messagebox\tb\ta\t30\n"
              "messagebox\tb\ta\t5\n"
              "messagebox\tb\ta\t20\n"
              "messagebox\tb\ta\t40\n"
              "messagebox\tInformation\tanswers ran out\t0\n");
}

// The function returns 1 for ok and 0 for cancel, and hands the text back through its third
// argument. Cancel empties the variable as well, so a script cannot count on its old text
// surviving.
TEST_F(DialogFunctions, InputBoxSetsTheVariable) {
    answer("ok edited\ncancel\nok\nok \xC3\xA4\n");
    // The first call turns 'abc' into 'edited', which the second shows as its initial text before
    // cancel empties it. The script then sets 'x', so that the bare "ok" of the third answer can
    // be seen to clear it. The fourth starts from that empty text and ends with the typed letter.
    EXPECT_EQ(runtestscript("var name = 'abc'; var r = getinputlinebox('Name:', 'Input', name);"
                            "var s = getinputlinebox('p', 't', name); var e = name;"
                            "name = 'x'; var u = getinputlinebox('p', 't', name); var w = name;"
                            "var v = getinputlinebox('p', 't', name);"
                            "r + ':' + s + ':' + e + ':' + u + ':' + w + ':' + v + ':' + name")
                  .text(),
              "1:0::1::1:\xC3\xA4");
    // The initial text is the variable's, in UTF-8 for the desktop.
    EXPECT_EQ(log(),
              "inputbox\tInput\tName:\tabc\n"
              "inputbox\tt\tp\tedited\n"
              "inputbox\tt\tp\tx\n"
              "inputbox\tt\tp\t\n");
}

// What the user typed comes back as UTF-8; a script's text reaches the desktop as it is when it
// is UTF-8, else read as Windows-1252.
TEST_F(DialogFunctions, DesktopTextIsUtf8) {
    answer("yes\nok \xC3\xBC\n");
    // Each argument is judged on its own: the message is valid UTF-8 and passes through, while the
    // lone byte C4 in the title of the same call is read as Windows-1252. Both reach the log as
    // the same bytes. Byte 80 becomes the euro sign in the same way.
    EXPECT_EQ(runtestscript("var r = messagebox('\xC3\x84rger', '\xC4rger', 'YesNo');"
                            "var t = '\xC4'; var k = getinputlinebox('\xE2\x82\xAC', '\x80', t);"
                            "r + ':' + k + ':' + t")
                  .text(),
              "yes:1:\xC3\xBC");
    EXPECT_EQ(log(),
              "messagebox\t\xC3\x84rger\t\xC3\x84rger\t4\n"
              "inputbox\t\xE2\x82\xAC\t\xE2\x82\xAC\t\xC3\x84\n");
}

TEST_F(DialogFunctions, InputBoxIntoAConstantFails) {
    // The answer is an ok with text, so the failure comes from writing to the constant and not
    // from a cancelled dialog.
    answer("ok new\n");
    EXPECT_EQ(runtestscript("getinputlinebox('p', 't', pi)").text(),
              "t Line 1 Col 1 const object must not be changed");
}

TEST_F(DialogFunctions, FileChooserRequestsAndResults) {
    const std::string folder = scratch.path();
    // One line answers one call, and a tab separates several chosen paths. The third line offers
    // two paths to a call in save mode, which is expected to return the first.
    answer(folder + "/a.txt\n" + folder + "/a.txt\t" + folder + "/b.txt\n" + folder + "/one\t" +
           folder + "/two\ncancel\n" + folder + "\n" + folder + "/x\n" + folder + "/y\n");
    // A multi request gives a list even for one path, hence the [0] at the end, and a cancelled
    // chooser gives an undefined value. Flags may be separated by spaces, commas or semicolons.
    const std::string script =
        "var r = filechooser('', 'Open', '', '', '');"
        "r = r + ',' + size(filechooser('', '', 'multi', '', 'Text|*.txt'));"
        "r = r + ',' + filechooser('', '', 'save multi', '', '');"
        "r = r + ',' + isdefined(filechooser('', '', 'SAVE', '', 'Text|*.txt|Extra'));"
        "r = r + ',' + filechooser('" +
        folder + "', '', 'pickfolders', '', '');" + "r = r + ',' + filechooser('" + folder +
        "/report.txt', '', 'save overwriteprompt', 'txt', 'A||B|*.b');" +
        "r + ',' + filechooser('', '', 'pathmustexist,filemustexist;multi', '', '')[0]";
    EXPECT_EQ(runtestscript(script).text(), folder + "/a.txt,2," + folder + "/one,0," + folder +
                                                "," + folder + "/x," + folder + "/y");
    // After the mode come flags in hexadecimal, title, extension, folder, file name and filters.
    // In 1A00, multi accounts for 200 and the two "mustexist" words for the other 1800. 'SAVE' in
    // capitals is logged as open, and save drops multi. A filter label without a pattern at the
    // end is left out, while an empty pattern inside the list is kept as "A=".
    EXPECT_EQ(log(),
              "filechooser\topen\t0\tOpen\t\t\t\tAll files (*.*)=*.*|=\n"
              "filechooser\topen\t200\t\t\t\t\tText=*.txt\n"
              "filechooser\tsave\t0\t\t\t\t\tAll files (*.*)=*.*|=\n"
              "filechooser\topen\t0\t\t\t\t\tText=*.txt\n"
              "filechooser\topen\t20\t\t\t" +
                  folder + "\t\t\n" + "filechooser\tsave\t2\t\ttxt\t" + folder +
                  "/\treport.txt\tA=|B=*.b\n" +
                  "filechooser\topen\t1A00\t\t\t\t\tAll files (*.*)=*.*|=\n");
}

// The chooser's texts are read as the other dialogs read theirs, its folder too where no folder
// of the script's bytes exists; one that does is the folder the file functions name, kept as it
// is. The scratch folder's path is ASCII.
TEST_F(DialogFunctions, FileChooserTextsAreReadAsTheDialogsReadTheirs) {
    // The folder is created under the single byte C4, so the first and third calls name a folder
    // that exists in exactly those bytes. Without it their paths would be converted like the
    // second one.
    ASSERT_EQ(::mkdir(scratch.file("\xC4rger").c_str(), 0700), 0);
    const std::string folder = scratch.path();
    answer("");
    // The C++ literal is broken after \xBC because a hexadecimal escape takes in every hex digit
    // that follows, and the "c" of the next word is one.
    const std::string script = "filechooser('" + folder +
                               "/\xC4rger/n\xE4me', 'ostrel \xC4rger', 'save', '\xE4', "
                               "'Bilder \xC4|*.\xE4;*.txt');"
                               "filechooser('" +
                               folder +
                               "/\xD6l/x.txt', '\xC3\x84rger', '', '', 'B\xC3\xBC"
                               "cher|*.b');"
                               "filechooser('" +
                               folder + "/\xC4rger', '', 'pickfolders', '', '')";
    runtestscript(script);
    // In the first request the folder keeps its raw C4 while the file name beside it is converted,
    // so one path is logged in two encodings. The second folder does not exist and becomes UTF-8
    // as a whole.
    EXPECT_EQ(log(), "filechooser\tsave\t0\tostrel \xC3\x84rger\t\xC3\xA4\t" + folder +
                         "/\xC4rger/\tn\xC3\xA4me\tBilder \xC3\x84=*.\xC3\xA4;*.txt\n"
                         "filechooser\topen\t0\t\xC3\x84rger\t\t" +
                         folder +
                         "/\xC3\x96l/\tx.txt\tB\xC3\xBC"
                         "cher=*.b\n" +
                         "filechooser\topen\t20\t\t\t" + folder + "/\xC4rger\t\t\n");
}

TEST_F(DialogFunctions, WithoutADisplayNothingWaits) {
    platform::setdesktopdialogs(std::make_unique<platform::NoDisplayDialogs>());
    // Message and input boxes report 0, and the input box still empties its variable as a cancel
    // does. The file chooser raises an error instead, so a script can tell it from a cancelled
    // one.
    testing::expectscripts({
        {"t", "messagebox('x', 'y', 'yesno')", "0"},
        {"t", "var name = 'abc'; getinputlinebox('p', 't', name) + ':' + name", "0:"},
        {"t", "filechooser('', '', '', '', '')",
         "<error> t Line 1 Col 1 cannot start file chooser dialog"},
    });
}

TEST(ClipboardFunctions, TextGoesRoundThroughTheClipboard) {
    // The scope object lives to the end of the test, so both scripts run with this clipboard
    // setting. The byte E4 has to come back unchanged, not as its UTF-8 form.
    testing::EnvironmentScope select("OSTREL_CLIPBOARD", "file");
    testing::expectscripts({
        {"t", "setclipboardtext('one \xE4') + ':' + getclipboardtext()", "1:one \xE4"},
        {"t", "setclipboardtext(''); getclipboardtext()", ""},
    });
}

}  // namespace
}  // namespace ostrel
