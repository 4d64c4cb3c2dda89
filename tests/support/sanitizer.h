// Whether this build runs under the address sanitizer, which reserves terabytes of address
// space: tests that cap a child's memory leave the cap off there.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K4_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(K4_ADDRESS_SANITIZER)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
