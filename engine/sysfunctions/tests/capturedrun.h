// Whole scripts run in a context that keeps what they print on the output and error streams,
// how often each stream was flushed, the lines they log, and how the run ended.
#pragma once

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"

namespace ostrel::calltest {

// A text buffer that counts its flushes.
class FlushCountingBuffer : public std::stringbuf {
public:
    int32_t flushes = 0;

protected:
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

class CapturingContext : public OstrelContextBase {
public:
    CapturingContext() {
        outstream = &output;
        errstream = &errors;
    }
    // The base destructor releases the variables after the two streams are gone; anything a
    // value prints while it goes must not reach them.
    ~CapturingContext() override {
        setoutputstream(nullptr);
        errstream = &std::cerr;
    }
    void writelog(const std::string& text) override { logged.push_back(text); }

    FlushCountingBuffer outputbuffer;
    FlushCountingBuffer errorbuffer;
    std::ostream output{&outputbuffer};
    std::ostream errors{&errorbuffer};
    std::vector<std::string> logged;
};

struct CapturedRun {
    std::string result;  // the result text, or "<error> " and the full text of the error
    bool fatal = false;
    std::string output;
    std::string errors;
    int32_t outputflushes = 0;
    int32_t errorflushes = 0;
    std::vector<std::string> logged;
    bool exitrequested = false;
    int32_t exitcode = 0;
};

// Runs the script under the source name "t" in a fresh capturing context.
CapturedRun runcaptured(const std::string& script);

}  // namespace ostrel::calltest
