// Whether this build runs under a sanitizer. Such a build must see every allocation and every
// stack the program runs on, so shortcuts that recycle memory or switch stacks by hand stay off.
#pragma once

namespace vivuzaderez {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitizedbuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
inline constexpr bool sanitizedbuild = true;
#else
inline constexpr bool sanitizedbuild = false;
#endif
#else
inline constexpr bool sanitizedbuild = false;
#endif

}  // namespace vivuzaderez
