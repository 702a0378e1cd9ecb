// The dialog back ends without windows (no display, and answers from a file) and the choice of
// the process's back end.
#include "platform/desktopdialogs.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/appendfile.h"
#include "platform/descriptorio.h"
#include "platform/desktopmodule.h"
#include "platform/gate.h"

namespace ostrel::platform {

DesktopDialogs::~DesktopDialogs() = default;

// With no window to show, the message goes to stderr as "caption: text", and answer_none tells the
// caller that nobody pressed a button.
int32_t NoDisplayDialogs::messagebox(const std::string& text, const std::string& caption,
                                     uint32_t) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return answer_none;
}

bool NoDisplayDialogs::inputbox(const std::string&, const std::string&, std::string& text) {
    text.clear();
    return false;
}

ChooserOutcome NoDisplayDialogs::filechooser(const FileChooserRequest&,
                                             std::vector<std::string>& paths) {
    paths.clear();
    // Unlike cancelled, which ScriptedDialogs returns for a refusal, this says that no chooser
    // could be shown at all.
    return ChooserOutcome::cannotstart;
}

namespace {

struct NamedAnswer {
    std::string_view name;
    int32_t answer;
};

constexpr NamedAnswer namedanswers[] = {
    {"ok", answer_ok},       {"cancel", answer_cancel}, {"abort", answer_abort},
    {"retry", answer_retry}, {"ignore", answer_ignore}, {"yes", answer_yes},
    {"no", answer_no},
};

// The names match whole and in lower case only; any other line is read as a decimal number. So
// "yes" gives answer_yes, "6" gives 6, and "Yes" or an empty line gives 0.
int32_t answerofline(const std::string& line) {
    for (const NamedAnswer& named : namedanswers) {
        if (line == named.name) return named.answer;
    }
    return static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
}

// One field of a log line: line breaks and tabs written out, so that a record is one line.
std::string logfield(const std::string& text) {
    std::string field;
    for (char c : text) {
        if (c == '\n') {
            field += "\\n";
        } else if (c == '\r') {
            field += "\\r";
        } else if (c == '\t') {
            field += "\\t";
        } else {
            field += c;
        }
    }
    return field;
}

std::string hexnumber(uint32_t value) {
    // Eight hex digits and the terminator are the most a 32-bit value needs; 0x2A is written "2A",
    // with no prefix.
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// The result has at least one part, which filechooser relies on: "a\tb" gives "a" and "b", and an
// empty line gives one empty part.
std::vector<std::string> splitattabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

}  // namespace

// Each call hands out one line of the answers file, in order, whichever kind of dialog asks. Once
// the lines run out it returns false and leaves the caller's line as it was.
bool ScriptedDialogs::nextanswer(std::string& line) {
    if (!loaded) {
        // Set before the read, so a file that cannot be opened is not tried again: the list stays
        // empty and every dialog goes unanswered.
        loaded = true;
        // The user names the file herself and may hand a pipe (a process substitution), which is
        // waited on; a link in a shared folder is held to the rule of every other open.
        std::string bytes;
        const OwnedDescriptor fd(gate::openforreading(answerspath, O_RDONLY | O_CLOEXEC));
        if (fd.get() >= 0) (void)readtoend(fd.get(), bytes, wholereadlimit(fd.get()));
        std::istringstream file(bytes);
        for (std::string read; std::getline(file, read);) {
            // getline removes only the line feed; a carriage return left by a CRLF file would keep
            // "ok" from matching.
            if (!read.empty() && read.back() == '\r') read.pop_back();
            answers.push_back(read);
        }
    }
    if (next >= answers.size()) return false;
    line = answers[next++];
    return true;
}

void ScriptedDialogs::log(const std::vector<std::string>& fields) const {
    std::string line;
    for (const std::string& field : fields) {
        // The tab depends on the line being non-empty, so the first field must not be empty.
        // Callers put the dialog's kind there, and later empty fields keep their column:
        // "inputbox", "", "Name" becomes "inputbox\t\tName".
        if (!line.empty()) line += '\t';
        line += logfield(field);
    }
    line += '\n';
    if (logpath.empty() || !appendtofile(logpath, line)) std::fputs(line.c_str(), stderr);
}

int32_t ScriptedDialogs::messagebox(const std::string& text, const std::string& caption,
                                    uint32_t style) {
    // Logged before an answer is looked for, so the dialog is on record even when none is left.
    log({"messagebox", caption, text, hexnumber(style)});
    std::string line;
    return nextanswer(line) ? answerofline(line) : answer_none;
}

bool ScriptedDialogs::inputbox(const std::string& title, const std::string& prompt,
                               std::string& text) {
    // Here text still holds the caller's proposed value; the answer overwrites or clears it below.
    log({"inputbox", title, prompt, text});
    std::string line;
    if (nextanswer(line) && (line == "ok" || line.starts_with("ok "))) {
        // "ok Anna" gives "Anna", while "ok" alone accepts with an empty text.
        text = line.size() > 3 ? line.substr(3) : std::string();
        return true;
    }
    text.clear();
    return false;
}

ChooserOutcome ScriptedDialogs::filechooser(const FileChooserRequest& request,
                                            std::vector<std::string>& paths) {
    std::string types;
    for (const FileType& type : request.types) {
        if (!types.empty()) types += '|';
        types += type.name + "=" + type.patterns;
    }
    log({"filechooser", request.save ? "save" : "open", hexnumber(request.flags), request.caption,
         request.defaultext, request.folder, request.proposedname, types});
    paths.clear();
    std::string line;
    if (!nextanswer(line) || line == "cancel") return ChooserOutcome::cancelled;
    paths = splitattabs(line);
    // Without multiple selection only the first path of the line is kept.
    if (!(request.flags & chooser_allowmultiselect)) paths.resize(1);
    return ChooserOutcome::chosen;
}

namespace {

std::unique_ptr<DesktopDialogs> chosendialogs() {
    const char* answers = std::getenv("OSTREL_DIALOG_ANSWERS");
    // An empty variable counts as unset. Scripted answers come before the desktop module, so its
    // windows are not even made when a script is given.
    if (answers != nullptr && *answers != '\0') {
        const char* logpath = std::getenv("OSTREL_DIALOG_LOG");
        return std::make_unique<ScriptedDialogs>(answers, logpath != nullptr ? logpath : "");
    }
    std::unique_ptr<DesktopDialogs> windows = callindesktopmodule(&DesktopModule::makedialogs);
    return windows ? std::move(windows) : std::make_unique<NoDisplayDialogs>();
}

// The one slot that desktopdialogs and setdesktopdialogs share, made on first use.
std::unique_ptr<DesktopDialogs>& installeddialogs() {
    static std::unique_ptr<DesktopDialogs> dialogs;
    return dialogs;
}

}  // namespace

DesktopDialogs& desktopdialogs() {
    std::unique_ptr<DesktopDialogs>& dialogs = installeddialogs();
    if (!dialogs) dialogs = chosendialogs();
    return *dialogs;
}

// Replacing the back end destroys the old one, so references from desktopdialogs must not be kept
// across this call. A null pointer makes the next desktopdialogs call choose afresh.
void setdesktopdialogs(std::unique_ptr<DesktopDialogs> dialogs) {
    installeddialogs() = std::move(dialogs);
}

}  // namespace ostrel::platform
