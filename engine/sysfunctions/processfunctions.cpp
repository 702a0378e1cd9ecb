// Starting programs and processes. Everything that starts something asks the context's
// checkexecutecommand first. A command line is never handed to a shell to be started: its
// arguments are split by the Windows rules and exactly the program that was checked is started,
// so "allowed; other command" cannot smuggle in a second command. Only runprocess, whose job is a
// shell command line, runs /bin/sh, and it asks with the whole line. A program name or command
// line with a NUL byte is asked nothing and starts nothing: the system would run a shorter one
// than the one asked about.
#include "engine/sysfunctions/processfunctions.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/object.h"
#include "utility/paths.h"
#include "utility/process.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

bool findapplicationentry(SystemFunctionCall& call) {
    std::string name, found;
    const PathArgument read = valuetopath(call.argument(0), name, call.error);
    if (read == PathArgument::failed) return false;
    if (name.empty()) {
        call.error = interpreterphrase("function findapplication requires argument appname");
        return false;
    }
    if (read == PathArgument::ready) findprograminpath(name, found);
    return resulttext(call, std::move(found));
}

// A name the original command interpreter runs itself; nothing here runs those.
bool isinterpreterbuiltin(const std::string& program) {
    std::string extension = extractfileextension(program);
    makelower(extension);
    return isexecutablecommand(program) && extension != ".exe" && extension != ".com" &&
           extension != ".bat";
}

// The file the program part stands for: the name along PATH, then with ".exe", then with ".bat".
// False where none is found; what is checked is then the name itself.
bool findcheckedprogram(const std::string& name, std::string& checked) {
    for (const char* suffix : {"", ".exe", ".bat"}) {
        if (findprograminpath(name + suffix, checked)) return true;
    }
    checked = name;
    return false;
}

bool shellexecutecommandentry(SystemFunctionCall& call) {
    std::string commandline;
    const PathArgument read = valuetopath(call.argument(0), commandline, call.error);
    if (read == PathArgument::failed) return false;
    const std::string program = extractcommandprogram(commandline);
    if (program.empty()) {
        call.error = interpreterphrase("command line missing program name");
        return false;
    }
    if (read == PathArgument::unusable) {
        call.error = systemerrortext(EINVAL);
        return false;
    }
    const bool builtin = isinterpreterbuiltin(program);
    std::string checked;
    const bool found = findcheckedprogram(builtin ? "cmd.exe" : program, checked);
    if (!call.context.checkexecutecommand(checked, call.error)) return false;
    // A built-in was checked as the interpreter but is no program of its own, and a bare name
    // found nowhere on PATH names no program (not the file of that name here): neither starts
    // anything. A name with '/' is the file it names, whatever it turns out to be.
    const bool startable = !builtin && (found || program.find('/') != std::string::npos);
    if (!startprogram(commandline, call.error, startable ? checked : std::string())) return false;
    return resultnone(call);
}

bool shellexecuteentry(SystemFunctionCall& call) {
    std::string program, parameters;
    const PathArgument read = valuetopath(call.argument(0), program, call.error);
    if (read == PathArgument::failed) return false;
    if (call.arguments.size() > 1 && !valuetostring(call.argument(1), parameters, call.error)) {
        return false;
    }
    // Opening refuses a name no file can have before the system sees it.
    if (read == PathArgument::ready && !call.context.checkexecutecommand(program, call.error)) {
        return false;
    }
    if (!shellopenfile(program, call.error, parameters)) return false;
    return resultnone(call);
}

bool runprocessentry(SystemFunctionCall& call) {
    std::string commandline, output;
    const PathArgument read = valuetopath(call.argument(0), commandline, call.error);
    if (read == PathArgument::failed) return false;
    if (read == PathArgument::ready && !call.context.checkexecutecommand(commandline, call.error)) {
        return false;
    }
    int32_t exitcode = 0;
    if (read == PathArgument::unusable || !runandcaptureoutput(exitcode, output, commandline)) {
        call.error = interpreterphrase("starting command failed");
        return false;
    }
    // The pipe of the original runtime was read in text mode.
    const OstrelObjectPtr& variable = call.argument(1);
    if (variable && !variable->setstring(replaceall(output, "\r\n", "\n"), call.error)) {
        return false;
    }
    return resultlong(call, exitcode);
}

constexpr SystemFunctionEntry startentry = &shellexecutecommandentry;
constexpr SystemFunctionEntry openentry = &shellexecuteentry;
constexpr SystemFunctionEntry runentry = &runprocessentry;

constexpr SystemFunctionRow rows[] = {
    {"findapplication(appname)", &findapplicationentry},
    {"shellexecutecommandline(cmdline)", startentry},
    {"shellexecutecommand(cmdline)", startentry},
    {"shellexecute(program)", openentry},
    {"shellexecute(program, params)", openentry},
    {"runprocess(cmdline)", runentry},
    {"runprocess(cmdline,&processoutput)", runentry},
};

}  // namespace

std::span<const SystemFunctionRow> processfunctionrows() {
    return rows;
}

}  // namespace ostrel
