// Starting programs through posix_spawn, and running shell commands.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/gate.h"

extern char** environ;

namespace ostrel::platform {

namespace {

bool isargumentblank(char c) {
    return c == ' ' || c == '\t';
}

// Owns the descriptors of one pipe end and closes it once.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

bool makepipe(Descriptor& readend, Descriptor& writeend) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    readend.reset(fds[0]);
    writeend.reset(fds[1]);
    return true;
}

// The file actions and attributes of a child: the given streams, every
// signal back to its default and none blocked, so that what we ignore or
// block does not leak into the programs we start.
class SpawnSetup {
public:
    explicit SpawnSetup(bool newsession) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (newsession) flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attributes, flags);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    void nullstream(int fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    void pipestream(int fd, int pipeend) {
        posix_spawn_file_actions_adddup2(&actions, pipeend, fd);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The argument vector for exec; the strings must outlive it.
std::vector<char*> makeargv(const std::string& program, const std::vector<std::string>& argv) {
    std::vector<char*> result;
    if (argv.empty()) result.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : argv) result.push_back(const_cast<char*>(arg.c_str()));
    result.push_back(nullptr);
    return result;
}

int waitforchild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Blocks SIGPIPE while we write to a child that may have closed its input,
// and swallows a SIGPIPE that this raised before the mask is restored.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipeset_);
        sigaddset(&pipeset_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadypending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeset_, &oldmask_);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;
    ~SigpipeGuard() {
        if (!alreadypending_) {
            timespec zero{0, 0};
            while (sigtimedwait(&pipeset_, nullptr, &zero) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &oldmask_, nullptr);
    }

private:
    sigset_t pipeset_;
    sigset_t oldmask_;
    bool alreadypending_ = false;
};

// Feeds the input and drains the output at the same time, so that neither
// side can block the other on a full pipe.
void exchange(Descriptor& towrite, const std::string* input, Descriptor& toread,
              std::string* output) {
    SigpipeGuard guard;
    size_t written = 0;
    if (towrite.get() >= 0) fcntl(towrite.get(), F_SETFL, O_NONBLOCK);
    if (input && input->empty()) towrite.close();
    char buffer[65536];
    while (towrite.get() >= 0 || toread.get() >= 0) {
        pollfd fds[2];
        int count = 0;
        if (towrite.get() >= 0) fds[count++] = {towrite.get(), POLLOUT, 0};
        if (toread.get() >= 0) fds[count++] = {toread.get(), POLLIN, 0};
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == towrite.get()) {
                ssize_t n = write(towrite.get(), input->data() + written, input->size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input->size())
                    towrite.close();
            } else {
                ssize_t n = read(toread.get(), buffer, sizeof buffer);
                if (n > 0)
                    output->append(buffer, static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    toread.close();
            }
        }
    }
}

}  // namespace

namespace {

// The arguments after the program name, from position i on.
void appendarguments(const std::string& text, size_t i, std::vector<std::string>& args) {
    const size_t n = text.size();
    for (;;) {
        while (i < n && isargumentblank(text[i])) ++i;
        if (i == n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !isargumentblank(text[i]))) {
            char c = text[i];
            if (c == '\\') {
                size_t backslashes = 0;
                while (i < n && text[i] == '\\') ++backslashes, ++i;
                if (i < n && text[i] == '"') {
                    arg.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) arg += text[i++];
                } else {
                    arg.append(backslashes, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(std::move(arg));
    }
}

}  // namespace

std::vector<std::string> splitcommandline(const std::string& commandline) {
    std::vector<std::string> args;
    const size_t n = commandline.size();
    size_t i = 0;
    while (i < n && isargumentblank(commandline[i])) ++i;
    if (i == n) return args;

    // The program name: quotes group, backslashes are part of the path.
    std::string program;
    if (commandline[i] == '"') {
        size_t close = commandline.find('"', i + 1);
        if (close == std::string::npos) close = n;
        program = commandline.substr(i + 1, close - i - 1);
        i = close < n ? close + 1 : n;
    } else {
        while (i < n && !isargumentblank(commandline[i]) && commandline[i] != '\r' &&
               commandline[i] != '\n')
            program += commandline[i++];
    }
    args.push_back(std::move(program));
    appendarguments(commandline, i, args);
    return args;
}

std::vector<std::string> splitcommandarguments(const std::string& arguments) {
    std::vector<std::string> args;
    appendarguments(arguments, 0, args);
    return args;
}

int startdetached(const std::string& path, const std::vector<std::string>& argv) {
    if (path.empty()) return ENOENT;
    // posix_spawnp searches PATH only for a name without '/'; the program to
    // start is the one that was checked, so never let it search.
    const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
    std::vector<char*> args = makeargv(path, argv);
    SpawnSetup setup(true);
    setup.nullstream(0);
    setup.nullstream(1);
    setup.nullstream(2);

    Descriptor readend, writeend;
    if (!makepipe(readend, writeend)) return errno;

    // A short-lived middle process starts the program and exits at once, so
    // the program is adopted by init and never stays a zombie of ours.
    pid_t middle = fork();
    if (middle < 0) return errno;
    if (middle == 0) {
        pid_t started;
        int rc = gate::startprogram(started, exact, &setup.actions, &setup.attributes, args.data(),
                                    environ);
        ssize_t ignored = write(writeend.get(), &rc, sizeof rc);
        (void)ignored;
        _exit(0);
    }
    writeend.close();
    int rc = 0;
    ssize_t got;
    do {
        got = read(readend.get(), &rc, sizeof rc);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof rc)) rc = ECHILD;
    waitforchild(middle);
    return rc;
}

int runprogram(const std::string& program, const std::vector<std::string>& argv,
               const std::string* input, std::string* output, int32_t& exitcode,
               ErrorStream errors) {
    exitcode = 1;
    if (program.empty()) return ENOENT;
    // The system's search takes a PATH that is set but empty for the current folder, where a
    // bare name is never looked for: the helper programs (xclip, the speech program) would be
    // taken from whatever folder the run is in.
    const char* path = std::getenv("PATH");
    if (program.find('/') == std::string::npos && path && !*path) return ENOENT;
    std::vector<char*> args = makeargv(program, argv);
    SpawnSetup setup(false);
    Descriptor inread, inwrite, outread, outwrite;
    if (input) {
        if (!makepipe(inread, inwrite)) return errno;
        setup.pipestream(0, inread.get());
    } else {
        setup.nullstream(0);
    }
    if (output) {
        if (!makepipe(outread, outwrite)) return errno;
        setup.pipestream(1, outwrite.get());
    } else {
        setup.nullstream(1);
    }
    if (errors == ErrorStream::discarded) setup.nullstream(2);

    pid_t pid;
    int rc =
        gate::startprogram(pid, program, &setup.actions, &setup.attributes, args.data(), environ);
    inread.close();
    outwrite.close();
    if (rc != 0) return rc;
    exchange(inwrite, input, outread, output);
    int status = waitforchild(pid);
    exitcode = status < 0 ? 1 : exitcodeofstatus(status);
    return 0;
}

bool runshellcommand(const std::string& commandline, int32_t& exitcode, std::string& output) {
    output.clear();
    // "--": a command line that begins with '-' is a command, not an option of the shell.
    const std::vector<std::string> argv = {"sh", "-c", "--", commandline};
    return runprogram("/bin/sh", argv, nullptr, &output, exitcode, ErrorStream::shared) == 0;
}

void keepchildexitcodes() {
    struct sigaction current {};
    if (sigaction(SIGCHLD, nullptr, &current) != 0) return;
    if (current.sa_handler != SIG_IGN && (current.sa_flags & SA_NOCLDWAIT) == 0) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGCHLD, &fallback, nullptr);
}

int32_t exitcodeofstatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

std::string errortext(int code) {
    if (code == 0) return {};
    // The description in English whatever the locale, and nothing made up
    // for a number the system does not know.
    const char* text = strerrordesc_np(code);
    return text ? text : "";
}

}  // namespace ostrel::platform
