// Starting the key guardian with posix_spawn: a fork without exec is not safe once the toolkit
// and the X library run, and the guardian needs its own connection to the display anyway.
#if defined(OSTREL_HAVE_XTEST)
#include "platform/desktop/keyguardian.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/gate.h"
#include "platform/specialfolders.h"
#include "platform/trustedfile.h"

extern char** environ;

namespace ostrel::platform {

namespace {

std::string guardianpath() {
    const std::string program = programfilename();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return {};
    return program.substr(0, slash + 1) + keyguardianfile;
}

// The socket's other end as the guardian's standard input, its output on /dev/null (it lets go
// of every other descriptor it finds at its start: the run's program file is started by the
// descriptor that holds it, which the child must keep until its exec), every signal at its default, those the guardian outlasts or ignores blocked until it has set
// them up, a session of its own.
bool spawnguardian(const std::string& path, const std::string& display, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    sigset_t guarded;
    sigemptyset(&guarded);
    for (const int signal : outlastedsignals) sigaddset(&guarded, signal);
    for (const int signal : ignoredsignals) sigaddset(&guarded, signal);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &guarded);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(display.c_str()), nullptr};
    pid_t pid = 0;
    const int failed = gate::startprogram(pid, path, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0;
}

}  // namespace

KeyGuardian::~KeyGuardian() {
    if (socket_ >= 0) ::close(socket_);
    if (watch_ != 0) XDestroyWindow(display_, watch_);
}

void KeyGuardian::note(GuardNote note, int keycode, KeySymbolNumber value) {
    if (socket_ < 0 && !start()) return;
    send({note, static_cast<uint32_t>(keycode), value});
}

bool KeyGuardian::start() {
    if (tried_) return false;
    tried_ = true;
    const std::string path = guardianpath();
    int ends[2];
    // The guardian runs as the user: one that another user could have put there is not started.
    if (path.empty() || trustoffile(path) != FileTrust::trusted ||
        access(path.c_str(), X_OK) != 0 ||
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    const bool started = spawnguardian(path, DisplayString(display_), ends[1]);
    ::close(ends[1]);
    if (!started) {
        ::close(ends[0]);
        return false;
    }
    socket_ = ends[0];
    // An unmapped window that only the server sees; synced, so that it exists before the
    // guardian may look for it.
    watch_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent,
                           InputOnly, CopyFromParent, 0, nullptr);
    XSync(display_, False);
    send({GuardNote::watch, 0, watch_});
    return true;
}

// A guardian that has gone takes no notes: no SIGPIPE for the run.
void KeyGuardian::send(const GuardRecord& record) {
    const char* bytes = reinterpret_cast<const char*>(&record);
    size_t left = sizeof record;
    while (left > 0) {
        const ssize_t written = ::send(socket_, bytes, left, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace ostrel::platform
#endif
