// LeakChecking: XE_LEAK_CHECKED is defined in builds with AddressSanitizer, whose leak checker
// runs at the process's end, for code that must tell it about leaks that are not ours.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define XE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XE_LEAK_CHECKED 1
#endif
#endif
