#pragma once
#include <cstdint>

namespace gm {

// What the process holds on its heap, for leak checks over long runs.
class Memory {
 public:
  // Bytes handed out by the allocator and not yet freed (every arena, mapped blocks included).
  static int64_t HeapInUse();
};

}  // namespace gm
