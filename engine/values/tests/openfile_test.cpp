// The open-file value on real files: the mode letters, creation and
// truncation, the advisory share lock, reading lines, the read-only members,
// and copies that share one descriptor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/values/casts.h"
#include "engine/values/openfile.h"
#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"
#include "platform/tests/plantedfolder.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel {
namespace {

using testing::filebytes;
using testing::pathexists;
using testing::putfile;

// The value must be non-null and hold an open file; with any other handler the reference cast
// throws std::bad_cast and the test fails. The reference is valid as long as something holds the
// handler.
OstrelOpenFile& handlerof(const OstrelObjectPtr& value) {
    return dynamic_cast<OstrelOpenFile&>(*value->getdatahandler());
}

// Closes whatever the test left open.
struct OpenedFile {
    explicit OpenedFile(OstrelObjectPtr opened) : value(std::move(opened)) {}
    // Closing twice is no error, so a test may close the file itself before this runs. The value
    // is empty after a failed open or after being moved from, hence the check.
    ~OpenedFile() {
        std::string ignored;
        if (value) handlerof(value).close(ignored);
    }
    // Moving empties the other side, so its destructor closes nothing. Without that, handing the
    // object out of a function could close the file the new holder is about to use.
    OpenedFile(OpenedFile&& other) noexcept : value(std::move(other.value)) {}
    OpenedFile& operator=(const OpenedFile&) = delete;
    OstrelOpenFile& file() const { return handlerof(value); }
    // Asked from the handler on each call rather than remembered, so it turns to -1 once any copy
    // has closed the file.
    int fd() const { return file().getdescriptor(); }
    OstrelObjectPtr value;
};

class OpenFileTest : public ::testing::Test {
protected:
    // A fatal assertion is not possible in a function that returns a value, so a failed open is
    // recorded and an empty holder comes back. Callers that go on to use the descriptor depend on
    // the open having worked.
    OpenedFile open(const std::string& path, const char* mode) {
        std::string error;
        OpenedFile opened(OstrelOpenFile::open(path, mode, error));
        EXPECT_NE(opened.value, nullptr) << mode << ": " << error;
        EXPECT_EQ(error, "");
        return opened;
    }
    std::string path(const char* name) const { return scratch.file(name); }

    // The test framework builds a new fixture for each test, so each one starts with its own
    // folder. Files opened in a test body are closed before this member goes away.
    testing::ScratchFolder scratch;
};

TEST_F(OpenFileTest, ModeLetters) {
    struct Case {
        const char* mode;
        bool exists;
        bool canread, canwrite, truncated, appends;
    };
    // "w" truncates and "a" appends, both write-only unless "r" or "+" joins them; "+" alone keeps
    // the content. Other letters are skipped: "xyzw" acts as "w", and "W" acts like an empty mode,
    // which reads. Writing X over "hello" therefore gives "X" for "w", "helloX" for "ra" and
    // "Xello" for "r+".
    const Case cases[] = {
        {"w", true, false, true, true, false},
        {"wb", true, false, true, true, false},
        {"rw", true, true, true, true, false},
        {"ra", true, true, true, false, true},
        {"a", true, false, true, false, true},
        {"a", false, false, true, false, true},
        {"r", true, true, false, false, false},
        {"", true, true, false, false, false},
        // "+" reads and writes and creates; upper case is ignored.
        {"r+", true, true, true, false, false},
        {"r+", false, true, true, false, false},
        {"+", true, true, true, false, false},
        {"a+", true, true, true, false, true},
        {"W", true, true, false, false, false},
        {"xyzw", true, false, true, true, false},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(std::string("mode '") + testcase.mode +
                     (testcase.exists ? "' on a file" : "' on no file"));
        // All rows use one path, so the file of the previous row is removed first. Its holder was
        // closed at the end of that pass, so no lock of it can refuse this open.
        const std::string file = path("modes.txt");
        ::unlink(file.c_str());
        if (testcase.exists) putfile(file, "hello");
        OpenedFile opened = open(file, testcase.mode);
        ASSERT_NE(opened.value, nullptr);
        EXPECT_TRUE(pathexists(file));
        // Checked before anything is written, so an emptied file shows that the open itself did
        // the truncating.
        EXPECT_EQ(filebytes(file), testcase.exists && !testcase.truncated ? "hello" : "");
        char byte;
        // Reading an empty file returns 0, which still counts as being allowed to read; a
        // descriptor without read access returns -1.
        EXPECT_EQ(::read(opened.fd(), &byte, 1) >= 0, testcase.canread);
        ::lseek(opened.fd(), 0, SEEK_SET);
        // The read may have moved the position by one byte, so the file was rewound first. In the
        // append modes this makes no difference: the byte goes to the end regardless.
        EXPECT_EQ(::write(opened.fd(), "X", 1) == 1, testcase.canwrite);
        if (testcase.canwrite) {
            // Without append the X replaces the first byte, so the rest starts at index 1. An
            // empty text has no index 1 and substr would throw, hence the 0.
            const std::string before = testcase.exists && !testcase.truncated ? "hello" : "";
            EXPECT_EQ(filebytes(file), testcase.appends
                                           ? before + "X"
                                           : "X" + before.substr(before.empty() ? 0 : 1));
        }
        // The flag keeps the descriptor from being inherited by a program started with exec.
        const int flags = ::fcntl(opened.fd(), F_GETFD);
        EXPECT_TRUE(flags & FD_CLOEXEC);
    }
}

TEST_F(OpenFileTest, CreatedFilesAreReadableByTheirOwner) {
    // The umask holds for the whole process, so it is fixed to 022 for a known result and put back
    // before any assertion can end the test. It takes write permission from group and others,
    // which leaves 0644.
    const mode_t old = ::umask(022);
    { OpenedFile opened = open(path("new.txt"), "w"); }
    ::umask(old);
    struct stat status {};
    ASSERT_EQ(::stat(path("new.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(OpenFileTest, FailuresNameThePathAndTheSystemText) {
    struct Case {
        std::string path;
        const char* systemtext;
    };
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    // The system lets a folder be opened for reading, so "Is a directory" has to come from an
    // extra check. The last path has a zero byte inside: as a C string it would end at "zero" and
    // name another file, so it is refused whole, and the message still shows all of it.
    const Case cases[] = {
        {path("missing/x.txt"), "No such file or directory"},
        {path("missing.txt"), "No such file or directory"},
        {path("folder"), "Is a directory"},
        {"", "No such file or directory"},
        {path("zero") + std::string(1, '\0') + "byte", "Invalid argument"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.path);
        std::string error;
        EXPECT_EQ(OstrelOpenFile::open(testcase.path, "r", error), nullptr);
        EXPECT_EQ(error, "file open failed: " + testcase.path + " (" + testcase.systemtext + ")");
    }
    EXPECT_FALSE(pathexists(path("zero")));
    EXPECT_FALSE(pathexists(path("missing.txt")));  // reading creates nothing
}

// Every mode that writes keeps to what a shared folder lets it follow and write: another user's
// link there (to a private file, or naming one she would have made) and her file there are
// refused, nothing created or changed; a mode that only reads opens her file.
TEST(OpenFileSharedFolders, AModeThatWritesOpensNothingAnotherUserPutThere) {
    // Files of another user can be planted only by root, so without it the test is skipped rather
    // than failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    using testing::PlantedFolder;
    for (const testing::Planting& planting : testing::plantings) {
        for (const char* mode : {"w", "a", "r+", "wb", "a+"}) {
            SCOPED_TRACE(std::string(planting.name) + ", " + mode);
            // A new folder for each mode keeps one attempt from influencing the next. The look is
            // taken after planting, so comparing it again after the refused open shows anything
            // created, emptied or changed.
            PlantedFolder folder;
            planting.plant(folder, "name");
            const PlantedFolder::Look before = folder.look();
            std::string error;
            EXPECT_EQ(OstrelOpenFile::open(folder.file("name"), mode, error), nullptr);
            EXPECT_EQ(error, "file open failed: " + folder.file("name") + " (Permission denied)");
            EXPECT_EQ(folder.look(), before);
        }
    }
    PlantedFolder folder;
    folder.plant("name", "hers");
    std::string error;
    OpenedFile opened(OstrelOpenFile::open(folder.file("name"), "r", error));
    EXPECT_NE(opened.value, nullptr) << error;
}

TEST_F(OpenFileTest, WritersKeepOtherOpenersOut) {
    const std::string file = path("shared.txt");
    putfile(file, "data");
    std::string error;
    {
        // Readers do not exclude each other, but a writer is refused while one is open. All
        // openers sit in this one process, so the lock must tell separate opens apart, not just
        // processes.
        OpenedFile reader1 = open(file, "r");
        OpenedFile reader2 = open(file, "r");
        // Mode "w" would empty the file, so the truncation has to wait until the lock is granted.
        // Truncating as part of the open would destroy the data of a file that is then refused.
        EXPECT_EQ(OstrelOpenFile::open(file, "w", error), nullptr);
        EXPECT_EQ(error, "file open failed: " + file + " (Permission denied)");
        // A refused writer empties nothing.
        EXPECT_EQ(filebytes(file), "data");
    }
    OpenedFile writer = open(file, "a");
    EXPECT_EQ(OstrelOpenFile::open(file, "r", error), nullptr);
    EXPECT_EQ(error, "file open failed: " + file + " (Permission denied)");
    // Closing releases the lock at once, while the writer object still exists, so the next reader
    // gets in.
    ASSERT_TRUE(writer.file().close(error));
    OpenedFile again = open(file, "r");
    EXPECT_NE(again.value, nullptr);
}

// A device or FIFO belongs to whoever opens it (a run's /dev/null as its standard output, a
// terminal): two writers and a reader all get it, where a regular file takes one writer.
TEST_F(OpenFileTest, DevicesAndFifosAreNeverKeptFromOtherOpeners) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& shared : {std::string("/dev/null"), fifo}) {
        SCOPED_TRACE(shared);
        // "r+" opens a FIFO without waiting for its other end.
        OpenedFile first = open(shared, "r+");
        OpenedFile second = open(shared, "r+");
        // Opening a FIFO just for reading normally waits for a writer. The two "r+" openers above
        // already hold its writing end, so this returns at once; opened first, it would hang.
        OpenedFile reader = open(shared, "r");
        EXPECT_NE(first.fd(), second.fd());
    }
    const std::string regular = path("regular");
    // The contrast: on a regular file the first writer keeps the second out, even with the same
    // "r+" mode that was shared above.
    OpenedFile writer = open(regular, "w");
    std::string error;
    EXPECT_EQ(OstrelOpenFile::open(regular, "r+", error), nullptr);
    EXPECT_EQ(error, "file open failed: " + regular + " (Permission denied)");
}

TEST_F(OpenFileTest, ReadLineKeepsLineEndsAndStopsBehindThem) {
    const std::string file = path("lines.txt");
    const std::string longline(3000, 'x');
    // The length 14 is given because the literal contains zero bytes and would otherwise end at
    // the first one: 5 bytes up to the second line end, then 9 for the last line, which has none.
    putfile(file, "hello\nmuerbel\r\n" + longline + std::string("\na\0b\nlast\0tail", 14));
    OpenedFile opened = open(file, "r");
    std::string line, error = "stale";
    const std::string expected[] = {"hello\n",
                                    "muerbel\r\n",
                                    longline + "\n",
                                    std::string("a\0b\n", 4),
                                    std::string("last\0tail", 9),
                                    "",
                                    ""};
    // Each position is the sum of the lines handed out so far: 6, then 6 + 9 = 15, then 15 + 3001
    // = 3016, then 3020 and 3029. At the end readline keeps succeeding with an empty line, which
    // cannot be mistaken for a blank line because that would still contain its line end.
    const off_t positions[] = {6, 15, 3016, 3020, 3029, 3029, 3029};
    for (size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(opened.file().readline(line, error)) << i;
        EXPECT_EQ(error, "");
        EXPECT_EQ(line, expected[i]) << i;
        EXPECT_EQ(opened.file().buffered().position(), positions[i]) << i;
    }
}

TEST_F(OpenFileTest, ReadLineReportsReadErrors) {
    // A descriptor open for writing alone and a closed one fail alike, both with the system's text
    // for a bad descriptor. Unlike the end of the file, this makes readline return false.
    OpenedFile writeonly = open(path("w.txt"), "w");
    std::string line = "stale", error;
    EXPECT_FALSE(writeonly.file().readline(line, error));
    EXPECT_EQ(error, "openfilereadline failed\nBad file descriptor");
    ASSERT_TRUE(writeonly.file().close(error));
    EXPECT_FALSE(writeonly.file().readline(line, error));
    EXPECT_EQ(error, "openfilereadline failed\nBad file descriptor");
}

TEST_F(OpenFileTest, MembersTextsAndRefusedChanges) {
    const std::string file = path("members.txt");
    OpenedFile opened = open(file, "w");
    const OstrelObjectPtr& f = opened.value;
    const std::string fd = std::to_string(opened.fd());
    // Numbers 0 to 2 are the standard streams, so a file opened by the test is expected above
    // them.
    EXPECT_GE(opened.fd(), 3);
    EXPECT_EQ(f->getkind(), kindstructure);
    EXPECT_EQ(f->tostring(), file);
    EXPECT_EQ(f->getdatahandler()->debuginfo(), "OPENFILE filepath=" + file + " filehandle=" + fd);

    OstrelObjectPtr member;
    std::string error;
    ASSERT_TRUE(f->getstructuremember("filepath", member, error));
    EXPECT_EQ(member->tostring(), file);
    ASSERT_TRUE(f->accessstructuremember("filehandle", member, error));
    EXPECT_EQ(member->tostring(), fd);
    EXPECT_EQ(member->gettypetag(), typetaglong);
    ASSERT_TRUE(member->setstring("99", error));  // a fresh value: nothing changes
    EXPECT_EQ(f->getdatahandler()->debuginfo(), "OPENFILE filepath=" + file + " filehandle=" + fd);

    std::vector<std::string> names;
    ASSERT_TRUE(f->getstructurefields(names, error));
    EXPECT_EQ(names, (std::vector<std::string>{"filepath", "filehandle"}));
    // Inside a vector or structure it shows as its path, too.
    EXPECT_EQ(makevectorobject({f}, false)->tostring(), "[" + file + "]");

    // A non-null value is put in first, so the check below can tell that the failed lookup left it
    // alone. The failed cast further down behaves differently and sets its result to null.
    member = makenullobject();
    EXPECT_FALSE(f->getdatahandler()->getstructuremember("size", member, error));
    EXPECT_EQ(error, "exception has no structure member size");
    EXPECT_NE(member, nullptr);  // the handler leaves it as it was
    EXPECT_FALSE(f->removestructuremember("filepath", error));
    EXPECT_EQ(error, "not allowed to remove structure members");
    EXPECT_FALSE(f->insertstructuremember("filepath", makelongobject(1), error));
    EXPECT_EQ(error, "structure expected");
    EXPECT_FALSE(f->getdatahandler()->castrvalue(member, error));
    EXPECT_EQ(error, "casting open file is not allowed");
    EXPECT_EQ(member, nullptr);
    // The handler reports the refused cast by returning false; the function that works on whole
    // values turns the same refusal into an exception.
    EXPECT_THROW(castrvalueobject(f), OstrelErrorException);
}

TEST_F(OpenFileTest, CopiesShareOneDescriptor) {
    OpenedFile opened = open(path("a.txt"), "w");
    // Two ways to a second holder: duplicate makes a new handler, while assign puts the same
    // handler into the target. Both lead to the same descriptor, so its state must be shared
    // between handlers and not kept in each one.
    OstrelObjectPtr copy = opened.value->duplicate();
    OstrelObjectPtr assigned = makestringobject("x", typetagnone);
    std::string error;
    ASSERT_TRUE(assigned->assign(opened.value, error));
    EXPECT_EQ(assigned->getdatahandler(), opened.value->getdatahandler());
    EXPECT_NE(copy->getdatahandler(), opened.value->getdatahandler());
    EXPECT_EQ(handlerof(copy).getdescriptor(), opened.fd());

    // Closing through the copy closes for all: the next open may take the
    // same number, and no stale holder may write into that other file.
    ASSERT_TRUE(handlerof(copy).close(error));
    EXPECT_EQ(opened.fd(), -1);
    EXPECT_EQ(handlerof(assigned).getdescriptor(), -1);
    OstrelObjectPtr member;
    // The member is built from the current state when asked for, so after the close it reads -1
    // rather than the old number.
    ASSERT_TRUE(opened.value->getstructuremember("filehandle", member, error));
    EXPECT_EQ(member->tostring(), "-1");
    EXPECT_TRUE(opened.file().close(error));  // closing again is no error
    EXPECT_EQ(error, "");
}

TEST_F(OpenFileTest, TheLastCopyToGoClosesTheDescriptor) {
    std::string error;
    OstrelObjectPtr value = OstrelOpenFile::open(path("kept.txt"), "w", error);
    ASSERT_NE(value, nullptr);
    // No self-closing holder is used here, because the test is about the file being closed when
    // its last value goes. The plain number is noted so it can still be probed once the values are
    // gone.
    const int fd = handlerof(value).getdescriptor();
    OstrelObjectPtr copy = value->getdatahandler()->duplicate();
    value.reset();
    // Asking for the descriptor flags fails with -1 exactly when the number is not open, and it
    // touches nothing in the file. Nothing is opened in between, so the number cannot have been
    // given to another file.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    copy.reset();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace ostrel
