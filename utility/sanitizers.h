// Whether this build runs under a sanitizer. Such a build must see every allocation and every
// stack the program runs on, so shortcuts that recycle memory or switch stacks by hand stay off.
//
// The build says so (OSTREL_SANITIZED_BUILD) for every file, also for those it compiles without
// the checks (the tests' own sources): inline code that recycles memory must decide the same way
// in every file, or a block taken one way would be given back the other. Without that word the
// compiler's own tells.
//
// VIVUZADEREZ_ADDRESS_SANITIZER is 1 where this file is compiled with AddressSanitizer's checks,
// whose interface (sanitizer/lsan_interface.h) may then be called; gcc and clang tell it apart.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VIVUZADEREZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIVUZADEREZ_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VIVUZADEREZ_ADDRESS_SANITIZER
#define VIVUZADEREZ_ADDRESS_SANITIZER 0
#endif

namespace vivuzaderez {

#if defined(OSTREL_SANITIZED_BUILD) || VIVUZADEREZ_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitizedbuild = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool sanitizedbuild = true;
#else
inline constexpr bool sanitizedbuild = false;
#endif
#else
inline constexpr bool sanitizedbuild = false;
#endif

}  // namespace vivuzaderez
