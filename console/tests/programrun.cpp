// Starting ostrel in a scratch folder with files for its standard streams.
#include "console/tests/programrun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

// Builds throwaway folders and runs ostrel in them, collecting what each run wrote and how it
// ended. The starting functions come down to spawnprogram, which prepares arguments, environment
// and standard streams and gives a process id or -1. waitforprogram takes that id, reaps the
// process and only then reads the stream files, since they are complete only once the program has
// ended. The two sides share no state but the stream files under the scratch folder's tmp, so a
// second run in the same folder overwrites the first one's streams, and a folder must outlive the
// runs in it.
extern char** environ;

namespace ostrel::testing {

namespace {

// A file that cannot be opened gives an empty string, because the iterator over a failed stream is
// at its end from the start. Runs that leave no output file rely on this.
std::string readwhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The environment of the run: ours, with the folders moved into the scratch folder and the
// given entries applied on top.
std::vector<std::string> runenvironment(const std::string& root,
                                        const std::vector<std::string>& changes) {
    // Works on a copy, so the test process keeps its own environment.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
    std::vector<std::string> all = {
        "HOME=" + root + "/home",
        "TMPDIR=" + root + "/tmp",
        "XDG_CONFIG_HOME=" + root + "/home/.config",
        "XDG_DATA_HOME=" + root + "/home/.local/share",
        "XDG_CACHE_HOME=" + root + "/home/.cache",
        "XDG_RUNTIME_DIR=" + root + "/tmp",
        "XDG_DOCUMENTS_DIR=" + root + "/home/Documents",
        "DISPLAY=",
    };
    // The caller's entries come last and each later entry replaces an earlier one of the same
    // name, so a given HOME=/x wins over the scratch home.
    all.insert(all.end(), changes.begin(), changes.end());
    for (const std::string& change : all) {
        // The name keeps its '=', so that "HOME=" does not also match an entry such as HOMEPAGE=x.
        // Each change must therefore contain a '='. "DISPLAY=" is no longer than its name, so it
        // only erases; "HOME=/x" erases and is then added.
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(entries, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        if (change.size() > name.size()) entries.push_back(change);
    }
    return entries;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr ? temporary : ".") + "/cli-XXXXXX";
    // mkdtemp replaces the X characters in the buffer itself, which is why it gets a writable
    // string. The path is made absolute because the program runs in another current folder, where
    // a relative HOME or TMPDIR would name something else.
    if (mkdtemp(pattern.data()) != nullptr) folder = std::filesystem::absolute(pattern).string();
    for (const char* sub : {"home/Documents", "tmp"}) {
        std::filesystem::create_directories(folder + "/" + sub);
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor. The
    // folder name is empty when mkdtemp made nothing, and then there is nothing to remove.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

void ScratchFolder::writefile(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = folder + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before a program started next can read it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ScratchFolder::readfile(const std::string& name) const {
    return readwhole(folder + "/" + name);
}

ProgramOutcome runprogram(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                          const std::string& input, const std::vector<std::string>& environment) {
    return runprogramfile(OSTREL_PROGRAM, folder, arguments, input, environment);
}

namespace {

// The common beginning of the stream files' paths; "in", "out" or "err" is appended. The tmp
// folder it points into is made by the ScratchFolder constructor.
std::string streamsof(const ScratchFolder& folder) {
    return folder.path() + "/tmp/stream-";
}

// Starts the program in the folder; standard output goes to the descriptor output when there
// is one, else to outputpath, or to the folder's stream file, which waitforprogram reads, when
// that is empty. The stream closed, when one is given, is closed in the program. Standard input
// is the file inputpath names, or a file holding input when that is empty. The program's current
// folder is the folder, or the folder the descriptor workingfolder holds, where one is given.
pid_t spawnprogram(const std::string& program, const ScratchFolder& folder,
                   const std::vector<std::string>& arguments, const std::string& input,
                   const std::vector<std::string>& environment, const posix_spawnattr_t* attributes,
                   const std::string& outputpath = {}, int output = -1, int closed = -1,
                   const std::string& inputpath = {}, int workingfolder = -1) {
    const std::string root = folder.path();
    const std::string streams = streamsof(folder);
    if (inputpath.empty()) std::ofstream(streams + "in", std::ios::binary) << input;

    // The pointers in argv and envp point into these strings, so both text vectors must be
    // complete before the pointers are taken and must live until posix_spawn returns. The
    // program's own path becomes argv[0].
    std::vector<std::string> argumenttexts = {program};
    argumenttexts.insert(argumenttexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumenttexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmenttexts = runenvironment(root, environment);
    std::vector<char*> envp;
    for (std::string& text : environmenttexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    // The child carries out these actions in the order they are added, before it executes the
    // program. The stream files are opened first, so a relative input or output path is resolved
    // against the test's current folder and not the program's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string inputfile = inputpath.empty() ? streams + "in" : inputpath;
    posix_spawn_file_actions_addopen(&actions, 0, inputfile.c_str(), O_RDONLY, 0);
    const std::string outputfile = outputpath.empty() ? streams + "out" : outputpath;
    if (output >= 0) {
        // The duplicate at 1 does not carry the close-on-exec flag, so a pipe end opened with that
        // flag stays open in the program as standard output alone.
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outputfile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, (streams + "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Closing comes after the opens, which would otherwise fill the number again. With closed 2,
    // the "err" file is still created and emptied, so the outcome reads as empty and not as the
    // text of an earlier run.
    if (closed >= 0) posix_spawn_file_actions_addclose(&actions, closed);
    if (workingfolder >= 0) {
        posix_spawn_file_actions_addfchdir_np(&actions, workingfolder);
    } else {
        posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    }
    pid_t child = 0;
    const int started =
        posix_spawn(&child, program.c_str(), &actions, attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; any failure becomes -1, which
    // waitforprogram turns into an outcome with exit code -1.
    return started == 0 ? child : -1;
}

}  // namespace

// Reaps the child, so it may be called once for each started program. A child of -1 gives the
// default outcome without touching the stream files.
ProgramOutcome waitforprogram(const ScratchFolder& folder, pid_t child) {
    ProgramOutcome outcome;
    if (child < 0) return outcome;
    int status = 0;
    struct rusage usage {};
    // A signal arriving in the test process can interrupt the wait, so it is taken up again. wait4
    // is used because it also reports the memory use of this one child.
    while (wait4(child, &status, 0, &usage) < 0) {}
    outcome.peakkilobytes = usage.ru_maxrss;
    // Only one of the two applies: a program that returns 3 gives exit code 3 and signal 0, one
    // ended by SIGKILL keeps exit code -1 and gives signal 9.
    if (WIFEXITED(status)) outcome.exitcode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.output = readwhole(streamsof(folder) + "out");
    outcome.error = readwhole(streamsof(folder) + "err");
    return outcome;
}

ProgramOutcome waitforprogramwithin(const ScratchFolder& folder, pid_t child, bool& killed) {
    // The check for a failed start must come first: endswithin would end in a kill of process -1,
    // which means every process the test may signal. After a kill, waitforprogram still has to
    // reap the child.
    killed = child >= 0 && !endswithin(child, hangslimit);
    return waitforprogram(folder, child);
}

ProgramOutcome runprogramasuser(uid_t user, const ScratchFolder& folder,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment, bool& killed) {
    // setpriv changes the ids and then executes ostrel in the same process, so the id waited for
    // and the exit code are ostrel's. The stream files are opened before that change, so their
    // mode 0600 does not shut the other user out. A capability can be ambient only if it is
    // inheritable too, hence both options.
    const std::string id = std::to_string(user);
    // The scratch folder may lie below one closed to everyone but root (a clone made in a folder
    // of mktemp -d). The user keeps root's right to look through folders, and no other: what it
    // may write and whose files it owns stay its own, which is all the rules judge.
    std::vector<std::string> asuser = {"--reuid=" + id,
                                       "--regid=" + id,
                                       "--clear-groups",
                                       "--inh-caps=+dac_read_search",
                                       "--ambient-caps=+dac_read_search",
                                       OSTREL_PROGRAM};
    asuser.insert(asuser.end(), arguments.begin(), arguments.end());
    return waitforprogramwithin(
        folder, spawnprogram("/usr/bin/setpriv", folder, asuser, {}, environment, nullptr), killed);
}

ProgramOutcome runprogramfile(const std::string& program, const ScratchFolder& folder,
                              const std::vector<std::string>& arguments, const std::string& input,
                              const std::vector<std::string>& environment) {
    return waitforprogram(folder,
                          spawnprogram(program, folder, arguments, input, environment, nullptr));
}

namespace {

// Whoever runs the tests may have started them with SIGINT ignored (a background job), SIGHUP
// ignored (nohup) or SIGPIPE ignored; none of them is kept waiting in the program, and only the
// one given as ignored (or none, 0) is ignored there: a program inherits what its starter ignores.
pid_t startwithdefaultsignals(const ScratchFolder& folder,
                              const std::vector<std::string>& arguments, int output,
                              int ignored = 0) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigemptyset(&none);
    for (const int signal : endingsignals) {
        // A signal in this set is reset to its default in the child, so the one to be ignored must
        // be left out. With ignored 0 nothing matches and all the ending signals are reset.
        if (signal != ignored) sigaddset(&defaults, signal);
    }
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    // Ignoring has no spawn attribute; it is inherited. The test process itself therefore ignores
    // the signal just around the spawn and puts its former action back afterwards.
    if (ignored != 0) sigaction(ignored, &ignore, &previous);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn would disregard the two sets.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const pid_t child =
        spawnprogram(OSTREL_PROGRAM, folder, arguments, {}, {}, &attributes, {}, output);
    if (ignored != 0) sigaction(ignored, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    return child;
}

}  // namespace

void writenocorefiles() {
    struct rlimit limit {};
    getrlimit(RLIMIT_CORE, &limit);
    // Only the soft limit is lowered, and the hard one is written back as read. Child processes
    // inherit it, and it holds for the test process too.
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &limit);
}

// The condition is asked before the clock, so one that already holds succeeds without a sleep.
bool awaited(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + hangslimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool endswithin(pid_t child, std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child to be reaped, so that waitforprogram can still get its
        // status and memory use. With WNOHANG the call also returns 0 while the child runs; si_pid
        // then stays 0, which the second test tells apart.
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    return false;
}

pid_t startprogramreading(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                          const std::string& inputpath) {
    // The input file is opened before the program is executed, so a FIFO nobody has open for
    // writing holds up the start.
    return spawnprogram(OSTREL_PROGRAM, folder, arguments, {}, {}, nullptr, {}, -1, -1, inputpath);
}

pid_t startprogram(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
    return startwithdefaultsignals(folder, arguments, -1);
}

pid_t startprogramignoring(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                           int ignored) {
    return startwithdefaultsignals(folder, arguments, -1, ignored);
}

pid_t startprogramintopipe(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                           int& readend) {
    readend = -1;
    int channel[2];
    // Close-on-exec keeps the program from holding the reading end, or a second copy of the
    // writing end.
    if (pipe2(channel, O_CLOEXEC) != 0) return -1;
    const pid_t child = startwithdefaultsignals(folder, arguments, channel[1]);
    // The test's own writing end must go, or the reader would never see the end of the output
    // after the program has ended.
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return -1;
    }
    readend = channel[0];
    return child;
}

ProgramOutcome runprogramwithoutput(const ScratchFolder& folder,
                                    const std::vector<std::string>& arguments,
                                    const std::string& outputpath) {
    // This run writes no "out" file, so one left by an earlier run in the folder would be read as
    // its output.
    std::remove((streamsof(folder) + "out").c_str());
    return waitforprogram(
        folder, spawnprogram(OSTREL_PROGRAM, folder, arguments, {}, {}, nullptr, outputpath));
}

ProgramOutcome runprograminfolder(const ScratchFolder& folder, int workingfolder,
                                  const std::vector<std::string>& arguments) {
    // Only the current folder differs: HOME, the other folders and the stream files still lie
    // under the scratch folder.
    return waitforprogram(folder, spawnprogram(OSTREL_PROGRAM, folder, arguments, {}, {}, nullptr,
                                               {}, -1, -1, {}, workingfolder));
}

ProgramOutcome runprogramwithclosed(const ScratchFolder& folder,
                                    const std::vector<std::string>& arguments, int stream) {
    return waitforprogram(
        folder, spawnprogram(OSTREL_PROGRAM, folder, arguments, {}, {}, nullptr, {}, -1, stream));
}

}  // namespace ostrel::testing
