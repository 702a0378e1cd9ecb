// The command-line option parser: definitions, abbreviations, ini defaults,
// value checks and the positional arguments.
#include "utility/options.h"

#include <algorithm>
#include <unordered_map>

#include "platform/inifile.h"
#include "utility/numbertext.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace vivuzaderez {

OptionParserState optionparserstate;
std::string settingsfilepath;

namespace {

// Ini keys of positional defaults run from prefix1 to this number, gaps allowed.
constexpr int32_t kMaximumPositionalKey = 1000;

// A phrase of the option parser followed by its untranslated detail.
std::string vyargmessage(const char* phrase, const std::string& detail) {
    return TranslatableText(phrase, "VYARG") + detail;
}

// The value is one yes/no token followed by nothing but blanks.
bool readyesno(const std::string& value, bool& result) {
    const char* cursor = value.c_str();
    if (!scanbool(cursor, result)) return false;
    return skipblanks(cursor) == value.c_str() + value.size();
}

// The value is one unsigned number (exponent allowed) followed by nothing but blanks.
bool isunsignedvalue(const std::string& value) {
    const char* cursor = value.c_str();
    int32_t number = 0;
    if (!scanunsigned(cursor, number)) return false;
    return skipblanks(cursor) == value.c_str() + value.size();
}

// The keys of one ini section, matched as the ini engine matches them (blanks
// around a name and ASCII case ignored, the first line of a name wins). The
// section is read once: the defaults ask for every option and a thousand
// positional keys, and reading the file for each would slow every start.
class IniSectionValues {
public:
    IniSectionValues(const std::string& file, const std::string& section) {
        ostrel::platform::IniEntries entries;
        if (file.empty() || section.empty()) return;
        if (!ostrel::platform::inireadsection(file, section, entries)) return;
        values.reserve(entries.size());
        for (auto& [key, value] : entries) values.emplace(lookupkey(key), std::move(value));
    }

    // An empty value is there too: "help=" is checked like "-help=".
    bool find(const std::string& key, std::string& value) const {
        const auto found = values.find(lookupkey(key));
        if (found == values.end()) return false;
        value = found->second;
        return true;
    }

private:
    static std::string lookupkey(std::string key) {
        trim(key, true, true);
        makelower(key);
        return key;
    }

    std::unordered_map<std::string, std::string> values;
};

bool isnamedby(const CommandLineOption& option, const std::string& text) {
    if (option.minimumlength <= 0) return text == option.name;
    return text.size() >= static_cast<size_t>(option.minimumlength) &&
           option.name.compare(0, text.size(), text) == 0 && text.size() <= option.name.size();
}

// The value an option takes when written without "=value".
bool storebarevalue(CommandLineOption& option) {
    std::string value;
    switch (option.kind) {
    case kOptionText: break;
    case kOptionYesNo: value.push_back('1'); break;
    case kOptionNumber: value.push_back('0'); break;
    default: return false;
    }
    optionparserstate.optionvalues[option.name] = std::move(value);
    option.given = true;
    return true;
}

}  // namespace

void splitoptiondefinition(const std::string& definition, std::string& name,
                           int32_t& minimumlength) {
    const size_t star = definition.find('*');
    if (star == std::string::npos) {
        name = definition;
        minimumlength = 0;
        return;
    }
    name = replaceall(definition, "*", "");
    minimumlength = static_cast<int32_t>(star);
}

void defineoption(const std::string& definition, int32_t kind) {
    CommandLineOption option;
    splitoptiondefinition(definition, option.name, option.minimumlength);
    option.kind = kind;
    optionparserstate.options.push_back(std::move(option));
}

bool parsecommandline(int32_t argumentcount, const char* const* arguments,
                      const std::string& section, std::string& error) {
    OptionParserState& state = optionparserstate;
    std::string inifilepath = settingsfilepath;
    // A pre-pass only to learn the two options that steer the ini file.
    state.optionvalues.clear();
    state.positionalvalues.clear();
    std::string ignored;
    parsearguments(argumentcount, arguments, ignored);
    bool switchedoff = false;
    if (!state.switchoffoptionname.empty())
        switchedoff = getoptionbool(state.switchoffoptionname, false);
    if (!state.inifileoptionname.empty())
        inifilepath = getoptionvalue(state.inifileoptionname, inifilepath);

    state.optionvalues.clear();
    state.positionalvalues.clear();
    error.clear();
    if (!switchedoff && !applyinidefaults(section, inifilepath, error)) return false;
    if (!parsearguments(argumentcount, arguments, error)) return false;
    return checkrequiredoptions(error);
}

bool parsearguments(int32_t argumentcount, const char* const* arguments, std::string& error) {
    OptionParserState& state = optionparserstate;
    error.clear();
    int32_t next = argumentcount;  // first argument not taken
    if (argumentcount > 0) {
        state.programpath = safestring(arguments[0]);
        next = 1;
        for (; next < argumentcount; ++next) {
            const std::string argument = safestring(arguments[next]);
            // "-" alone, an empty argument or anything not starting with '-' begins
            // the positional part.
            if (argument.size() < 2 || argument[0] != '-') break;
            const std::string text = argument.substr(1);
            const size_t equals = text.find('=');
            const int32_t index = findoption(text.substr(0, equals));
            if (index >= 0) {
                CommandLineOption& option = state.options[static_cast<size_t>(index)];
                if (equals != std::string::npos) {
                    if (!checkoptionvalue(option, text.substr(equals + 1), error)) return false;
                } else if (option.valueinnextargument) {
                    if (next + 1 >= argumentcount) {
                        error = vyargmessage("option needs a value parameter", ": -" + option.name);
                        return false;
                    }
                    ++next;
                    if (!checkoptionvalue(option, safestring(arguments[next]), error)) return false;
                } else {
                    storebarevalue(option);
                }
            } else if (!state.acceptunknownoptions) {
                error = vyargmessage("invalid option", ": " + argument);
                return false;
            } else {
                // Accepted but undeclared: kept as a value only, never marked given.
                std::string name = text;
                std::string value = "1";
                if (equals != std::string::npos) splitPair(text, "=", name, value);
                if (!name.empty()) state.optionvalues[name] = value;
            }
        }
        for (; next < argumentcount; ++next) {
            if (state.positionalvalues.size() >=
                static_cast<size_t>(std::max(0, state.maximumpositionalcount)))
                break;
            state.positionalvalues.push_back(safestring(arguments[next]));
        }
    }
    if (state.positionalvalues.size() <
        static_cast<size_t>(std::max(0, state.minimumpositionalcount))) {
        error = vyargmessage("not enough arguments", "");
        return false;
    }
    if (next < argumentcount) {
        error = vyargmessage("invalid argument", ": " + safestring(arguments[next]));
        return false;
    }
    return true;
}

bool applyinidefaults(const std::string& section, const std::string& inifilepath,
                      std::string& error) {
    OptionParserState& state = optionparserstate;
    error.clear();
    const IniSectionValues defaults(inifilepath, section);
    std::string value;
    for (CommandLineOption& option : state.options) {
        if (option.name.empty() || !defaults.find(option.name, value)) continue;
        if (!checkoptionvalue(option, value, error)) return false;
    }
    // Every key is read: a gap in the numbering does not end the defaults, and the
    // maximum positional count is applied only to the command line.
    for (int32_t number = 1; number <= kMaximumPositionalKey; ++number) {
        if (!defaults.find(state.positionalkeyprefix + val2str(number), value)) continue;
        if (!value.empty()) state.positionalvalues.push_back(value);
    }
    return true;
}

bool checkoptionvalue(CommandLineOption& option, const std::string& value, std::string& error) {
    error.clear();
    bool yes = false;
    switch (option.kind) {
    case kOptionText: break;
    case kOptionYesNo:
        if (!readyesno(value, yes)) {
            error = vyargmessage("option needs a value true/false/yes/no/1/0", ": -" + option.name);
            return false;
        }
        break;
    case kOptionNumber:
        if (!isunsignedvalue(value)) {
            error = vyargmessage("option needs a number value", ": -" + option.name);
            return false;
        }
        break;
    default: return true;
    }
    // Stored as written ("ja", "5e0"): readers interpret it when they ask.
    optionparserstate.optionvalues[option.name] = value;
    option.given = true;
    return true;
}

bool checkrequiredoptions(std::string& error) {
    error.clear();
    for (const CommandLineOption& option : optionparserstate.options) {
        if (option.required && !option.given) {
            error = vyargmessage("required option missing", ": -" + option.name);
            return false;
        }
    }
    return true;
}

int32_t findoption(const std::string& text) {
    const std::vector<CommandLineOption>& options = optionparserstate.options;
    int32_t result = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        if (!isnamedby(options[i], text)) continue;
        // After the first match only a longer name takes over, so an abbreviation
        // that fits several options ends at the last of them.
        if (result < 0 || options[i].name.size() > text.size()) result = static_cast<int32_t>(i);
    }
    return result;
}

std::string getoptionvalue(const std::string& name, const std::string& defaultvalue) {
    const auto found = optionparserstate.optionvalues.find(name);
    return found == optionparserstate.optionvalues.end() ? defaultvalue : found->second;
}

bool getoptionbool(const std::string& name, bool defaultvalue) {
    const auto found = optionparserstate.optionvalues.find(name);
    if (found == optionparserstate.optionvalues.end() || found->second.empty()) return defaultvalue;
    bool result = false;
    return readyesno(found->second, result) ? result : defaultvalue;
}

bool isoptiongiven(const std::string& name) {
    for (const CommandLineOption& option : optionparserstate.options) {
        if (option.name == name) return option.given;
    }
    return false;
}

}  // namespace vivuzaderez
