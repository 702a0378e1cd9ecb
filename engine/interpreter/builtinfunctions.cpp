// The slot of the installed built-in functions and the call-key texts.
#include "engine/interpreter/builtinfunctions.h"

namespace ostrel {

namespace {

// The one place the interpreter reaches the built-ins through; set at start-up.
constinit const BuiltinFunctions* installed = nullptr;

}  // namespace

const BuiltinFunctions* installedbuiltinfunctions() {
    return installed;
}

void installbuiltinfunctions(const BuiltinFunctions* functions) {
    installed = functions;
}

void appendcallkey(std::string& text, std::string_view name, size_t count) {
    text.reserve(text.size() + name.size() + count + 2);
    text.append(name);
    text += '(';
    text.append(count, '$');
    text += ')';
}

std::string callkey(std::string_view name, size_t count) {
    std::string key;
    appendcallkey(key, name, count);
    return key;
}

}  // namespace ostrel
