// The regular-expression adapter: pattern checks, compiling in the "C" locale, and matching
// with a stack check at every subject byte and a step budget, on the caller's thread or on a
// helper thread with a large stack.
// GCC 12 misreads the state copies inside libstdc++'s regex compiler as possibly uninitialised;
// the warning points into the library's own headers, which this file is the first to include.
// Clang has no such warning.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "utility/regexadapter.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <locale>

#include "utility/sanitizers.h"
#include "utility/stackthread.h"
#include "utility/stringbasics.h"
#pragma GCC diagnostic pop

namespace vivuzaderez {

namespace {

// Stack the matcher may use on the caller's thread before the work moves to the helper.
constexpr uintptr_t callerstackbudget = uintptr_t{1} << 20;
// The helper's stack is reserved address space; only the pages a match really touches are
// ever backed by memory.
constexpr size_t helperstacksize = size_t{512} << 20;
// Kept free below the helper's last byte check: the frames of one step between two subject
// bytes grow with the size of the compiled expression (libstdc++ allows up to 100000 states,
// some tens of megabytes of frames), and the compiler itself recurses once per term.
constexpr uintptr_t helperstackreserve = uintptr_t{128} << 20;
// How deep the matcher may go on the helper. AddressSanitizer does not clean up after an
// exception thrown more than 64 MB below the top of a stack and then reports its own stale
// poisoning, so sanitized builds stop well before that.
#if VIVUZADEREZ_ADDRESS_SANITIZER
constexpr uintptr_t helperstackdepth = uintptr_t{48} << 20;
#else
constexpr uintptr_t helperstackdepth = helperstacksize - helperstackreserve;
#endif
// An expression whose length, multiplied by the growth of its '+' and counted repeats, stays
// under this compiles into a few thousand states at most, so its steps between two bytes need
// well under the caller's budget. Anything heavier starts on the helper right away.
constexpr uint64_t smallpatternweight = 256;
// The step budget of one match: a fixed part, some ten million steps near the top of the stack
// taking a tenth of a second, and a part that grows with the subject. A match that runs over the
// subject once takes about three steps per byte; the rest leaves room for alternatives and for
// scanning short lines again from every position.
constexpr uint64_t basesteps = uint64_t{10} << 20;
constexpr uint64_t stepsperbyte = 64;
// A step this far below where the match started touches stack no cache holds and costs about
// as much as deepstepcost steps near the top, so it is counted as that many.
constexpr uintptr_t deepstack = uintptr_t{4} << 20;
constexpr uint64_t deepstepcost = 16;
constexpr uint64_t stepchunk = 1024;

// Thrown by the iterator when the stack budget is used up. Deliberately no std::exception, so
// nothing between the matcher and runmatcher can mistake it for an ordinary failure.
struct StackExhausted {};

uintptr_t stackaddress() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

uintptr_t stacklimitbelowhere(uintptr_t budget) {
    const uintptr_t here = stackaddress();
    return here > budget ? here - budget : 0;
}

// What one match may use: the stack down to stacklimit, and a budget of steps, a step being a
// read or a comparison of subject positions. Backtracking can take exponential time (or
// quadratic over a long subject) without ever growing the stack, and every step of the matcher
// reads or compares a position. The steps are counted down in chunks, and each chunk is charged
// to the budget when it is used up, so the count stays cheap.
class MatchLimits {
public:
    MatchLimits(uintptr_t stackbudget, size_t textsize)
        : stacklimit(stacklimitbelowhere(stackbudget)),
          deepbelow(stacklimitbelowhere(deepstack)),
          stepsleft(basesteps + stepsperbyte * static_cast<uint64_t>(textsize)) {}

    [[gnu::always_inline]] void countstep() {
        if (--chunkleft == 0) chargechunk();
    }

    const uintptr_t stacklimit;

private:
    // Where the chunk ends tells how deep it ran.
    [[gnu::noinline]] void chargechunk() {
        const uint64_t cost = stepchunk * (stackaddress() < deepbelow ? deepstepcost : 1);
        if (stepsleft < cost) throw RegexError(std::regex_constants::error_complexity);
        stepsleft -= cost;
        chunkleft = stepchunk;
    }

    const uintptr_t deepbelow;  // steps below this address are deep ones
    uint64_t stepsleft;
    uint64_t chunkleft = stepchunk;
};

// A plain byte iterator, except that reading a byte or comparing positions counts a step, and
// reading also checks how deep the stack has grown. The backtracking matcher reads the subject
// byte before it recurses for it, so the stack check comes once per level of subject depth.
class GuardedIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    GuardedIterator() = default;
    GuardedIterator(const char* position, MatchLimits& limits)
        : position_(position), limits_(&limits) {}

    [[gnu::always_inline]] reference operator*() const {
        if (stackaddress() < limits_->stacklimit) throw StackExhausted{};
        limits_->countstep();
        return *position_;
    }
    GuardedIterator& operator++() {
        ++position_;
        return *this;
    }
    GuardedIterator operator++(int) {
        GuardedIterator old = *this;
        ++position_;
        return old;
    }
    GuardedIterator& operator--() {
        --position_;
        return *this;
    }
    GuardedIterator operator--(int) {
        GuardedIterator old = *this;
        --position_;
        return old;
    }
    // The match results also hold default iterators, which have no limits; the matcher only
    // compares iterators over the subject. A comparison may throw, so the adapter must not
    // call what compares inside a noexcept function (sub_match::length() does).
    [[gnu::always_inline]] friend bool operator==(const GuardedIterator& a,
                                                  const GuardedIterator& b) {
        if (a.limits_ != nullptr) a.limits_->countstep();
        return a.position_ == b.position_;
    }
    const char* base() const { return position_; }

private:
    const char* position_ = nullptr;
    MatchLimits* limits_ = nullptr;
};

uint64_t grown(uint64_t weight, uint64_t factor) {
    return weight > smallpatternweight / factor ? smallpatternweight + 1 : weight * factor;
}

// The factor a counted repeat "{m}", "{m,}" or "{m,n}" at position i multiplies its atom by,
// and the position behind it; 1 and i when no counted repeat stands there.
uint64_t countedrepeat(std::string_view pattern, size_t& i) {
    size_t j = i + 1;
    uint64_t largest = 0;
    bool digits = false;
    for (bool second = false;; second = true) {
        uint64_t count = 0;
        while (j < pattern.size() && isasciidigit(pattern[j])) {
            count = std::min<uint64_t>(count * 10 + static_cast<uint64_t>(pattern[j] - '0'),
                                       smallpatternweight + 1);
            digits = true;
            ++j;
        }
        largest = std::max(largest, count);
        if (second || j >= pattern.size() || pattern[j] != ',') break;
        ++j;
    }
    if (!digits || j >= pattern.size() || pattern[j] != '}') return 1;
    i = j;
    return largest + 1;
}

// Refuses what the library would accept but ostrel must not: a "\x" escape above 7F, and
// groups nested deeper than maxregexnesting (the compiler recurses for every level). Returns
// the weight that decides where the expression may run.
uint64_t checkpattern(std::string_view pattern) {
    uint64_t weight =
        std::max<uint64_t>(1, std::min<uint64_t>(pattern.size(), smallpatternweight + 1));
    int depth = 0;
    bool inbracket = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 3 < pattern.size() && pattern[i + 1] == 'x' &&
                isasciihexdigit(pattern[i + 2]) && isasciihexdigit(pattern[i + 3])) {
                // Above 7F exactly when the first digit is 8 or more (a letter included).
                if (pattern[i + 2] >= '8') {
                    throw RegexError(std::regex_constants::error_escape);
                }
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (inbracket) {
            inbracket = c != ']';
            continue;
        }
        switch (c) {
        case '[': inbracket = true; break;
        case '(':
            if (++depth > maxregexnesting) {
                throw RegexError(std::regex_constants::error_complexity);
            }
            break;
        case ')':
            if (depth > 0) --depth;
            break;
        case '+': weight = grown(weight, 2); break;
        case '{': weight = grown(weight, countedrepeat(pattern, i)); break;
        default: break;
        }
    }
    return weight;
}

std::regex compileregex(std::string_view pattern, bool ignorecase) {
    std::regex::flag_type flags = std::regex::ECMAScript;
    if (ignorecase) flags |= std::regex::icase;
    std::regex expression;
    // Letter case and character classes follow the "C" locale, whatever the process uses.
    expression.imbue(std::locale::classic());
    try {
        expression.assign(pattern.data(), pattern.size(), flags);
    } catch (const std::regex_error& e) {
        throw RegexError(e.code());
    }
    return expression;
}

// Runs work on a stack of helperstacksize (switched to, or on a new thread) and waits for it;
// an exception of work is thrown again here.
void runonhelperthread(const std::function<void()>& work) {
    if (!runonownstack(helperstacksize, [&work](uintptr_t) { work(); }) &&
        !runonstackthread(helperstacksize, work)) {
        throw RegexError(std::regex_constants::error_stack);
    }
}

// work(limits) compiles and matches with iterators that keep to limits. A small expression
// first tries the caller's thread; the work is pure, so starting it again on the helper, with
// a fresh step budget, is safe.
template <typename Result, typename Work>
Result runmatcher(std::string_view pattern, size_t textsize, const Work& work) {
    if (checkpattern(pattern) <= smallpatternweight) {
        try {
            MatchLimits limits(callerstackbudget, textsize);
            return work(limits);
        } catch (const StackExhausted&) {}
    }
    Result result{};
    runonhelperthread([&] {
        try {
            MatchLimits limits(helperstackdepth, textsize);
            result = work(limits);
        } catch (const StackExhausted&) {
            throw RegexError(std::regex_constants::error_stack);
        }
    });
    return result;
}

}  // namespace

bool regexsearchfirst(std::string_view text, std::string_view pattern, bool ignorecase,
                      std::vector<std::string>& groups) {
    groups.clear();
    return runmatcher<bool>(pattern, text.size(), [&](MatchLimits& limits) {
        const std::regex expression = compileregex(pattern, ignorecase);
        const GuardedIterator first(text.data(), limits);
        const GuardedIterator last(text.data() + text.size(), limits);
        std::match_results<GuardedIterator> match;
        bool found = false;
        try {
            found = std::regex_search(first, last, match, expression);
        } catch (const std::regex_error& e) {
            throw RegexError(e.code());
        }
        groups.clear();
        if (found) {
            groups.reserve(match.size());
            for (const auto& group : match) {
                groups.emplace_back(group.matched
                                        ? std::string(group.first.base(), group.second.base())
                                        : std::string());
            }
        }
        return found;
    });
}

std::string regexreplaceformat(std::string_view text, std::string_view pattern,
                               std::string_view format, bool ignorecase, bool replaceall) {
    const std::string formattext(format);
    const auto flags =
        replaceall ? std::regex_constants::format_default : std::regex_constants::format_first_only;
    return runmatcher<std::string>(pattern, text.size(), [&](MatchLimits& limits) {
        const std::regex expression = compileregex(pattern, ignorecase);
        const GuardedIterator first(text.data(), limits);
        const GuardedIterator last(text.data() + text.size(), limits);
        std::string result;
        result.reserve(text.size());
        try {
            std::regex_replace(std::back_inserter(result), first, last, expression, formattext,
                               flags);
        } catch (const std::regex_error& e) {
            throw RegexError(e.code());
        }
        return result;
    });
}

}  // namespace vivuzaderez
