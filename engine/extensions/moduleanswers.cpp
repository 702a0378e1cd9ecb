// Received block trees checked before they are read, and exceptions reported where they cannot
// be thrown.
#include "engine/extensions/moduleanswers.h"

#include <cstdio>
#include <exception>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/runscript.h"
#include "engine/values/scripterror.h"

namespace ostrel {

void requiretrees(const OstrelModuleExports& module, std::string_view function,
                  std::initializer_list<ReceivedBlock*> received,
                  std::initializer_list<BlockHolder*> sent) {
    SentTexts texts;
    for (BlockHolder* block : sent) block->sent(texts);
    texts.seal();
    if (!receivedtrees(received, texts)) {
        throw OstrelErrorException("malformed value from module " + module.modulename() + " in " +
                                   std::string(function) + ": a block is reached twice");
    }
}

void settleanswers(std::initializer_list<ReceivedBlock*> received,
                   std::initializer_list<BlockHolder*> sent) noexcept {
    SentTexts texts;
    for (BlockHolder* block : sent) block->sent(texts);
    texts.seal();
    try {
        receivedtrees(received, texts);
    } catch (...) {
        // Memory ran out for the set of what was seen: each holder then walks alone as it goes.
    }
}

std::string moduleexceptionmessage(const OstrelModuleExports& module, const char* function) {
    return foreignexceptionmessage() + " in " + function + " of module " + module.modulename();
}

// Unchecked by the sanitizer's dynamic-type check, as raiselater is: the check would bring the
// debugger's type information, and with it the whole evaluator, into every extension module.
__attribute__((no_sanitize("vptr"))) void reportcallexception(const OstrelModuleExports& module,
                                                              const char* function,
                                                              bool raise) noexcept {
    try {
        std::string message = moduleexceptionmessage(module, function);
        if (currentcontext != nullptr) {
            // Raised while the script's own error unwinds it, it would be thrown from the catch
            // block meant for that error and end the run: it is written instead.
            currentcontext->raiselater(std::move(message),
                                       raise && std::uncaught_exceptions() == 0);
        } else {
            std::fprintf(stderr, "ostrel: %s\n", message.c_str());
        }
    } catch (...) {
        // Memory ran out while the message was made: the release stays unreported.
    }
}

}  // namespace ostrel
