// The gate's walk against another user's link in a shared folder however the path spells its way
// there, against the system's count of links, and against another user who swaps what a chain of
// links ends at, or a folder deeper on its way, between the gate's look and its open.
#include "platform/gate.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/tests/delayedlook.h"
#include "platform/tests/plantedfolder.h"
#include "platform/tests/systemcallseam.h"
#include "platform/trustedfile.h"

namespace ostrel::platform {
namespace {

using ostrel::testing::AroundNaming;
using ostrel::testing::DelayedLook;
using ostrel::testing::filebytes;
using ostrel::testing::PlantedFolder;
using ostrel::testing::planter;
using ostrel::testing::ScratchFolder;

std::string repeated(const std::string& part, int times) {
    std::string text;
    for (int n = 0; n < times; ++n) text += part;
    return text;
}

// A link of this user (root) at path, whose text leads through "./" as often as it takes to make
// the text as long as a link's may be, to target.
void longlink(const std::string& path, const std::string& target) {
    const size_t dots = (PATH_MAX - 1 - target.size()) / 2;
    ASSERT_EQ(::symlink((repeated("./", static_cast<int>(dots)) + target).c_str(), path.c_str()),
              0);
}

// Her link in the shared folder to this user's private folder is refused however the path spells
// its way there: by its own name; behind a folder and a link to its parent, eight times over,
// which the system counts as eight links; behind the system's own links (/bin, a link on most
// systems) and ".."; behind this user's links whose texts, joined to the path, pass PATH_MAX.
// Neither a read nor a write nor a look reaches the secret, each with EACCES.
TEST(GateWalk, HerLinkIsRefusedHoweverThePathSpellsItsWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    folder.link("hers", folder.privatefolder());
    ASSERT_EQ(::mkdir(folder.file("v").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("..", folder.file("v/up").c_str()), 0);
    longlink(folder.file("long"), "hers");
    longlink(folder.file("first"), "second");
    longlink(folder.file("second"), "hers");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"by its name", folder.file("hers/secret")},
        {"after v/up/ eight times", folder.file(repeated("v/up/", 8) + "hers/secret")},
        {"after /bin/../.. eight times", repeated("/bin/../..", 8) + folder.file("hers/secret")},
        {"through a long link text", folder.file("long/secret")},
        {"through two long link texts", folder.file("first/secret")},
        {"through two long link texts, at the name", folder.file("first")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlantedFolder::Look before = folder.look();
        errno = 0;
        EXPECT_EQ(gate::openforreading(c.path, O_RDONLY | O_CLOEXEC), -1);
        EXPECT_EQ(errno, EACCES);
        errno = 0;
        EXPECT_EQ(openforwriting(c.path, O_WRONLY | O_CLOEXEC, 0600), -1);
        EXPECT_EQ(errno, EACCES);
        std::string target;
        errno = 0;
        EXPECT_FALSE(followlinksforwriting(c.path, target));
        EXPECT_EQ(errno, EACCES);
        struct stat status;
        errno = 0;
        EXPECT_FALSE(gate::status(c.path, status));
        EXPECT_EQ(errno, EACCES);
        errno = 0;
        EXPECT_FALSE(gate::mayfollow(c.path + "/x", false));
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(folder.look(), before);
    }
}

// The system follows 40 links in one path, those on the way and the one at the name together; the
// gate follows as many and refuses one more with the system's ELOOP.
TEST(GateWalk, CountsLinksAsTheSystemDoes) {
    ScratchFolder scratch;
    ostrel::testing::putfile(scratch.file("f"), "bytes");
    ASSERT_EQ(::mkdir(scratch.file("v").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("..", scratch.file("v/up").c_str()), 0);
    ASSERT_EQ(::symlink("f", scratch.file("link").c_str()), 0);
    const struct {
        std::string name;
        bool opens;
    } cases[] = {
        {repeated("v/up/", 40) + "f", true},
        {repeated("v/up/", 39) + "link", true},
        {repeated("v/up/", 41) + "f", false},
        {repeated("v/up/", 40) + "link", false},
    };
    for (const auto& c : cases) {
        const std::string path = scratch.file(c.name);
        SCOPED_TRACE(c.name);
        const OwnedDescriptor system(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(system.get() >= 0, c.opens) << "the system's own count";
        errno = 0;
        const OwnedDescriptor fd(gate::openforreading(path, O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(fd.get() >= 0, c.opens);
        if (!c.opens) {
            EXPECT_EQ(errno, ELOOP);
        }
        std::string target;
        EXPECT_EQ(followlinksforwriting(path, target), c.opens);
        struct stat status;
        EXPECT_EQ(gate::status(path, status), c.opens);
    }
}

// The user's own link in the shared folder leads to her file there, or into her folder there:
// just before the open she puts her link to the user's private folder in place of the file, or
// of the folder. The open reads her file as it was looked at, or fails; never the secret.
TEST(GateReading, AChainsEndSwappedForALinkAfterTheLookIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        const char* mine;     // where the user's own link leads, in the shared folder
        const char* swapped;  // the name she swaps for her link
        const char* target;   // where her link leads
    };
    const Case cases[] = {
        {"the file", "hers", "hers", "private/secret"},
        {"a folder on the way", "herfolder/secret", "herfolder", "private"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedFolder folder;
        ASSERT_EQ(::mkdir(folder.file("herfolder").c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.file("herfolder").c_str(), planter, planter), 0);
        folder.plant("hers", "her bytes");
        folder.plant("herfolder/secret", "her bytes");
        folder.link("mine", folder.file(c.mine), 0);
        const std::string target = folder.privatefolder() + "/../" + c.target;
        bool swapped = false;
        std::string bytes;
        {
            AroundNaming seam([&](bool after) {
                if (after || std::exchange(swapped, true)) return;
                folder.link("swap", target);
                const std::string name = folder.file(c.swapped);
                ASSERT_EQ(::rename(name.c_str(), folder.file("gone").c_str()), 0);
                ASSERT_EQ(::rename(folder.file("swap").c_str(), folder.file(c.swapped).c_str()), 0);
            });
            const OwnedDescriptor fd(gate::openforreading(folder.file("mine"), O_RDONLY));
            if (fd.get() >= 0) readtoend(fd.get(), bytes, 100);
        }
        EXPECT_TRUE(swapped);
        EXPECT_NE(bytes, PlantedFolder::secrettext);
    }
}

// The walk has looked at the name its chain of links ends at (her file there); she swaps that
// name for her link to the secret before the open: the open reads her file as looked at, or fails.
TEST(GateReading, AnEndSwappedForHerLinkAfterTheWalksLookIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    folder.plant("hers", "her bytes");
    folder.link("mine", "hers", 0);
    const DelayedLook swap(DelayedLook::Call::fstatat, "hers", [&] {
        folder.link("swap", folder.secret());
        ASSERT_EQ(::rename(folder.file("swap").c_str(), folder.file("hers").c_str()), 0);
    });
    std::string bytes;
    const OwnedDescriptor fd(gate::openforreading(folder.file("mine"), O_RDONLY | O_CLOEXEC));
    if (fd.get() >= 0) readtoend(fd.get(), bytes, 100);
    EXPECT_TRUE(swap.happened());
    EXPECT_NE(bytes, PlantedFolder::secrettext);
}

// The walk has looked at the last name of a write's path, in her folder; she swaps her folder for
// her link to the user's private folder before the write opens the folder it writes in: neither a
// whole-file write nor an open in place writes the secret.
TEST(GateWriting, AFolderSwappedForHerLinkAfterTheLookAtTheNameIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    const struct {
        const char* name;
        std::function<void(const std::string& path)> write;
    } cases[] = {
        {"a whole-file write",
         [](const std::string& path) {
             AtomicFileWrite write(path);
             if (write.isopen() && writeall(write.descriptor(), "written", 7)) (void)write.commit();
         }},
        {"an open in place",
         [](const std::string& path) {
             const OwnedDescriptor fd(openforwriting(path, O_WRONLY | O_CLOEXEC, 0600));
             if (fd.get() >= 0) (void)writeall(fd.get(), "written", 7);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedFolder folder;
        ASSERT_EQ(::mkdir(folder.file("herfolder").c_str(), 0777), 0);
        ASSERT_EQ(::chown(folder.file("herfolder").c_str(), planter, planter), 0);
        {
            const DelayedLook swap(DelayedLook::Call::fstatat, "secret", [&] {
                ASSERT_EQ(::rename(folder.file("herfolder").c_str(), folder.file("gone").c_str()),
                          0);
                folder.link("herfolder", folder.privatefolder());
            });
            c.write(folder.file("herfolder/secret"));
            EXPECT_TRUE(swap.happened());
        }
        EXPECT_EQ(filebytes(folder.secret()), PlantedFolder::secrettext);
    }
}

void planthersfile(const PlantedFolder& folder) {
    folder.plant("herfolder/secret", "her bytes");
}

// The user's own link in the shared folder leads back into it, and on through her folder there to
// her file (or what plant puts at its name): she swaps her folder for her link to the user's
// private folder at the moment-th name the code under test opens, for each moment in turn until
// the code opens fewer. The secret stays as it was whatever body does with the path.
void swappingateachmoment(const std::function<void(const std::string& path)>& body,
                          const std::function<void(const PlantedFolder&)>& plant = planthersfile) {
    int swappedat = 0;
    for (int moment = 1; moment <= 40; ++moment) {
        SCOPED_TRACE(moment);
        PlantedFolder folder;
        ASSERT_EQ(::mkdir(folder.file("herfolder").c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.file("herfolder").c_str(), planter, planter), 0);
        plant(folder);
        folder.link("mine", ".", 0);
        int calls = 0;
        bool swapped = false;
        {
            AroundNaming seam([&](bool after) {
                if (after || ++calls != moment) return;
                swapped = true;
                ASSERT_EQ(::rename(folder.file("herfolder").c_str(), folder.file("gone").c_str()),
                          0);
                folder.link("herfolder", folder.privatefolder());
            });
            body(folder.file("mine/herfolder/secret"));
        }
        EXPECT_EQ(filebytes(folder.secret()), PlantedFolder::secrettext);
        if (!swapped) break;
        swappedat = moment;
    }
    EXPECT_GE(swappedat, 2) << "more than one name opened";
}

// The read gets her file or fails; never the secret.
TEST(GateReading, AFolderOnTheWaySwappedAtAnyMomentIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    swappingateachmoment([](const std::string& path) {
        std::string bytes;
        const OwnedDescriptor fd(gate::openforreading(path, O_RDONLY | O_CLOEXEC));
        if (fd.get() >= 0) readtoend(fd.get(), bytes, 100);
        EXPECT_NE(bytes, PlantedFolder::secrettext);
    });
}

// A whole-file write makes its file in the folder the gate judged, never in the private folder
// her link leads to since.
TEST(GateWriting, AFolderOnTheWaySwappedAtAnyMomentIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    swappingateachmoment([](const std::string& path) {
        AtomicFileWrite write(path);
        if (!write.isopen()) return;
        const std::string text = "written";
        (void)writeall(write.descriptor(), text.data(), text.size());
        (void)write.commit();
    });
}

// So for an open for writing in place (a script's fileopen): what it writes is the file judged.
TEST(GateWriting, AnOpenInPlaceThroughAFolderSwappedAtAnyMomentIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    swappingateachmoment([](const std::string& path) {
        const OwnedDescriptor fd(openforwriting(path, O_WRONLY | O_CLOEXEC, 0600));
        const std::string text = "written";
        if (fd.get() >= 0) (void)writeall(fd.get(), text.data(), text.size());
    });
}

// Her link in her folder leads to a link of /proc, which stands for a file this process holds
// open: a write in place, or a whole-file write, reaches that file through the folder the gate
// walked, never the secret through her link in the folder's place.
TEST(GateWriting, AWriteThroughALinkOfProcInAFolderSwappedAtAnyMomentIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    const ScratchFolder scratch;
    const OwnedDescriptor held(::open(scratch.file("held").c_str(), O_WRONLY | O_CREAT, 0600));
    ASSERT_GE(held.get(), 0);
    const std::string heldlink = "/proc/self/fd/" + std::to_string(held.get());
    const auto plant = [&](const PlantedFolder& folder) {
        folder.link("herfolder/secret", heldlink);
    };
    swappingateachmoment(
        [](const std::string& path) {
            const OwnedDescriptor fd(openforwriting(path, O_WRONLY | O_CLOEXEC, 0600));
            if (fd.get() >= 0) (void)writeall(fd.get(), "written", 7);
        },
        plant);
    swappingateachmoment(
        [](const std::string& path) {
            AtomicFileWrite write(path);
            if (write.isopen() && writeall(write.descriptor(), "written", 7)) (void)write.commit();
        },
        plant);
    EXPECT_EQ(filebytes(scratch.file("held")), "written");
}

// A rename's destination behind her link to the user's private folder is refused with EACCES, and
// nothing moves; so is a removal or a new folder whose path names no entry at its end (a trailing
// '/', ".", ".."), whose whole way is held to the rule.
TEST(GateWalk, HerLinkOnTheWayOfARenameOrOfAPathWithoutAnEntryNameIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    folder.link("hers", folder.privatefolder());
    ASSERT_EQ(::mkdir((folder.privatefolder() + "/sub").c_str(), 0700), 0);
    ostrel::testing::putfile(folder.file("mine"), "moved");
    const struct {
        const char* name;
        bool (*operation)(const std::string& path);
        const char* path;
    } cases[] = {
        {"rename",
         [](const std::string& to) {
             return gate::rename(to.substr(0, to.rfind("/hers/")) + "/mine", to);
         },
         "hers/secret"},
        {"remove", [](const std::string& path) { return gate::remove(path); }, "hers/sub/"},
        {"removefolder", [](const std::string& path) { return gate::removefolder(path); },
         "hers/sub/."},
        {"removefolder", [](const std::string& path) { return gate::removefolder(path); },
         "hers/sub/.."},
        {"makefolder", [](const std::string& path) { return gate::makefolder(path, 0755); },
         "hers/new/."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.path);
        const PlantedFolder::Look before = folder.look();
        errno = 0;
        EXPECT_FALSE(c.operation(folder.file(c.path)));
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(folder.look(), before);
        EXPECT_TRUE(ostrel::testing::pathexists(folder.privatefolder() + "/sub"));
    }
}

// What a program started with the arguments writes to its standard output, its exit code after a
// newline; the start's error where it did not start.
std::string startedoutput(const std::string& path, std::vector<std::string> arguments) {
    int pipeends[2];
    if (::pipe2(pipeends, O_CLOEXEC) != 0) return "no pipe";
    const OwnedDescriptor reader(pipeends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeends[1], 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = gate::startprogram(pid, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeends[1]);
    if (failed != 0) return std::strerror(failed);
    std::string output;
    (void)readtoend(reader.get(), output, 4096);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return output + "\n" + std::to_string(WEXITSTATUS(status));
}

// The name is free when the gate looks; she makes her file there after that look, before what
// the load or the start opens: her library is not loaded, her program does not run, each as for a
// missing file.
TEST(GateCode, HerFileMadeAtAFreeNameAfterTheLookIsNotTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    const std::string ran = folder.privatefolder() + "/ran";
    const struct {
        const char* name;
        std::function<void()> make;
        std::function<bool(const std::string& path)> taken;
    } cases[] = {
        {"her library",
         [&] {
             std::filesystem::copy_file(OSTREL_NATIVECALLFIXTURE, folder.file("code"));
             ASSERT_EQ(::chown(folder.file("code").c_str(), planter, planter), 0);
         },
         [](const std::string& path) {
             void* module = gate::loadmodule(path, RTLD_NOW | RTLD_LOCAL);
             if (module != nullptr) ::dlclose(module);
             return module != nullptr;
         }},
        {"her program",
         [&] {
             folder.plant("code", "#!/bin/sh\n: > " + ran + "\n");
             ASSERT_EQ(::chmod(folder.file("code").c_str(), 0777), 0);
         },
         [](const std::string& path) {
             return startedoutput(path, {path}) != "No such file or directory";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("code");
        bool made = false;
        const auto make = [&] {
            if (!std::exchange(made, true)) c.make();
        };
        bool taken = false;
        errno = 0;
        {
            const DelayedLook late(DelayedLook::Call::lstat, path, make);
            const AroundNaming seam([&](bool after) {
                if (!after) make();
            });
            taken = c.taken(path);
        }
        EXPECT_TRUE(made);
        EXPECT_FALSE(taken);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_FALSE(ostrel::testing::pathexists(ran));
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

// A hold on a loaded module, by its handle, is that module, which then stays loaded while the
// hold lasts; a handle the loader never gave, or one it gave for a module since unloaded, is
// refused without being read.
TEST(GateCode, AHoldOnALoadedModuleIsTakenByItsHandleOnly) {
    void* module = gate::loadmodule(OSTREL_NATIVECALLFIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    void* held = gate::holdloadedmodule(module);
    EXPECT_EQ(held, module);
    ASSERT_EQ(::dlclose(module), 0);
    EXPECT_EQ(gate::holdloadedmodule(module), module) << "held loaded by the hold";
    ::dlclose(module);
    ::dlclose(held);
    EXPECT_EQ(gate::holdloadedmodule(module), nullptr);
    int notahandle = 0;
    EXPECT_EQ(gate::holdloadedmodule(&notahandle), nullptr);
    EXPECT_EQ(gate::holdloadedmodule(nullptr), nullptr);
}

// A module loaded by its descriptor's name is named by its file for messages: that name stops
// naming it once the descriptor is closed, and another file may open at the number.
TEST(GateCode, ALoadedModuleIsNamedByItsFile) {
    void* module = gate::loadmodule(OSTREL_NATIVECALLFIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    EXPECT_EQ(gate::loadedmodulefile(module),
              std::filesystem::canonical(OSTREL_NATIVECALLFIXTURE).string());
    ::dlclose(module);
    EXPECT_EQ(gate::loadedmodulefile(nullptr), "");
}

// The user's own program is started as the very file judged, with the arguments the caller gave:
// a binary keeps its argv[0] and its name (what ps and pkill find it by) and holds no descriptor
// of its own file; a script runs, in the shared
// folder by the held file, elsewhere by its name, by which it finds itself.
TEST(GateCode, OwnProgramsStartWithTheCallersArguments) {
    ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.file("shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(scratch.file("shared").c_str(), 01777), 0);
    std::filesystem::copy_file("/bin/ls", scratch.file("shared/ls"));
    std::filesystem::copy_file("/bin/cat", scratch.file("shared/cat"));
    ostrel::testing::putfile(scratch.file("shared/script"), "#!/bin/sh\necho \"ran $1\"\n");
    ostrel::testing::putfile(scratch.file("script"), "#!/bin/sh\necho \"$0 ran $1\"\n");
    for (const char* name : {"shared/script", "script"}) {
        ASSERT_EQ(::chmod(scratch.file(name).c_str(), 0755), 0);
    }
    const struct {
        std::string path;
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {scratch.file("shared/cat"),
         {"given", "/proc/self/cmdline", "/proc/self/comm"},
         std::string("given\0/proc/self/cmdline\0/proc/self/comm\0", 41) + "cat\n\n0"},
        {scratch.file("shared/script"), {"script", "x"}, "ran x\n\n0"},
        {scratch.file("script"), {"script", "x"}, scratch.file("script") + " ran x\n\n0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(startedoutput(c.path, c.arguments), c.output);
    }
    const std::string held =
        startedoutput(scratch.file("shared/ls"), {"ls", "-l", "/proc/self/fd/"});
    EXPECT_NE(held.find(" 1 -> pipe:"), std::string::npos) << held;
    EXPECT_EQ(held.find(scratch.file("shared/ls")), std::string::npos) << held;
}

// A path that names a folder (also with a trailing '/') is no program and no library: the start
// fails with EACCES, as a plain start of it does, and so does the load.
TEST(GateCode, AFolderIsRefusedWithTheSystemsError) {
    ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.file("folder").c_str(), 0755), 0);
    for (const std::string& path : {scratch.file("folder"), scratch.file("folder/")}) {
        SCOPED_TRACE(path);
        char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, arguments, environ), EACCES)
            << "the system's own start";
        EXPECT_EQ(gate::startprogram(pid, path, nullptr, nullptr, arguments, environ), EACCES);
        errno = 0;
        EXPECT_EQ(gate::loadmodule(path, RTLD_NOW), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
}

// A function of a library loaded as a module, by its name.
template <typename Function>
Function* exported(void* module, const char* name) {
    return reinterpret_cast<Function*>(::dlsym(module, name));
}

// A plug-in shipped as a folder of libraries, in a folder of the user's own: loaded as a module
// (the module rule) or as a library a script names, it finds its companion beside it through its
// own folder ($ORIGIN), and the companion knows its own file (dladdr), as when the system loads
// them.
TEST(GateCode, ALibraryInTheUsersOwnFolderFindsItsCompanionsAndItself) {
    ScratchFolder scratch;
    const std::string plugin = scratch.file("plugin.so");
    const std::string companion =
        scratch.file(std::filesystem::path(OSTREL_PLUGINCOMPANION).filename());
    std::filesystem::copy_file(OSTREL_PLUGINFIXTURE, plugin);
    std::filesystem::copy_file(OSTREL_PLUGINCOMPANION, companion);
    const struct {
        const char* name;
        std::function<void*(const std::string& path)> load;
    } cases[] = {
        {"a module",
         [](const std::string& path) {
             FileTrust trust = FileTrust::absent;
             return loadtrustedmodule(path, trust);
         }},
        {"a library", [](const std::string& path) { return gate::loadmodule(path, RTLD_NOW); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* plugged = c.load(plugin);
        ASSERT_NE(plugged, nullptr) << ::dlerror();
        EXPECT_EQ(exported<int(int)>(plugged, "plugin_twice")(21), 42);
        void* itself = c.load(companion);
        ASSERT_NE(itself, nullptr);
        EXPECT_EQ(exported<int()>(itself, "companion_ownsize")(),
                  static_cast<int>(std::filesystem::file_size(companion)));
        gate::unloadmodule(itself);
        gate::unloadmodule(plugged);
    }
}

// One file under three names is one library; a library of another file put at a name whose
// former file is still loaded is that other library, the file judged, though the loader knows the
// name for the former one.
TEST(GateCode, ALibraryIsTheFileItsNameLeadsToWhenLoaded) {
    ScratchFolder scratch;
    std::filesystem::copy_file(OSTREL_NATIVECALLFIXTURE, scratch.file("first.so"));
    ASSERT_EQ(::link(scratch.file("first.so").c_str(), scratch.file("hard.so").c_str()), 0);
    ASSERT_EQ(::symlink("first.so", scratch.file("soft.so").c_str()), 0);
    void* first = gate::loadmodule(scratch.file("first.so"), RTLD_NOW);
    ASSERT_NE(first, nullptr);
    for (const char* name : {"hard.so", "soft.so"}) {
        void* again = gate::loadmodule(scratch.file(name), RTLD_NOW);
        EXPECT_EQ(again, first) << name;
        gate::unloadmodule(again);
    }
    std::filesystem::copy_file(OSTREL_PLUGINCOMPANION, scratch.file("second.so"));
    ASSERT_EQ(::rename(scratch.file("second.so").c_str(), scratch.file("first.so").c_str()), 0);
    void* second = gate::loadmodule(scratch.file("first.so"), RTLD_NOW);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(::dlsym(second, "companion_twice"), nullptr);
    EXPECT_EQ(::dlsym(second, "fixture_negate"), nullptr);
    gate::unloadmodule(second);
    gate::unloadmodule(first);
}

}  // namespace
}  // namespace ostrel::platform
