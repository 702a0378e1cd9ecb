// The command-line option parser. A program declares its options once, each by a
// definition text in which a '*' marks how far the name may be abbreviated
// ("h*elp" accepts -h, -he, -hel and -help), then parses its arguments over
// defaults from a section of an ini file, and afterwards asks for values by name.
//
// Options start with '-' only: a leading '/' is an absolute path here, and a path
// such as /home/u/x.ostrel must reach the program as a positional argument.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vivuzaderez {

// Kinds of option values.
constexpr int32_t kOptionText = 0;
constexpr int32_t kOptionYesNo = 1;
constexpr int32_t kOptionNumber = 2;

struct CommandLineOption {
    std::string name;  // the definition without its '*'
    int32_t kind = kOptionText;
    bool required = false;
    bool valueexpected = true;
    bool given = false;  // received a value from the command line or the ini file
    bool valueinnextargument = false;
    // Characters before the first '*' of the definition; 0 means only the whole
    // name names the option.
    int32_t minimumlength = 0;
};

struct OptionParserState {
    std::string positionalkeyprefix;  // ini keys of positional defaults: prefix + 1, 2, ...
    int32_t minimumpositionalcount = 0;
    int32_t maximumpositionalcount = 0;
    std::vector<std::string> positionalvalues;  // ini defaults first, then the command line's
    std::map<std::string, std::string> optionvalues;
    std::vector<CommandLineOption> options;  // in definition order
    bool acceptunknownoptions = false;
    std::string programpath;
    // A yes/no option that, when true on the command line, suppresses the ini defaults.
    std::string switchoffoptionname;
    // An option whose value replaces the ini file path.
    std::string inifileoptionname;
};

// The program's one parser state.
extern OptionParserState optionparserstate;

// Full path of the program's settings file; the parser takes its defaults from it.
extern std::string settingsfilepath;

void splitoptiondefinition(const std::string& definition, std::string& name,
                           int32_t& minimumlength);
void defineoption(const std::string& definition, int32_t kind);

// The whole parse: ini defaults from the section of `settingsfilepath`, then the
// arguments over them, then the required options.
bool parsecommandline(int32_t argumentcount, const char* const* arguments,
                      const std::string& section, std::string& error);
bool parsearguments(int32_t argumentcount, const char* const* arguments, std::string& error);
bool applyinidefaults(const std::string& section, const std::string& inifilepath,
                      std::string& error);
bool checkoptionvalue(CommandLineOption& option, const std::string& value, std::string& error);
bool checkrequiredoptions(std::string& error);

int32_t findoption(const std::string& text);
std::string getoptionvalue(const std::string& name, const std::string& defaultvalue);
bool getoptionbool(const std::string& name, bool defaultvalue);
bool isoptiongiven(const std::string& name);

}  // namespace vivuzaderez
