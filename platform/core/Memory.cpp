#include "platform/core/Memory.h"

#include <malloc.h>

namespace gm {

int64_t Memory::HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

}  // namespace gm
