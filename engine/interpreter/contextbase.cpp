// The context's life, options and parameters, permissions, streams, the unit-test object, the
// MIDI handle and its role as the extension that asks the registered extensions in turn.
#include "engine/interpreter/contextbase.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/values/cyclecollector.h"
#include "engine/values/factories.h"
#include "utility/logfile.h"
#include "utility/messages.h"
#include "utility/midi.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/randomgenerator.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"
#include "utility/unittest.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

// The streams start at the process's own standard output and error, so neither pointer is ever
// null; setoutputstream and seterrorstream keep it that way by turning a null back into these.
OstrelContextBase::OstrelContextBase() : outstream(&std::cout), errstream(&std::cerr) {
    // Gives the still empty record of changed names a stamp of its own in place of the member's
    // initial 0, since marks are compared with this stamp.
    clearchangedvariables();
    // Scripts that never call startrandom still get a different sequence in every run.
    vivuzaderez::seedrandomonce();
}

// The order of the steps matters: variables first, then the cycles they leave behind, then the
// extensions whose modules may hold the code of those objects. Unloading a module earlier would
// leave values whose destructors are gone.
OstrelContextBase::~OstrelContextBase() {
    // Variables may hold objects that live in an extension module; they go while the module
    // is still loaded.
    while (depth > 0) popscope();
    // Cycles the variables left behind go too, while the modules that may own some of their
    // elements are still loaded.
    collectcycles();
    // Extensions go in registration order. Each is moved out of its slot before it is destroyed,
    // so a lookup that reaches the context meanwhile finds a null slot; that is why the loops over
    // extensions test each pointer.
    for (std::unique_ptr<OstrelUserExtension>& slot : extensions) {
        std::unique_ptr<OstrelUserExtension> extension = std::move(slot);
        extension.reset();
    }
    // The goto statement belongs to a parsed tree, so the pointer is only forgotten here, not
    // deleted.
    pendinggoto = nullptr;
    unittest.reset();
    if (midioutputhandle != 0) {
        vivuzaderez::closemidiout(midioutputhandle);
        midioutputhandle = 0;
    }
}

// ---- Options and parameters ----

namespace {

// An unsigned decimal below 2^63 between blanks: no sign, no exponent, no overflow.
bool parselooplimit(const std::string& text, int64_t& value) {
    const char* p = vivuzaderez::skipblanks(text.c_str());
    uint64_t number = 0;
    bool anydigit = false;
    constexpr uint64_t limit = static_cast<uint64_t>(INT64_MAX);
    for (; vivuzaderez::isasciidigit(*p); ++p) {
        const auto digit = static_cast<uint64_t>(*p - '0');
        // The test comes before the multiplication, so number never wraps. With limit
        // 9223372036854775807 and number 922337203685477580, a digit 7 gives (limit - 7) / 10 =
        // 922337203685477580 and passes, while a digit 8 gives 922337203685477579 and is refused.
        if (number > (limit - digit) / 10) return false;
        number = number * 10 + digit;
        anydigit = true;
    }
    // Blanks alone or an empty text have no digit, and anything but blanks after the digits, as in
    // "12x", makes the whole text invalid. The caller's value is written only after this test.
    if (!anydigit || *vivuzaderez::skipblanks(p) != '\0') return false;
    value = static_cast<int64_t>(number);
    return true;
}

// An unsigned decimal, optionally scaled by an exponent ("1e2" is 100), between blanks.
bool parserecursionlimit(const std::string& text, int32_t& value) {
    const char* p = text.c_str();
    int32_t number = 0;
    if (!vivuzaderez::scanunsigned(p, number)) return false;
    // The whole text must be the number: what remains after the scan may only be blanks. As in
    // parselooplimit, value stays untouched on failure.
    if (*vivuzaderez::skipblanks(p) != '\0') return false;
    value = number;
    return true;
}

}  // namespace

// Two names set limits of the run, and every other option becomes a script variable of its name.
// The map is walked in ascending order of names and the walk ends at the first failure, so options
// that sort before the failing one have taken effect by then.
bool OstrelContextBase::applyoptions(const std::map<std::string, std::string>& newoptions,
                                     std::string& error) {
    error.clear();
    options = newoptions;
    for (const auto& [optionname, optiontext] : options) {
        if (optionname == "maxloopcount") {
            // An option given without a text leaves the present limit as it is and is no error.
            if (optiontext.empty()) continue;
            int64_t limit = 0;
            // The parser accepts "0", so the lower bound is tested here; a limit is at least one
            // pass.
            if (!parselooplimit(optiontext, limit) || limit < 1) {
                error = "invalid number for option -maxloopcount";
                return false;
            }
            maxloopcount = limit;
        } else if (optionname == "maxrecursions") {
            if (optiontext.empty()) continue;
            int32_t limit = 0;
            // The accepted range is 1 to 65534, both included: "1e2" sets 100, while "0" and
            // "65535" are refused.
            if (!parserecursionlimit(optiontext, limit) || limit < 1 || limit > 65534) {
                error = "invalid number for option -maxrecursioncount";
                return false;
            }
            maxrecursions = limit;
        } else if (!definevariable(optionname, makestringobject(optiontext, typetagnone), error,
                                   false)) {
            return false;
        }
    }
    return true;
}

// The first parameter is the script's file name and the others are numbered from 1: the list "a",
// "x", "y" defines scriptfilename as "a", param1 as "x" and param2 as "y". An empty list defines
// nothing.
bool OstrelContextBase::setscriptparameters(const std::vector<std::string>& parameters,
                                            std::string& error) {
    scriptparameters = parameters;
    error.clear();
    for (size_t i = 0; i < scriptparameters.size(); ++i) {
        const std::string variablename =
            i == 0 ? std::string("scriptfilename") : "param" + std::to_string(i);
        if (!definevariable(variablename, makestringobject(scriptparameters[i], typetagnone), error,
                            false)) {
            return false;
        }
    }
    return true;
}

std::string OstrelContextBase::getversion() {
    return "1.5";
}

// Only records the request and the code, then returns normally; nothing is unwound here, so the
// code that runs the script has to look at exitrequested.
bool OstrelContextBase::exitscript(int32_t code, std::string& error) {
    error.clear();
    exitrequested = true;
    exitcode = code;
    return true;
}

// ---- Permissions ----

namespace {

// The absolute form with "." and ".." resolved and the links of its existing part followed,
// so that neither ".." nor a link can lead out of a folder unnoticed.
std::filesystem::path normalisedpath(const std::string& path) {
    std::error_code failure;
    std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    if (failure) return std::filesystem::path(path).lexically_normal();
    // weakly_canonical also takes a path whose last parts do not exist yet, as with a file about
    // to be created; plain canonical would fail there.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, failure);
    if (failure) return absolute.lexically_normal();
    return canonical;
}

// Whether path lies inside folder: equal up to a separator, never merely sharing a prefix
// ("/tmp/a" is not inside "/tmp/ab").
bool isinsidefolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::string pathtext = path.string();
    std::string foldertext = folder.string();
    if (foldertext.empty()) return false;
    // The added separator is what keeps "/tmp/ab" out of "/tmp/a": the comparison is with
    // "/tmp/a/". The root "/" already ends in one and gets no second.
    if (foldertext.back() != '/') foldertext += '/';
    // The path must be longer than the folder with its separator, so the folder itself does not
    // count as inside: "/tmp" is refused for the folder "/tmp", and "/tmp/x" is accepted.
    return pathtext.size() > foldertext.size() &&
           pathtext.compare(0, foldertext.size(), foldertext) == 0;
}

}  // namespace

bool OstrelContextBase::checkfileaccess(const std::string& path, char mode) {
    // The question must be about the name the system would get: it would stop at a NUL byte.
    if (!vivuzaderez::issystempath(path)) return false;
    // Every mode other than these two, an unknown letter included, falls through to the stricter
    // rule for writing.
    if (mode == 'r' || mode == 'i') return true;
    if (path.empty()) return false;
    // Both sides are normalised alike; if the temporary folder were itself reached through a link,
    // comparing a resolved path with an unresolved folder would refuse every file in it.
    return isinsidefolder(normalisedpath(path), normalisedpath(vivuzaderez::gettemppath("")));
}

int64_t OstrelContextBase::currentseconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Reads the time through the virtual currentseconds, so a derived context that replaces the clock
// there changes the local time along with it.
vivuzaderez::LocalDateTime OstrelContextBase::localnow() {
    return vivuzaderez::localtimeof(currentseconds());
}

// Zero and negative times return at once.
void OstrelContextBase::sleepslice(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void OstrelContextBase::waitslice(int32_t milliseconds) {
    vivuzaderez::waitformessages(milliseconds);
}

// The reason names the refused command, so the script's error shows what it tried to start. A
// context that allows commands must override this.
bool OstrelContextBase::checkexecutecommand(const std::string& command, std::string& error) {
    error = TranslatableText("no permission to execute command", "interpreter") + " " + command;
    return false;
}

bool OstrelContextBase::checksystemfunction(const std::string& /*functionname*/,
                                            std::string& error) {
    error.clear();
    return true;
}

// ---- Streams, log, unit tests, MIDI ----

void OstrelContextBase::writelog(const std::string& text) {
    vivuzaderez::logline(text, false);
}

void OstrelContextBase::setoutputstream(std::ostream* stream) {
    outstream = stream != nullptr ? stream : &std::cout;
}

void OstrelContextBase::seterrorstream(std::ostream* stream) {
    errstream = stream != nullptr ? stream : &std::cerr;
}

vivuzaderez::vyunittest& OstrelContextBase::getunittest() {
    if (!unittest) unittest = std::make_unique<vivuzaderez::vyunittest>();
    return *unittest;
}

int64_t OstrelContextBase::openmidioutput(std::string& error) {
    // A context holds one MIDI output at a time: opening again closes the earlier one, and the
    // handle returned for it is no longer valid.
    if (midioutputhandle != 0) {
        vivuzaderez::closemidiout(midioutputhandle);
        midioutputhandle = 0;
    }
    int64_t handle = 0;
    int32_t code = vivuzaderez::openmidiout(1, handle);
    // The second attempt overwrites the code of the first, so when both fail the message carries
    // the code of device 0. The member stays 0 then, and the destructor has nothing to close.
    if (code != 0) code = vivuzaderez::openmidiout(0, handle);
    if (code != 0) {
        error = "opening multimedia failed (error code: " + std::to_string(code) + ")";
        return 0;
    }
    midioutputhandle = handle;
    error.clear();
    return handle;
}

// ---- The extension role ----

void OstrelContextBase::registerextension(std::unique_ptr<OstrelUserExtension> extension) {
    // The position in this list is the extension's rank: the lookups below take the first one that
    // answers, so an earlier extension hides a later one offering the same name.
    extensions.push_back(std::move(extension));
}

OstrelUserExtension* OstrelContextBase::findextension(const std::string& extensionname) const {
    const std::string title = vivuzaderez::extractfiletitle(extensionname);
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (extension && vivuzaderez::isequalnocase(
                             vivuzaderez::extractfiletitle(extension->getextensionname()), title)) {
            return extension.get();
        }
    }
    return nullptr;
}

bool OstrelContextBase::existslivevariable(const std::string& variablename) {
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (extension && extension->existslivevariable(variablename)) return true;
    }
    return false;
}

OstrelDataHandlerPtr OstrelContextBase::livevariable_create(const std::string& variablename) {
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (!extension) continue;
        // Creation is tried directly, without asking existslivevariable first; an empty handler
        // means that this extension declines and the next one is asked.
        OstrelDataHandlerPtr handler = extension->livevariable_create(variablename);
        if (handler) return handler;
    }
    return {};
}

bool OstrelContextBase::existsconstant(const std::string& constantname) {
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (extension && extension->existsconstant(constantname)) return true;
    }
    return false;
}

bool OstrelContextBase::getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) {
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (extension && extension->getconstantvalue(constantname, value)) return true;
    }
    return false;
}

const UserFunction* OstrelContextBase::finduserfunction(const std::string& functionname,
                                                        int32_t argumentcount) {
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (!extension) continue;
        // The argument count is part of the question, so an extension that has the name with
        // another count is passed over and a later one may still match.
        const UserFunction* function = extension->finduserfunction(functionname, argumentcount);
        if (function != nullptr) return function;
    }
    return nullptr;
}

bool OstrelContextBase::calluserfunction(const std::string& functionname,
                                         const OstrelObjectList& arguments, OstrelObjectPtr& result,
                                         std::string& error, const ScriptPosition* position) {
    result.reset();
    const auto count = static_cast<int32_t>(arguments.size());
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (extension && extension->finduserfunction(functionname, count) != nullptr) {
            // The first extension that has the function decides the outcome: if its call fails,
            // that failure and its error are returned and no later extension is tried.
            return extension->calluserfunction(functionname, arguments, result, error, position);
        }
    }
    error = TranslatableText("user function", "interpreter") + " " + functionname + " " +
            TranslatableText("does not exist", "interpreter");
    return false;
}

// Runs the extensions' tests until one fails. The report then holds the text of that extension
// alone, followed by a line feed; texts from extensions that passed are dropped, so the report is
// empty on success.
bool OstrelContextBase::unittests(std::string& report) {
    report.clear();
    for (const std::unique_ptr<OstrelUserExtension>& extension : extensions) {
        if (!extension) continue;
        std::string text;
        if (!extension->unittests(text)) {
            report += text;
            report += '\n';
            return false;
        }
    }
    return true;
}

}  // namespace ostrel
