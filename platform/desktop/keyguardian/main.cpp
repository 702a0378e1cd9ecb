// ostrelkeyguardian DISPLAY: started by a run that sends keys, with a socket to it on standard
// input (platform/desktop/keyguard.h). It reads the run's notes until the socket closes, which
// happens however the run ends. A run that ended normally gave everything back itself, and the
// guardian ends at once; otherwise it waits until the server has done the last requests of the
// run (its watch window is destroyed then), gives back the keycodes that still hold what the run
// bound there, takes all it borrowed off the list, releases the keys the run left down and turns
// on again the auto-repeat it turned off for them. A signal meant to end it (keyguard.h) ends it
// only after that; until then it only notes it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/desktop/keyguard.h"
#include "platform/desktop/xkeymap.h"

using namespace ostrel::platform;

namespace {

// The first signal that would have ended the guardian while its run lived; 0 for none.
volatile sig_atomic_t notedsignal = 0;

extern "C" void notesignal(int signal) {
    if (notedsignal == 0) notedsignal = signal;
}

// Unblocks the signals the run blocked for the guardian once it handles them.
void outlastsignals() {
    struct sigaction noting {};
    noting.sa_handler = notesignal;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    sigset_t guarded;
    sigemptyset(&guarded);
    for (const int signal : outlastedsignals) {
        sigaction(signal, &noting, nullptr);
        sigaddset(&guarded, signal);
    }
    for (const int signal : ignoredsignals) {
        std::signal(signal, SIG_IGN);
        sigaddset(&guarded, signal);
    }
    sigprocmask(SIG_UNBLOCK, &guarded, nullptr);
}

// Ends as the noted signal would have ended the guardian.
void endbynotedsignal() {
    if (notedsignal == 0) return;
    std::signal(notedsignal, SIG_DFL);
    raise(notedsignal);
}

// A window that has gone answers BadWindow, which must not end the guardian.
int ignoreerror(Display*, XErrorEvent*) {
    return 0;
}

// Reads notes until the socket closes.
KeyGuardState readnotes(int input) {
    KeyGuardState state;
    GuardRecord record;
    size_t filled = 0;
    for (;;) {
        const ssize_t count =
            read(input, reinterpret_cast<char*>(&record) + filled, sizeof record - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return state;
        filled += static_cast<size_t>(count);
        if (filled == sizeof record) {
            state.note(record);
            filled = 0;
        }
    }
}

// A run killed with requests still unread by the server: those would otherwise come after the
// guardian's and bind or press again. Ten seconds at most, for a server that is stuck.
void awaitrunclosed(Display* display, Window watch) {
    if (watch == 0) return;
    XWindowAttributes attributes;
    for (int tries = 0; tries < 1000; ++tries) {
        if (XGetWindowAttributes(display, watch, &attributes) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void giveback(Display* display, const KeyGuardState& state) {
    {
        const ServerHold hold(display);
        for (const int keycode : state.togiveback(readkeymaptable(display))) {
            bindkeycode(display, keycode, 0);
        }
        for (const int keycode : state.borrowed()) listborrowed(display, keycode, false);
    }
    for (const int keycode : state.keysdown()) {
        XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), False, CurrentTime);
    }
    for (const auto& [keycode, explicitcomponents] : state.keysnotrepeating()) {
        restorekeyrepeat(display, keycode, explicitcomponents);
    }
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    // A pipe of the run's, inherited, would keep the run's readers waiting for the guardian.
    ::closefrom(3);
    outlastsignals();
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(argv[1]);
    if (display == nullptr) return 1;
    XSetErrorHandler(ignoreerror);
    const KeyGuardState state = readnotes(0);
    if (!state.clean()) {
        awaitrunclosed(display, static_cast<Window>(state.watchwindow()));
        giveback(display, state);
    }
    XCloseDisplay(display);
    endbynotedsignal();
    return 0;
}
