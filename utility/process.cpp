// Starting programs, running commands and the message pump.
#include "utility/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/messagequeue.h"
#include "platform/process.h"
#include "utility/fileops.h"
#include "utility/paths.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"
#include "utility/trustedfile.h"

namespace vivuzaderez {

namespace {

// Kept as names only: nothing on this system runs them.
const char* const builtincommands[] = {
    "del",    "erase", "color", "cd",   "chdir",    "md",       "mkdir",
    "prompt", "pushd", "popd",  "set",  "setlocal", "endlocal", "if",
    "for",    "call",  "shift", "goto", "start",    "assoc",    "ftype",
};

// The outcomes of opening a file, numbered as the error codes of the shell
// call that the messages were written for.
enum ShellOutcome : int32_t {
    shellnomemory = 8,
    shellfilenotfound = 2,
    shellaccessdenied = 5,
    shellbadname = 11,
    shellnoassociation = 31,
    shellcannotrun = 32,
};

std::string shellerrortext(int32_t code, const std::string& file) {
    const char* phrase = nullptr;
    switch (code) {
    case 0:
    case 8:
        return TranslatableText("The operating system is out of memory or resources", "vyprocess")
            .totext();
    case 1:
    case 2:
    case 3: phrase = "The file was not found"; break;
    case 5:
    case 26: phrase = "The operating system denied access to file"; break;
    case 11: phrase = "The file name is invalid"; break;
    case 27:
    case 31: phrase = "There is no application associated with the extension of file"; break;
    default: return TranslatableText("cannot run application", "vyprocess").totext();
    }
    return TranslatableText(phrase, "vyprocess") + ": " + file;
}

int32_t outcomeoferrno(int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR: return shellfilenotfound;
    case EACCES:
    case EPERM: return shellaccessdenied;
    case ENAMETOOLONG:
    case ELOOP: return shellbadname;
    case ENOMEM:
    case EAGAIN: return shellnomemory;
    case ENOEXEC: return shellnoassociation;
    default: return shellcannotrun;
    }
}

// xdg-open's exit status: 2 the file does not exist, 3 no tool to open it
// with, 4 the tool failed.
int32_t outcomeofxdgopen(int32_t status) {
    switch (status) {
    case 2: return shellfilenotfound;
    case 3: return shellnoassociation;
    default: return shellcannotrun;
    }
}

// "scheme:rest" with a scheme of two or more characters (so that "C:\\x" stays a path).
bool isurl(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 ||
        !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return colon + 1 < text.size();
}

}  // namespace

std::string extractcommandprogram(const std::string& commandline) {
    std::string text = commandline;
    trim(text, true, false);
    if (text.empty()) return text;
    std::string program;
    if (text[0] == '"') {
        size_t close = text.find('"', 1);
        program = close == std::string::npos ? text : text.substr(1, close - 1);
    } else {
        program = text.substr(0, text.find_first_of(" \t\r\n"));
    }
    trim(program, true, true);
    return program;
}

bool isexecutablecommand(const std::string& program) {
    std::string name = program;
    makelower(name);
    if (name.size() >= 3 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    std::string extension = extractfileextension(name);
    if (extension == ".exe" || extension == ".com" || extension == ".bat") return true;
    if (name.find('\\') != std::string::npos) return false;
    for (const char* command : builtincommands)
        if (name == command) return true;
    return false;
}

std::vector<std::string> searchpathfolders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    if (path && *path) split(path, ":", folders);
    return folders;
}

namespace {

// What the system's search takes: a regular file the user may execute (root: one with any
// execute bit), asked with the user's effective ids as exec is.
bool isrunnablefile(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool findprograminpath(const std::string& program, std::string& fullpath) {
    fullpath.clear();
    if (program.find('/') != std::string::npos) {
        if (!isrunnablefile(program)) return false;
        fullpath = program;
        return true;
    }
    for (const auto& folder : searchpathfolders()) {
        std::string candidate = combinepath(folder, program);
        if (isrunnablefile(candidate)) {
            fullpath = std::move(candidate);
            return true;
        }
    }
    return false;
}

std::string systemerrortext(int32_t code) {
    return ostrel::platform::errortext(code);
}

std::string lasterrortext() {
    return systemerrortext(errno);
}

bool shellopenfile(const std::string& file, std::string& error, const std::string& parameters) {
    error.clear();
    auto failwith = [&](int32_t outcome) {
        error = shellerrortext(outcome, file);
        return false;
    };
    if (file.empty()) return failwith(shellfilenotfound);
    // The system would end the name at a NUL byte and open a shorter one.
    if (!issystempath(file)) return failwith(shellbadname);

    // A bare name is a program along PATH, as the shell finds programs by name, or else a
    // document here; a URL goes to xdg-open as it is. Only a file that no other user than root
    // controls is started as a program: another's, with an execute bit in a shared folder, would
    // run her code as this user, and is opened as a document instead.
    std::string program;
    if (findprograminpath(file, program) && trustoffile(program) == FileTrust::trusted) {
        std::vector<std::string> argv = ostrel::platform::splitcommandarguments(parameters);
        argv.insert(argv.begin(), program);
        const int rc = ostrel::platform::startdetached(program, argv);
        return rc == 0 || failwith(outcomeoferrno(rc));
    }
    struct stat status {};
    if (stat(file.c_str(), &status) != 0 && !isurl(file)) return failwith(outcomeoferrno(errno));
    // The opener is found as any bare program name is: the system's own search would take an
    // empty PATH for the current folder.
    std::string opener;
    if (!findprograminpath("xdg-open", opener)) return failwith(shellnoassociation);
    int32_t exitcode = 1;
    int rc = ostrel::platform::runprogram(opener, {"xdg-open", file}, nullptr, nullptr, exitcode);
    if (rc == ENOENT) return failwith(shellnoassociation);
    if (rc != 0) return failwith(outcomeoferrno(rc));
    return exitcode == 0 || failwith(outcomeofxdgopen(exitcode));
}

bool startprogram(const std::string& commandline, std::string& error) {
    std::string program = extractcommandprogram(commandline);
    std::string path;
    if (!findprograminpath(program, path) && program.find('/') != std::string::npos) {
        path = program;
    }
    return startprogram(commandline, error, path);
}

bool startprogram(const std::string& commandline, std::string& error,
                  const std::string& programpath) {
    error.clear();
    std::vector<std::string> argv = ostrel::platform::splitcommandline(commandline);
    int rc = argv.empty() || programpath.empty()
                 ? ENOENT
                 : ostrel::platform::startdetached(programpath, argv);
    if (rc == 0) return true;
    error = systemerrortext(rc);
    return false;
}

bool runandcaptureoutput(int32_t& exitcode, std::string& output, const std::string& commandline) {
    return ostrel::platform::runshellcommand(commandline, exitcode, output);
}

bool dispatchpendingmessages() {
    namespace platform = ostrel::platform;
    if (platform::quitflag()) return false;
    platform::MessageQueue& queue = platform::messagequeue();
    queue.wait(50);
    for (int i = 0; i < 5; ++i) {
        platform::QueuedMessage message;
        if (!queue.peek(message)) return true;
        if (message.message == platform::quitmessage) {
            // The quit message stays queued for whoever runs the real loop.
            platform::setquitflag();
            return false;
        }
        if (!queue.take(message) || message.message == platform::quitmessage) return true;
        queue.dispatch(message);
    }
    return true;
}

}  // namespace vivuzaderez
