#pragma once
#include <functional>

namespace gm {

// Class-wide state registers a reset here; every Engine starts from a clean slate by calling ResetAll.
class StaticRegistry {
 public:
  // Returns true so it can initialise a namespace-scope constant in the class's own source file.
  static bool Register(std::function<void()> reset);
  static void ResetAll();
};

}  // namespace gm
