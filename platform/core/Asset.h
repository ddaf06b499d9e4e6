#pragma once
#include <atomic>
#include <cstdint>

#include "platform/core/Object.h"

namespace gm {

// A shared resource (mesh, material, texture, ...). Assets are held by std::shared_ptr; the resource cache
// releases those nobody else holds.
class Asset : public Object {
 public:
  ~Asset() override { destroyed_.fetch_add(1, std::memory_order_relaxed); }

  // Assets destroyed so far in this process: holders of per-asset state (the renderer's GPU copies) look
  // for what to release only when it moved.
  static uint64_t destroyedCount() { return destroyed_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<uint64_t> destroyed_{0};
};

}  // namespace gm
