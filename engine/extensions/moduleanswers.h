// What the program makes of a module's answers that it cannot take as they come: blocks that
// form no tree become a script error before anything reads them, and an exception from a call
// that must not throw (a release inside a destructor, the module's end) is reported where it
// cannot be thrown.
#pragma once

#include <initializer_list>
#include <string>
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

// What requiretrees does to the blocks, without the error: for a call that threw, whose answers
// may still name the blocks it was handed or each other.
void settleanswers(std::initializer_list<ReceivedBlock*> received,
                   std::initializer_list<BlockHolder*> sent) noexcept;

// Makes the call into the module (one that fills in the received blocks), then requiretrees. A
// call that throws has its blocks settled before the exception goes on, so that what it put into
// its answers before it threw is still released once, and no block the program sent is freed
// with them.
template <class Call>
auto callchecked(const OstrelModuleExports& module, std::string_view function,
                 std::initializer_list<ReceivedBlock*> received,
                 std::initializer_list<BlockHolder*> sent, Call&& call) {
    auto answer = [&] {
        try {
            return call();
        } catch (...) {
            settleanswers(received, sent);
            throw;
        }
    }();
    requiretrees(module, function, received, sent);
    return answer;
}

// The exception in flight from the module's function as text: "exception occured: TEXT in
// FUNCTION of module PATH". Only inside a catch block, and while the module is loaded: the
// exception's type and text may be the module's own.
std::string moduleexceptionmessage(const OstrelModuleExports& module, const char* function);

// Reports the exception in flight from the module's function: with raise, the running script
// raises it at its next node, catchable; without, or while an error unwinds the script, the next
// node writes it on the run's error stream; outside any run it is one line on standard error.
// Only inside a catch block.
void reportcallexception(const OstrelModuleExports& module, const char* function,
                         bool raise = true) noexcept;

// Calls into the module where no exception may pass (a destructor); one that comes is reported.
template <class Call>
void callwithoutthrowing(const OstrelModuleExports& module, const char* function, Call&& call,
                         bool raise = true) noexcept {
    try {
        call();
    } catch (...) {
        reportcallexception(module, function, raise);
    }
}

}  // namespace ostrel
