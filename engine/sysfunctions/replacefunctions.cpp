// Replace and regular expressions. Literal and option-driven replacing is the string library's
// replace engine; regular expressions go through the one regex adapter, so every failure of
// the expression library arrives here as the text "regular expression error".
#include "engine/sysfunctions/replacefunctions.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/regexsearch.h"
#include "utility/replace.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// A null pointer counts as the empty text. There is no way to report a failure here, unlike
// valuetostring, which substitutehandler uses.
std::string textof(const OstrelObjectPtr& value) {
    return value ? value->tostring() : std::string();
}

// The option members in the order they are read; the order decides which bad member is
// reported first.
struct ReplaceOptionMember {
    const char* name;
    // A pointer to member lets this one table serve both directions: readreplaceoptions writes the
    // flags through it and defaultreplaceoptionshandler reads them.
    bool vivuzaderez::VyReplaceOptions::*flag;
};
constexpr std::array replaceoptionmembers = {
    ReplaceOptionMember{"ignorecase", &vivuzaderez::VyReplaceOptions::ignorecase},
    ReplaceOptionMember{"regularexpressions", &vivuzaderez::VyReplaceOptions::regularexpressions},
    ReplaceOptionMember{"wordsonly", &vivuzaderez::VyReplaceOptions::wordsonly},
    ReplaceOptionMember{"wholeonly", &vivuzaderez::VyReplaceOptions::wholeonly},
    ReplaceOptionMember{"replaceall", &vivuzaderez::VyReplaceOptions::replaceall},
    ReplaceOptionMember{"encodenotascii", &vivuzaderez::VyReplaceOptions::encodenotascii},
};

// The member of that name, or an empty result when the structure has none. Structures that
// refuse to read a missing member (a module's map, say) leave the default as plain ones do; a
// member that is there but cannot be read, or members that cannot be listed, fail the call.
bool readoptionmember(const OstrelObject& options, const char* name, OstrelObjectPtr& value,
                      std::string& error) {
    // A failed read alone does not tell a missing member from an unreadable one, so the steps
    // below ask the handler whether the field exists.
    if (options.getstructuremember(name, value, error)) return true;
    const OstrelDataHandlerPtr& handler = options.getdatahandler();
    // With nobody to ask, the error of the read stands.
    if (!handler) return false;
    bool found = false;
    std::string listerror;
    if (!handler->hasstructurefield(name, found, listerror)) {
        error = listerror;
        return false;
    }
    // The member exists, so the read failed for a reason of its own, and error still holds that
    // text because the listing wrote to listerror.
    if (found) return false;
    // Whatever the failed read left behind is dropped, so the caller sees a null value and keeps
    // its default.
    value.reset();
    error.clear();
    return true;
}

bool readreplaceoptions(const OstrelObjectPtr& options, vivuzaderez::VyReplaceOptions& flags,
                        std::string& error) {
    // Null or a value of another kind is not an error: the flags keep their defaults.
    if (!options || options->getkind() != kindstructure) return true;
    for (const ReplaceOptionMember& member : replaceoptionmembers) {
        OstrelObjectPtr value;
        if (!readoptionmember(*options, member.name, value, error)) return false;
        // Only members named in the table are looked up, so others in the structure are ignored.
        // On failure the members read earlier have already changed flags, so the caller must not
        // go on with it.
        if (value && !valuetobool(value, flags.*member.flag, error)) return false;
    }
    return true;
}

}  // namespace

// This form has no failing path: the texts come from textof, and null arguments act as empty
// texts.
bool replacehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& from,
                    const OstrelObjectPtr& against, OstrelObjectPtr& result, std::string& error) {
    result = makestringobject(vivuzaderez::replaceall(textof(text), textof(from), textof(against)),
                              typetagnone);
    error.clear();
    return true;
}

bool replacewithoptionshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pattern,
                               const OstrelObjectPtr& replacement, const OstrelObjectPtr& options,
                               OstrelObjectPtr& result, std::string& error) {
    error.clear();
    vivuzaderez::VyReplaceOptions flags;
    // The options are read before any text is converted or replaced, so a bad option is reported
    // first and result stays untouched.
    if (!readreplaceoptions(options, flags, error)) return false;
    std::string replaced;
    if (!vivuzaderez::replacetext(textof(text), textof(pattern), textof(replacement), flags,
                                  replaced, error)) {
        return false;
    }
    result = makestringobject(std::move(replaced), typetagnone);
    error.clear();
    return true;
}

// Gives scripts a structure to alter and pass as the options of replace. Passed back unaltered, it
// sets each flag to the value it would have had without options.
bool defaultreplaceoptionshandler(OstrelObjectPtr& result, std::string& error) {
    const vivuzaderez::VyReplaceOptions defaults;
    OstrelObjectMap members;
    for (const ReplaceOptionMember& member : replaceoptionmembers) {
        members.emplace(member.name, makeboolobject(defaults.*member.flag));
    }
    result = makestructureobject(members);
    error.clear();
    return true;
}

bool matchhandler(std::string_view name, OstrelObjectList& arguments, OstrelObjectPtr& result,
                  std::string& error) {
    // Position decides the role of an argument: match takes targets from index 2, match2 has its
    // options there and takes targets from index 3.
    const size_t firsttarget = name == "match2" ? 3 : 2;
    std::string text;
    std::string expression;
    std::string options;
    // Plain pointers are enough because the argument list keeps the objects alive for the whole
    // call.
    std::vector<OstrelObject*> targets;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Text, expression and options are copied before any later target is set to null, so a
        // variable given both as the text and as a target is still searched with its old value.
        const OstrelObjectPtr& argument = arguments[i];
        if (i == 0) {
            text = textof(argument);
        } else if (i == 1) {
            expression = textof(argument);
        } else if (i < firsttarget) {
            options = textof(argument);
        } else if (argument) {
            // A left-out argument takes no group; a null value written in its place does.
            argument->setnull();
            // Only targets that are present are collected, so for match2(t,e,o,a,,b) the list is
            // a, b and they take the first two groups.
            targets.push_back(argument.get());
        }
    }
    bool found = false;
    std::vector<std::string> groups;
    // The targets are already null here, so after a failing expression they do not keep values
    // from an earlier match.
    if (!regexsearch(text, expression, options, found, groups, error)) return false;
    result = makeboolobject(found);
    // Takes the smaller count: targets beyond the groups stay null, and groups beyond the targets
    // are dropped.
    const size_t assigned = std::min(targets.size(), groups.size());
    for (size_t i = 0; i < assigned; ++i) {
        if (!targets[i]->setstring(groups[i], error)) return false;
    }
    error.clear();
    return true;
}

// Converts with valuetostring, so a value that cannot become text fails the call, where the
// replace handlers would use whatever textof gives.
bool substitutehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& expression,
                       const OstrelObjectPtr& against, const OstrelObjectPtr& options,
                       OstrelObjectPtr& result, std::string& error) {
    std::string source;
    std::string pattern;
    std::string format;
    std::string letters;
    if (!valuetostring(text, source, error) || !valuetostring(expression, pattern, error) ||
        !valuetostring(against, format, error)) {
        return false;
    }
    // Null options, as in the three-argument form, leave the letters empty.
    if (options && !valuetostring(options, letters, error)) return false;
    // Whole-word matching belongs to match2 alone; here the letter is ignored.
    std::erase(letters, 'w');
    std::string substituted;
    // The adapter takes the format and the letters before the source and the pattern. All four are
    // strings, so the compiler will not notice a swap.
    if (!vivuzaderez::regexsubstitute(format, letters, source, pattern, substituted, error)) {
        return false;
    }
    result = makestringobject(std::move(substituted), typetagnone);
    error.clear();
    return true;
}

namespace {

// Serves both forms of substitute: with three arguments the fourth is null, which the handler
// accepts.
constexpr SystemFunctionEntry substituteentry = [](SystemFunctionCall& call) {
    return substitutehandler(call.argument(0), call.argument(1), call.argument(2), call.argument(3),
                             call.result, call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"replace(text,from,against)",
     [](SystemFunctionCall& call) {
         return replacehandler(call.argument(0), call.argument(1), call.argument(2), call.result,
                               call.error);
     }},
    {"replace(text,pattern,replace,options)",
     [](SystemFunctionCall& call) {
         return replacewithoptionshandler(call.argument(0), call.argument(1), call.argument(2),
                                          call.argument(3), call.result, call.error);
     }},
    {"defaultreplaceoptions()",
     [](SystemFunctionCall& call) {
         return defaultreplaceoptionshandler(call.result, call.error);
     }},
    {"match(text,regex,...)",
     [](SystemFunctionCall& call) {
         // The name is passed on because the handler needs it to know where the targets begin; it
         // must agree with the row's signature.
         return matchhandler("match", call.arguments, call.result, call.error);
     }},
    {"match2(text,regex, options,...)",
     [](SystemFunctionCall& call) {
         return matchhandler("match2", call.arguments, call.result, call.error);
     }},
    {"substitute(text,regex,against)", substituteentry},
    {"substitute(text,regex,against,options)", substituteentry},
};

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run.
std::span<const SystemFunctionRow> replacefunctionrows() {
    return rows;
}

}  // namespace ostrel
