// messagebox, getinputlinebox, getclipboardtext, setclipboardtext and filechooser: the
// desktop's modal dialogs and its clipboard. Without a display a message box answers 0 at once
// and the input box is cancelled, so no script waits for input that cannot come.
#include "engine/sysfunctions/dialogfunctions.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/clipboard.h"
#include "utility/dialogs.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// Each entry converts the script's arguments to texts, hands them to a desktop routine and turns
// the outcome back into a script value. For message boxes this is a translation in both
// directions: a type name becomes a style number through the table below, and the answer number
// becomes a name. Entries return true when the user cancels, with 0 or no value as the result;
// false is kept for arguments that cannot be used and operations that fail.
struct BoxType {
    const char* name;
    uint32_t style;
};

constexpr BoxType boxtypes[] = {
    {"error", 0x10},       {"warning", 0x30}, {"exclamation", 0x30}, {"information", 0x40},
    {"question", 0x20},    {"ok", 0x00},      {"okcancel", 0x01},    {"abortretryignore", 0x02},
    {"yesnocancel", 0x03}, {"yesno", 0x04},   {"retrycancel", 0x05},
};

// The whole text names one type; anything else is the plain OK box.
uint32_t boxstyle(const std::string& type) {
    // The names are compared whole and without regard to case, and styles are not combined:
    // "YesNo" gives 0x04, but "yesno question" matches no row and gives 0.
    for (const BoxType& box : boxtypes) {
        if (vivuzaderez::isequalnocase(type, box.name)) return box.style;
    }
    return 0;
}

// The position is the answer number less one, so the order must not change: answer 6 reads index
// 5, "yes".
constexpr const char* answernames[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};

OstrelObjectPtr answerobject(int32_t answer) {
    // The range test keeps the index inside the seven names. Any other answer, such as the 0 given
    // without a display, reaches the script as a number instead of a text.
    if (answer >= 1 && answer <= 7) return makestringobject(answernames[answer - 1], typetagnone);
    return makeintegerobject(answer);
}

bool messageboxentry(SystemFunctionCall& call) {
    std::string text;
    std::string caption = "Information";
    std::string type;
    if (!valuetostring(call.argument(0), text, call.error)) return false;
    // The short forms leave these arguments as empty pointers, and the preset caption or the empty
    // type then stays in force. An empty type leads to style 0.
    if (call.argument(1) && !valuetostring(call.argument(1), caption, call.error)) return false;
    if (call.argument(2) && !valuetostring(call.argument(2), type, call.error)) return false;
    call.result = answerobject(vivuzaderez::showmessagebox(text, caption, boxstyle(type)));
    call.error.clear();
    return true;
}

bool getinputlineboxentry(SystemFunctionCall& call) {
    OstrelObjectPtr& variable = call.argument(2);
    // This is tested before anything is shown, because the typed text would have nowhere to go
    // without a variable.
    if (!variable) {
        call.error = "error: getinputlinebox argument inputline must be a variable";
        return false;
    }
    std::string text;
    std::string prompt;
    std::string caption;
    // The variable's present value is read as well, since it is the text the box starts with.
    if (!valuetostring(variable, text, call.error) ||
        !valuetostring(call.argument(0), prompt, call.error) ||
        !valuetostring(call.argument(1), caption, call.error)) {
        return false;
    }
    // The text goes in as the starting value and comes back as the entered one. Caption and prompt
    // are in the opposite order to the script's arguments.
    const bool ok = vivuzaderez::inputbox(caption, prompt, text);
    call.result = makeintegerobject(ok ? 1 : 0);
    // The assignment also happens after a cancel, with whatever the text then holds; the script
    // tells the cases apart by the result, 1 or 0. A refused assignment makes the whole call fail
    // although the box was already answered.
    if (!variable->assignreference(makestringobject(std::move(text), typetagnone), call.error)) {
        return false;
    }
    call.error.clear();
    return true;
}

bool getclipboardtextentry(SystemFunctionCall& call) {
    call.result = makestringobject(vivuzaderez::gettextfromclipboard(), typetagnone);
    call.error.clear();
    return true;
}

bool setclipboardtextentry(SystemFunctionCall& call) {
    std::string text;
    if (!valuetostring(call.argument(0), text, call.error)) return false;
    if (!vivuzaderez::copytexttoclipboard(text)) {
        call.error = "cannot set clipboard text";
        return false;
    }
    call.result = makeintegerobject(1);
    call.error.clear();
    return true;
}

bool filechooserentry(SystemFunctionCall& call) {
    vivuzaderez::FileChooserAsk ask;
    // The order must match the parameters in the signature, because the loop pairs them by index:
    // argument 3 fills defaultext.
    std::string* texts[] = {&ask.initpath, &ask.caption, &ask.options, &ask.defaultext,
                            &ask.filter};
    for (size_t i = 0; i < std::size(texts); ++i) {
        if (!valuetostring(call.argument(i), *texts[i], call.error)) return false;
    }
    bool several = false;
    std::vector<std::string> paths;
    switch (vivuzaderez::showfilechooser(ask, several, paths)) {
    case vivuzaderez::FileChooserOutcome::cannotstart:
        call.error = "cannot start file chooser dialog";
        return false;
    // A cancelled dialog is no error: the result stays empty and the call succeeds without a
    // value.
    case vivuzaderez::FileChooserOutcome::cancelled: break;
    case vivuzaderez::FileChooserOutcome::chosen:
        if (several) {
            // The shape follows the dialog's mode, not the number of files: one path chosen in a
            // dialog for several still arrives as a vector.
            call.result = makestringvectorobject(paths);
        } else if (!paths.empty() && !paths.front().empty()) {
            // An empty list or an empty first path does not get here and ends like a cancel,
            // without a value.
            call.result = makestringobject(paths.front(), typetagnone);
        }
        break;
    }
    call.error.clear();
    return true;
}

// The three messagebox forms share one entry, which recognises the shorter ones by their empty
// arguments.
constexpr SystemFunctionRow rows[] = {
    {"messagebox(text, caption, boxtype)", messageboxentry},
    {"messagebox(text, caption)", messageboxentry},
    {"messagebox(text)", messageboxentry},
    {"getinputlinebox(prompt, caption, &inputline)", getinputlineboxentry},
    {"getclipboardtext()", getclipboardtextentry},
    {"setclipboardtext(text)", setclipboardtextentry},
    {"filechooser(initpath, caption, options, defaultext, filter)", filechooserentry},
};

}  // namespace

std::span<const SystemFunctionRow> dialogfunctionrows() {
    return rows;
}

}  // namespace ostrel
