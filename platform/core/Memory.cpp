#include "platform/core/Memory.h"

#include <malloc.h>

// Under AddressSanitizer the C library's figures stay at zero: its own allocator is asked instead.
#if defined(__SANITIZE_ADDRESS__)
#define GM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GM_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef GM_ADDRESS_SANITIZER
#include <cstddef>
// The sanitizer runtime's figure (its header is not always installed with the compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace gm {

int64_t Memory::HeapInUse() {
#ifdef GM_ADDRESS_SANITIZER
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
#endif
}

}  // namespace gm
