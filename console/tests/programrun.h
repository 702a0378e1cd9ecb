// Runs the built ostrel program as a user would: in a scratch folder of its own (its current
// folder, home and documents folder, so that each run has its own settings file and log file),
// with given arguments, standard input and environment, and gives back what it wrote and its
// exit code.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

struct ProgramOutcome {
    std::string output;  // standard output
    std::string error;   // standard error
    int exitcode = -1;   // -1 when the program did not end normally
    int signal = 0;      // the signal that ended it, 0 when none did
    // The most memory it held resident, in KiB, where waitforprogram waited for it.
    long peakkilobytes = 0;
};

// A folder of its own under $TMPDIR, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::string& path() const { return folder; }
    // Writes a file under the folder (creating its folders); the name is relative.
    void writefile(const std::string& name, const std::string& content) const;
    // The file's content, empty when it cannot be read.
    std::string readfile(const std::string& name) const;

private:
    std::string folder;
};

// The settings file of a run in that folder: "home/Documents/ostrel.ini".
inline constexpr const char* settingsfilename = "home/Documents/ostrel.ini";

// Runs ostrel with the folder as its current folder and as the root of HOME and the XDG
// folders. Each environment entry "NAME=value" is set on top; "NAME=" alone removes NAME.
ProgramOutcome runprogram(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                          const std::string& input = {},
                          const std::vector<std::string>& environment = {});
// The signals that end a program unless it catches them, but for those that tell of a fault of
// the program itself.
inline constexpr int endingsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGTERM,   SIGALRM,
                                        SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// The programs this process starts from now on write no core file when a signal ends them.
void writenocorefiles();

// Starts ostrel as runprogram does, with the ending signals at their default actions, and does
// not wait for it: its process id, or -1 when it cannot be started.
pid_t startprogram(const ScratchFolder& folder, const std::vector<std::string>& arguments);
// As startprogram, with the given signal ignored, as nohup or a shell's background job starts a
// program.
pid_t startprogramignoring(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                           int ignored);
// As startprogram, with standard output going into a pipe whose reading end (or -1) is given
// back in readend, for the caller to read and close.
pid_t startprogramintopipe(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                           int& readend);
// Starts ostrel as runprogram does, with standard input the file inputpath names (/dev/zero, a
// FIFO), and does not wait for it.
pid_t startprogramreading(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                          const std::string& inputpath);
// Whether a started program ends within the time (it is left to be waited for); killed where it
// does not.
bool endswithin(pid_t child, std::chrono::milliseconds time);
// How long a run may take before a test takes it for one that waits for ever. A run takes well
// under a second, but under the sanitizers beside other tests on two processors one was seen to
// take 16 s: the limit lies far above that, so that only a run that hangs reaches it.
constexpr std::chrono::seconds hangslimit{60};
// Asks done every millisecond until it holds or hangslimit has passed: whether it held. The
// moment matters where a test acts on what it sees, as a signal sent in the middle of a write.
bool awaited(const std::function<bool()>& done);
// Waits for a program that startprogram started and gives what it did.
ProgramOutcome waitforprogram(const ScratchFolder& folder, pid_t child);

// As waitforprogram, but a program that has not ended within hangslimit is killed first: a test
// that makes the program wait fails, with killed set, instead of waiting for ever.
ProgramOutcome waitforprogramwithin(const ScratchFolder& folder, pid_t child, bool& killed);

// As runprogram, as another user (her user and group ids, no other groups), as waitforprogramwithin
// waits for it. She may look through every folder, as root may, so that a scratch folder below
// one closed to others is hers to reach; what she may write stays her own.
ProgramOutcome runprogramasuser(uid_t user, const ScratchFolder& folder,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment, bool& killed);

// As runprogram, with the program file given (a copy of the program elsewhere).
ProgramOutcome runprogramfile(const std::string& program, const ScratchFolder& folder,
                              const std::vector<std::string>& arguments,
                              const std::string& input = {},
                              const std::vector<std::string>& environment = {});
// As runprogram, with standard output going to the given file (such as /dev/full) instead of
// being kept; the outcome's output stays empty.
ProgramOutcome runprogramwithoutput(const ScratchFolder& folder,
                                    const std::vector<std::string>& arguments,
                                    const std::string& outputpath);
// As runprogram, with the folder the descriptor workingfolder holds as the program's current
// folder (one too deep for its path to name it).
ProgramOutcome runprograminfolder(const ScratchFolder& folder, int workingfolder,
                                  const std::vector<std::string>& arguments);
// As runprogram, with the standard stream given (0, 1 or 2) closed, as `>&-` starts a program;
// what the program would have written to it stays empty in the outcome.
ProgramOutcome runprogramwithclosed(const ScratchFolder& folder,
                                    const std::vector<std::string>& arguments, int stream);

}  // namespace ostrel::testing
