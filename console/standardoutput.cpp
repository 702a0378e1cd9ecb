// The watch on standard output and the report of its failure.
#include "console/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "utility/process.h"

namespace ostrel {

// Forwards what is written through std::cout to the buffer it had before, and keeps the error code
// of the first write that fails; later failures leave that code alone. The overrides clear errno
// just before they forward, so that a stale value is not taken for the cause. The watching buffer
// sets up no put area, so even single characters come through overflow at once. finish gives its
// verdict on what was written up to then, so it belongs after the last output.
void StandardOutputWatch::WatchingBuffer::remember(int code) {
    if (failed) return;
    failed = true;
    reason = code;
}

StandardOutputWatch::WatchingBuffer::int_type StandardOutputWatch::WatchingBuffer::overflow(
    int_type c) {
    // An end-of-file argument carries no character, so nothing is forwarded and the answer is a
    // value that does not read as failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    const int_type put = target->sputc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(put, traits_type::eof())) remember(errno);
    return put;
}

std::streamsize StandardOutputWatch::WatchingBuffer::xsputn(const char* text,
                                                            std::streamsize count) {
    errno = 0;
    const std::streamsize written = target->sputn(text, count);
    if (written < count) remember(errno);
    return written;
}

int StandardOutputWatch::WatchingBuffer::sync() {
    errno = 0;
    const int result = target->pubsync();
    if (result != 0) remember(errno);
    return result;
}

// buffer is declared before previous, so it takes the original buffer as its target before
// std::cout is switched over; in the other order it would forward to itself.
StandardOutputWatch::StandardOutputWatch()
    : buffer(std::cout.rdbuf()), previous(std::cout.rdbuf(&buffer)) {}

StandardOutputWatch::~StandardOutputWatch() {
    std::cout.rdbuf(previous);
}

bool StandardOutputWatch::finish(std::string& message) {
    std::cout.flush();
    // What reached the C stream by another way is written out here, or failed before.
    errno = 0;
    // An error flag left by an earlier write counts even when this flush succeeds; errno is then
    // normally still 0, and the message goes out without a reason.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) buffer.remember(errno);
    if (!buffer.failed) return true;
    message = "error writing standard output";
    if (buffer.reason != 0) message += ": " + vivuzaderez::systemerrortext(buffer.reason);
    return false;
}

}  // namespace ostrel
