// beep, playmidi and saytext. playmidi reads every number of an argument before it opens the
// device or sends anything, then sends message by message, so that what came before a bad
// status number is already played. saytext asks the context's command permission and starts
// the speech program with the text as one argument: no shell sees it.
#include "engine/sysfunctions/soundfunctions.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "utility/midi.h"
#include "utility/numbertext.h"
#include "utility/sound.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

constexpr uint32_t simplebeep = 0xFFFFFFFF;

struct NamedSound {
    const char* name;
    uint32_t value;
};

constexpr NamedSound namedsounds[] = {
    {"simple", simplebeep}, {"ok", 0},       {"warning", 0x30},
    {"information", 0x40},  {"error", 0x10}, {"question", 0x20},
};

// The sound of a name, any letter case; another text is read as an unsigned number, else 0.
uint32_t soundvalue(const std::string& name) {
    for (const NamedSound& sound : namedsounds) {
        if (vivuzaderez::isequalnocase(name, sound.name)) return sound.value;
    }
    uint32_t value = 0;
    return vivuzaderez::parseunsigned(name, value) ? value : 0;
}

bool beepentry(SystemFunctionCall& call) {
    uint32_t sound = simplebeep;
    if (call.argument(0)) {
        std::string name;
        if (!valuetostring(call.argument(0), name, call.error)) return false;
        sound = soundvalue(name);
    }
    vivuzaderez::messagebeep(sound);
    call.error.clear();
    return true;
}

constexpr int32_t lowestchannelstatus = 128;
constexpr int32_t highestchannelstatus = 239;
constexpr int32_t highestdatabyte = 127;

// The numbers of one argument: a list of numbers and ranges, nothing but blanks after it.
bool readeventnumbers(const OstrelObjectPtr& argument, std::vector<int32_t>& numbers,
                      std::string& error) {
    std::string text;
    if (!valuetostring(argument, text, error)) {
        error = "playmidi: event numbers expected as parameter ";
        return false;
    }
    const char* cursor = text.c_str();
    if (text.empty() || !vivuzaderez::scanintranges(cursor, numbers) || numbers.empty() ||
        vivuzaderez::skipblanks(cursor) != text.c_str() + text.size()) {
        error = "playmidi: event numbers expected as parameter";
        return false;
    }
    return true;
}

// A data byte when the next number is one; otherwise 0, and the number stays for the next
// message.
int32_t takedatabyte(const std::vector<int32_t>& numbers, size_t& next) {
    if (next < numbers.size() && numbers[next] >= 0 && numbers[next] <= highestdatabyte) {
        return numbers[next++];
    }
    return 0;
}

bool sendevents(const std::vector<int32_t>& numbers, int64_t device, std::string& error) {
    size_t next = 0;
    while (next < numbers.size()) {
        const int32_t status = numbers[next++];
        if (status < lowestchannelstatus || status > highestchannelstatus) {
            error = "playmidi: first number must be 128-239";
            return false;
        }
        // Two data bytes are taken whatever the kind of message.
        const int32_t first = takedatabyte(numbers, next);
        const int32_t second = takedatabyte(numbers, next);
        vivuzaderez::sendmidishortmessage(
            device, static_cast<uint32_t>(status + first * 256 + second * 65536));
    }
    return true;
}

bool playmidientry(SystemFunctionCall& call) {
    OstrelContextBase& context = call.context;
    for (const OstrelObjectPtr& argument : call.arguments) {
        std::vector<int32_t> numbers;
        if (!readeventnumbers(argument, numbers, call.error)) return false;
        // The device stays open until the context goes.
        if (context.midioutputhandle == 0 && context.openmidioutput(call.error) == 0) return false;
        if (!sendevents(numbers, context.midioutputhandle, call.error)) return false;
    }
    call.error.clear();
    return true;
}

// Quotes, backslashes and line feeds become blanks: they shaped what was spoken where the text
// went into a command line, and still do.
std::string speakabletext(std::string text) {
    for (char& c : text) {
        if (c == '"' || c == '\'' || c == '\\' || c == '\n') c = ' ';
    }
    vivuzaderez::trim(text);
    return text;
}

bool saytextentry(SystemFunctionCall& call) {
    std::string text;
    if (!valuetostring(call.argument(0), text, call.error)) return false;
    text = speakabletext(std::move(text));
    call.error.clear();
    if (text.empty()) return true;
    bool speechsynth = false;
    if (call.argument(1)) {
        std::string options;
        if (!valuetostring(call.argument(1), options, call.error)) return false;
        vivuzaderez::makelower(options);
        std::set<std::string> words;
        vivuzaderez::splitwordset(words, options, "");
        speechsynth = words.contains("usespeechsynth");
    }
    if (!call.context.checkexecutecommand(vivuzaderez::speechprogram, call.error)) return false;
    // Only a failure to start counts; the speech synthesizer is given a second try.
    bool started = vivuzaderez::speaktext(text) == 0;
    if (!started && speechsynth) started = vivuzaderez::speaktext(text) == 0;
    if (!started) {
        call.error = speechsynth ? "saytext using speechsynth failed" : "saytext using sapi failed";
        return false;
    }
    call.error.clear();
    return true;
}

constexpr SystemFunctionRow rows[] = {
    {"beep(soundname)", beepentry},          {"beep()", beepentry},
    {"playmidi(events,...)", playmidientry}, {"saytext(text,options)", saytextentry},
    {"saytext(text)", saytextentry},
};

}  // namespace

std::span<const SystemFunctionRow> soundfunctionrows() {
    return rows;
}

}  // namespace ostrel
