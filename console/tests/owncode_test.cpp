// The user's own libraries and programs in the user's own folders run as the system runs them: a
// library finds its companions through $ORIGIN and knows itself (dladdr), a program sees the name
// it was started by (AT_EXECFN), a script runs itself again by $0, a binfmt_misc handler opens its
// program. A plain dlopen or execv of the same file, in this process, is the reference. Where
// another user could change the way to a library, it is loaded through its descriptor, which stays
// true for as long as the library is loaded.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/programrun.h"

extern char** environ;

namespace ostrel::testing {
namespace {

const std::string plugin = std::filesystem::path(OSTREL_PLUGINFIXTURE).filename();
const std::string companion = std::filesystem::path(OSTREL_PLUGINCOMPANION).filename();

// The folder at name in the scratch folder, with the mode, holding a copy of the plug-in, its
// companion and beside.txt; its path.
std::string pluginfolder(const ScratchFolder& folder, const std::string& name, mode_t mode) {
    const std::string path = folder.path() + "/" + name;
    std::filesystem::create_directories(path);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    for (const char* file : {OSTREL_PLUGINFIXTURE, OSTREL_PLUGINCOMPANION}) {
        std::filesystem::copy_file(file,
                                   path + "/" + std::filesystem::path(file).filename().string());
    }
    folder.writefile(name + "/beside.txt", "twelve bytes");
    return path;
}

// What the plug-in and its companion answer when a plain dlopen loads them: the plug-in's
// companion's double of 21, the size of beside.txt and the companion's own size, as the script
// prints them.
std::string plainanswers(const std::string& folder) {
    void* plugged = ::dlopen((folder + "/" + plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* known = ::dlopen((folder + "/" + companion).c_str(), RTLD_NOW | RTLD_LOCAL);
    std::string answers = "no plug-in";
    if (plugged != nullptr && known != nullptr) {
        using Twice = int (*)(int);
        using Size = int (*)();
        answers =
            std::to_string(reinterpret_cast<Twice>(::dlsym(plugged, "plugin_twice"))(21)) + "\n" +
            std::to_string(reinterpret_cast<Size>(::dlsym(known, "companion_besidesize"))()) + " " +
            std::to_string(reinterpret_cast<Size>(::dlsym(known, "companion_ownsize"))());
    }
    if (known != nullptr) ::dlclose(known);
    if (plugged != nullptr) ::dlclose(plugged);
    return answers + "\n";
}

// The script that loads both after opening files, and asks them again after opening more: a
// descriptor number freed after a load would name one of these files by then.
std::string answeringscript(const std::string& folder) {
    return "var a = fileopen('" + folder + "/beside.txt'); var b = fileopen('" + folder +
           "/beside.txt');\nvar p = loadlibrary('" + folder + "/" + plugin +
           "'); var c = loadlibrary('" + folder + "/" + companion + "');\nvar d = fileopen('" +
           folder + "/beside.txt'); var e = fileopen('" + folder +
           "/beside.txt');\nprintln(calllibrary(p, 'int plugin_twice(int)', 21));\n"
           "println(calllibrary(c, 'int companion_besidesize()'), ' ', "
           "calllibrary(c, 'int companion_ownsize()'));\n";
}

// The ways a path may spell a folder through the run's own links of /proc, which only the run
// can change: its current folder (the scratch folder) and its root.
std::vector<std::string> spellings(const ScratchFolder& folder, const std::string& name) {
    const std::string place = folder.path() + "/" + name;
    return {place, "/proc/self/cwd/" + name, "/proc/self/root" + place};
}

// In a folder of the user's own, also one inside a shared folder (sticky, as /tmp), also one
// whose name holds a '$' that is none of the loader's tokens: by their paths, as the system loads
// them, also spelled through /proc/self.
TEST(OwnCode, APlugInFindsItsCompanionAndItselfAsTheSystemLoadsIt) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.path() + "/shared");
    ASSERT_EQ(::chmod((folder.path() + "/shared").c_str(), 01777), 0);
    for (const std::string name : {"own", "shared/plug", "dol$lar", "$ORIGINAL", "${LIB"}) {
        const std::string place = pluginfolder(folder, name, 0755);
        const std::string plain = plainanswers(place);
        ASSERT_EQ(
            plain,
            "42\n12 " + std::to_string(std::filesystem::file_size(place + "/" + companion)) + "\n");
        ASSERT_EQ(plainanswers("/proc/self/root" + place), plain);
        for (const std::string& spelled : spellings(folder, name)) {
            SCOPED_TRACE(spelled);
            folder.writefile("answering.ostrel", answeringscript(spelled));
            const ProgramOutcome outcome = runprogram(folder, {"answering.ostrel"});
            EXPECT_EQ(outcome.output, plain);
            EXPECT_EQ(outcome.error, "");
        }
    }
}

// A plug-in lying directly in a shared folder, where another user may make the names its own
// folder's libraries would have: the system's loader, which looks for them there ($ORIGIN), would
// take her companion put beside the user's plug-in, as a plain dlopen does. The plug-in is loaded
// as the file it is, from its descriptor, and finds no library in that folder; hers is not run.
TEST(OwnCode, APlugInInASharedFolderTakesNoLibraryOfHersBesideIt) {
    ScratchFolder folder;
    const std::string place = pluginfolder(folder, "shared", 01777);
    const std::string hers = place + "/" + companion;
    if (::geteuid() == 0) ASSERT_EQ(::chown(hers.c_str(), 4242, 4242), 0);
    ASSERT_EQ(plainanswers(place).substr(0, 3), "42\n") << "a plain dlopen takes hers";
    const std::string loaded = "loadlibrary('" + place + "/" + plugin + "')";
    folder.writefile(
        "plug.ostrel",
        "try { " + loaded + "; println('loaded'); } catch (var e) { println(e.what); }\n");
    EXPECT_EQ(runprogram(folder, {"plug.ostrel"}).output,
              "loading library failed: " + place + "/" + plugin + "\n");
}

// A folder any user may write (without the sticky bit) is a way another user could change: the
// library is loaded from the file judged, through its descriptor, and still knows itself by that
// descriptor's name after the script opened more files. (Its own folder's name it does not know,
// nor, so, its companions: the plug-in cannot be loaded from there.)
TEST(OwnCode, ALibraryLoadedThroughItsDescriptorKnowsItselfWhileLoaded) {
    ScratchFolder folder;
    const std::string place = pluginfolder(folder, "open", 0777);
    folder.writefile("open.ostrel", "var c = loadlibrary('" + place + "/" + companion +
                                        "');\nvar d = fileopen('" + place +
                                        "/beside.txt'); var e = fileopen('" + place +
                                        "/beside.txt');\n"
                                        "println(calllibrary(c, 'int companion_ownsize()'));\n");
    const std::string plain = plainanswers(place);
    EXPECT_EQ(runprogram(folder, {"open.ostrel"}).output, plain.substr(plain.rfind(' ') + 1));
}

// The loader reads $ORIGIN, $LIB and $PLATFORM in a name handed to it as folders of its own: a
// library the user keeps under a folder of such a name is loaded as the file at that path, not
// as another user's file at the folder the loader would put in its place.
TEST(OwnCode, ALibraryPathIsTheFileThereNotTheLoadersReadingOfIt) {
    ScratchFolder folder;
    const char* platform = reinterpret_cast<const char*>(::getauxval(AT_PLATFORM));
    ASSERT_NE(platform, nullptr);
    for (const std::string token : {"$PLATFORM", "${PLATFORM}"}) {
        SCOPED_TRACE(token);
        const std::string own = folder.path() + "/" + token;
        const std::string hers = folder.path() + "/" + platform;
        std::filesystem::create_directories(own);
        std::filesystem::create_directories(hers);
        std::filesystem::copy_file(OSTREL_PLUGINCOMPANION, own + "/lib.so",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(OSTREL_PLUGINCOMPANION, hers + "/lib.so",
                                   std::filesystem::copy_options::overwrite_existing);
        folder.writefile(std::string(platform) + "/lib.so",
                         folder.readfile(std::string(platform) + "/lib.so") + "her bytes");
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(hers.c_str(), 4242, 4242), 0);
            ASSERT_EQ(::chown((hers + "/lib.so").c_str(), 4242, 4242), 0);
        }
        folder.writefile("token.ostrel", "var c = loadlibrary('" + own +
                                             "/lib.so');\nprintln(calllibrary(c, 'int "
                                             "companion_ownsize()'));\n");
        const ProgramOutcome outcome = runprogram(folder, {"token.ostrel"});
        EXPECT_EQ(outcome.output,
                  std::to_string(std::filesystem::file_size(own + "/lib.so")) + "\n");
        EXPECT_EQ(outcome.error, "");
    }
}

// Waits, up to hangslimit, for the file to hold what it should (done tells): what it then holds.
std::string awaitedfile(const ScratchFolder& folder, const std::string& name,
                        const std::function<bool(const std::string& bytes)>& done) {
    awaited([&] { return done(folder.readfile(name)); });
    return folder.readfile(name);
}

std::string awaitedfile(const ScratchFolder& folder, const std::string& name,
                        const std::string& expected) {
    return awaitedfile(folder, name, [&](const std::string& bytes) { return bytes == expected; });
}

// What a plain start of the program with the arguments writes to the file out names (through
// STARTEDNAME_OUT, which the script reads too), once it has ended.
void startplainly(const std::vector<std::string>& arguments, const std::string& out,
                  const std::string& workingfolder) {
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = {"STARTEDNAME_OUT=" + out, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, workingfolder.c_str());
    pid_t child = 0;
    const int started = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(started, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

// A binary tells the name it was started by and its arguments, a script (whose interpreter
// closes every descriptor it inherited, as Python's subprocess does) runs itself again by $0: in
// a folder of the user's own and in a shared one where they are the user's, as a plain start, also
// by a path through /proc/self.
TEST(OwnCode, ProgramsStartByTheirOwnNames) {
    ScratchFolder folder;
    const std::string again =
        "#!/bin/bash\nif [ \"$1\" = again ]; then echo \"again $0\" >> \"$STARTEDNAME_OUT\"; "
        "exit; fi\necho \"first $0\" >> \"$STARTEDNAME_OUT\"\n"
        "for held in /proc/$$/fd/*; do n=${held##*/}; "
        "if [ \"$n\" -gt 2 ] && [ \"$n\" != 255 ]; then eval \"exec $n>&-\"; fi; done 2>/dev/null\n"
        "\"$0\" again\n";
    for (const auto& [name, mode] :
         {std::pair<std::string, mode_t>{"own", 0755}, {"shared", 01777}}) {
        const std::string place = folder.path() + "/" + name;
        std::filesystem::create_directories(place);
        ASSERT_EQ(::chmod(place.c_str(), mode), 0);
        std::filesystem::copy_file(OSTREL_STARTEDNAME, place + "/startedname");
        folder.writefile(name + "/again.sh", again);
        ASSERT_EQ(::chmod((place + "/again.sh").c_str(), 0755), 0);
        for (const std::string program : {"startedname", "again.sh"}) {
            for (const std::string& spelled : spellings(folder, name)) {
                SCOPED_TRACE(spelled + "/" + program);
                const std::string path = spelled + "/" + program;
                const std::string plain = folder.path() + "/" + name + program + ".plain";
                std::remove(plain.c_str());
                startplainly({path, "first", "second"}, plain, folder.path());
                const std::string expected = folder.readfile(name + program + ".plain");
                ASSERT_NE(expected, "");
                const std::string out = name + program + ".ostrel";
                std::remove((folder.path() + "/" + out).c_str());
                const ProgramOutcome outcome =
                    runprogram(folder, {"shellexecutecommandline('" + path + " first second'); 1"},
                               {}, {"STARTEDNAME_OUT=" + folder.path() + "/" + out});
                EXPECT_EQ(outcome.output, "1\n");
                EXPECT_EQ(awaitedfile(folder, out, expected), expected);
            }
        }
    }
}

// The header of an ELF binary of a machine no system runs itself (BPF): only a binfmt_misc
// handler, as an emulator's, runs it.
std::string foreignelf() {
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = EM_BPF;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// The header of a binary of this machine, the test program's own, which the system would run
// itself were no binfmt_misc handler to take it first: one known by its name's ending, or one by
// bytes the system does not read (an AppImage's "AI\x02" at 8, in the header's padding).
std::string ownelf(bool appimage) {
    std::string header(sizeof(ElfW(Ehdr)), '\0');
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::pread(fd, header.data(), header.size(), 0), ssize_t(header.size()));
    ::close(fd);
    if (appimage) header.replace(8, 3, "AI\x02");
    return header;
}

// Bytes as a binfmt_misc handler is registered for them (\xHH).
std::string escapedbytes(const std::string& bytes) {
    std::string magic;
    for (const unsigned char byte : bytes) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        magic += escaped;
    }
    return magic;
}

// The foreign binary's first bytes, up to the machine.
std::string elfmagic() {
    return escapedbytes(
        foreignelf().substr(0, offsetof(Elf64_Ehdr, e_machine) + sizeof(Elf64_Half)));
}

// Programs of binfmt_misc handlers, registered in a user and mount namespace of the test's own
// (where the kernel gives it a binfmt_misc of its own, which no other program sees): one known by
// its name's ending, one by its first bytes (an ELF binary of another machine), and binaries of
// this machine that a handler takes before the system runs them itself, by their name's ending and
// by bytes at 8 under a mask (an AppImage's "AI", whatever its third). The interpreter is handed
// the program's name, by which it opens the program, as in a plain start. In a folder another user could change, it is handed the held
// name, whose folder stays open for it. Started by a link whose name has no ending, the binary that
// the handler takes by its own name's ending is run by the system itself, as the link names it.
TEST(OwnCode, ABinfmtMiscProgramStartsThroughItsHandler) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, whose files stay root's in a user namespace of its own";
    }
    ScratchFolder folder;
    const std::pair<std::string, std::string> programs[] = {
        {"job.otest", "the program's first line\n"},
        {"arm.bin", foreignelf() + "\nthe rest\n"},
        {"tool.otest", ownelf(false) + "\nthe rest\n"},
        {"app.image", ownelf(true) + "\nthe rest\n"}};
    for (const char* name : {"own", "open"}) {
        std::filesystem::create_directories(folder.path() + "/" + name);
        for (const auto& [program, bytes] : programs) {
            folder.writefile(std::string(name) + "/" + program, bytes);
            ASSERT_EQ(::chmod((folder.path() + "/" + name + "/" + program).c_str(), 0755), 0);
        }
    }
    // A link whose own name has no ending to a binary of this machine that the handler takes by
    // its ending: started by the link, the system runs it itself.
    for (const std::string name : {"own", "open"}) {
        std::filesystem::copy_file(OSTREL_STARTEDNAME, folder.path() + "/" + name + "/real.otest");
        ASSERT_EQ(::symlink("real.otest", (folder.path() + "/" + name + "/linked").c_str()), 0);
    }
    ASSERT_EQ(::chmod((folder.path() + "/open").c_str(), 0777), 0);
    const std::string script =
        "mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || "
        "{ echo 'no binfmt_misc of its own in a user namespace here'; exit 77; }\n"
        "printf ':ostreltest:E::otest::%s:' \"$1\" > /proc/sys/fs/binfmt_misc/register || "
        "{ echo 'no handler can be registered here'; exit 77; }\n"
        "printf ':ostrelelf:M::%s::%s:' \"$4\" \"$1\" > /proc/sys/fs/binfmt_misc/register || "
        "exit 1\n"
        "printf ':ostrelai:M:8:%s:%s:%s:' \"$5\" \"$6\" \"$1\" > "
        "/proc/sys/fs/binfmt_misc/register || "
        "exit 1\n"
        "for job in job.otest arm.bin tool.otest app.image linked; do\n"
        "  STARTEDNAME_OUT=\"$2/$job.plain\" \"$2/own/$job\" first second\n"
        "  for place in own open; do STARTEDNAME_OUT=\"$2/$place.$job\" \"$3\" "
        "\"shellexecutecommandline('$2/$place/$job first second')\" || exit 1; done\n"
        "done\n";
    const ProgramOutcome outcome = runprogramfile(
        "/usr/bin/unshare", folder,
        {"--user", "--map-root-user", "--mount", "/bin/sh", "-c", script, "sh", OSTREL_STARTEDNAME,
         folder.path(), OSTREL_PROGRAM, elfmagic(), escapedbytes(std::string("AI\0", 3)),
         escapedbytes(std::string("\xff\xff\0", 3))});
    if (outcome.exitcode == 77) GTEST_SKIP() << outcome.output;
    ASSERT_EQ(outcome.exitcode, 0) << outcome.output << outcome.error;
    for (const auto& [program, bytes] : programs) {
        SCOPED_TRACE(program);
        const std::string job = folder.path() + "/own/" + program;
        const std::string line = "\nprogram " + bytes.substr(0, bytes.find('\n')) + "\n";
        const std::string plain = folder.readfile(program + ".plain");
        ASSERT_EQ(plain, "execfn " + job + "\nargv " + OSTREL_STARTEDNAME + " " + job +
                             " first second" + line);
        EXPECT_EQ(awaitedfile(folder, "own." + program, plain), plain);
        const std::string held = awaitedfile(folder, "open." + program, [&](const std::string& b) {
            return b.find(line) != std::string::npos;
        });
        EXPECT_NE(held.find(line), std::string::npos) << held;
    }
    const std::string linked = folder.path() + "/own/linked";
    const std::string plain = folder.readfile("linked.plain");
    ASSERT_EQ(plain, "execfn " + linked + "\nargv " + linked + " first second\n");
    EXPECT_EQ(awaitedfile(folder, "own.linked", plain), plain);
    const std::string held = awaitedfile(folder, "open.linked", [](const std::string& bytes) {
        return bytes.find("argv") != std::string::npos;
    });
    EXPECT_NE(held.find("\nargv " + folder.path() + "/open/linked first second\n"),
              std::string::npos)
        << held;
    EXPECT_EQ(held.find("program"), std::string::npos) << held;
}

}  // namespace
}  // namespace ostrel::testing
