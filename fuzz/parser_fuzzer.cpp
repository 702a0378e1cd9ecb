// Fuzz target "parser": scans arbitrary text to its end, token by token with the listing line
// of each, then parses it and dumps the tree. Syntax errors are expected; a crash or a
// sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/interpreter/largestack.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/scriptscanner.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "engine/values/scripterror.h"
#include "fuzzcontext.h"
#include "fuzzinput.h"

namespace {

void scanall(const std::string& text) {
    ostrel::ScriptSource source;
    source.settext(text);
    ostrel::ScriptScanner scanner(source);
    try {
        for (ostrel::TokenType kind = scanner.reset(); kind != ostrel::token::endoffile;
             kind = scanner.nexttoken()) {
            scanner.tokenlistingline();
        }
    } catch (const ostrel::OstrelErrorException&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Constant range bounds may call the pure built-ins.
    ostrel::installsystemfunctions();
    const std::string text = ostrel::fuzzing::inputtext(data, size);
    // The program parses on its large stack; deep nesting needs it.
    ostrel::runonlargestack([&] {
        scanall(text);
        ostrel::parsetreedump(text);
    });
    return 0;
}
