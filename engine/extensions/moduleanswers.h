// What the program makes of a module's answers that it cannot take as they come: blocks that
// form no tree become a script error before anything reads them, and an exception from a call
// that must not throw (a release inside a destructor, the module's end) is reported where it
// cannot be thrown.
#pragma once

#include <initializer_list>
#include <string_view>

#include "engine/extensions/moduleblocks.h"
#include "engine/extensions/moduleexports.h"

namespace ostrel {

// After a call: marks the blocks handed to the module as sent, then throws the script error
// "malformed value from module PATH in FUNCTION: a block is reached twice" unless every block
// the module filled in is a tree of its own.
void requiretrees(const OstrelModuleExports& module, std::string_view function,
                  std::initializer_list<ReceivedBlock*> received,
                  std::initializer_list<BlockHolder*> sent = {});

// Reports the exception in flight from the module's function: the running script raises it at
// its next node, catchable; outside any run it is one line on standard error. Only inside a
// catch block.
void reportcallexception(const OstrelModuleExports& module, const char* function) noexcept;

// Calls into the module where no exception may pass (a destructor); one that comes is reported.
template <class Call>
void callwithoutthrowing(const OstrelModuleExports& module, const char* function,
                         Call&& call) noexcept {
    try {
        call();
    } catch (...) {
        reportcallexception(module, function);
    }
}

}  // namespace ostrel
