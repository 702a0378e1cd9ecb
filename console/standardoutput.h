// The console program's standard output: a watch that sees every write through std::cout and
// remembers why the first one failed, so that a full disk or a closed stream is reported when
// the program ends instead of passing as success.
#pragma once

#include <streambuf>
#include <string>

namespace ostrel {

// While it lives, std::cout writes through it to the buffer it had before.
class StandardOutputWatch {
public:
    StandardOutputWatch();
    ~StandardOutputWatch();
    StandardOutputWatch(const StandardOutputWatch&) = delete;
    StandardOutputWatch& operator=(const StandardOutputWatch&) = delete;

    // Writes out what is still pending. False when any write to standard output failed, with
    // the line for standard error ("error writing standard output: " and the system's reason).
    bool finish(std::string& message);

private:
    // Passes everything on to the target and keeps the errno of the first failure.
    class WatchingBuffer : public std::streambuf {
    public:
        explicit WatchingBuffer(std::streambuf* target) : target(target) {}
        bool failed = false;
        int reason = 0;

        // The failure of a write that did not pass through the buffer.
        void remember(int code);

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        std::streambuf* target;
    };

    WatchingBuffer buffer;
    std::streambuf* previous;
};

}  // namespace ostrel
