#include "platform/filesizelimit.h"

#include <unistd.h>

namespace ostrel::platform {

namespace {

void endbydefault(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Held until the handler returns, and then it ends the program as it would have.
    ::raise(signal);
}

void letlimitfailthewrite(int signal, siginfo_t* info, void*) {
    if (!isfilesizelimitsignal(*info)) endbydefault(signal);
}

}  // namespace

// The system sends it for the writer itself, as a kill of its own would (SI_USER, the sender the
// process), and this program never sends one to itself: another program's kill bears its own
// process id, and a raise is SI_TKILL.
bool isfilesizelimitsignal(const siginfo_t& info) {
    return info.si_signo == SIGXFSZ && info.si_code == SI_USER && info.si_pid == ::getpid();
}

// A handler rather than SIG_IGN: an ignored signal stays ignored across exec, and the programs
// the run starts must meet the limit as any program does.
void failwritespastfilesizelimit() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction hearing {};
    hearing.sa_sigaction = letlimitfailthewrite;
    hearing.sa_flags = SA_SIGINFO;
    ::sigemptyset(&hearing.sa_mask);
    ::sigaction(SIGXFSZ, &hearing, nullptr);
}

}  // namespace ostrel::platform
