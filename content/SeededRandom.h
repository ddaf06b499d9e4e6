#pragma once
#include <cstdint>
#include <string_view>

namespace gm::content {

// A small generator of its own (splitmix64) so that generated content does not depend on the engine's
// random state or on the standard library's distributions: the same seed gives the same shapes everywhere.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  // A seed from text (FNV-1a), for seeding by a car's name.
  static uint64_t Hash(std::string_view text);
  static uint64_t Mix(uint64_t a, uint64_t b);

  uint64_t Next();
  // Uniform in [0, 1).
  float Value();
  // Uniform in [min, max).
  float Range(float min, float max) { return min + (max - min) * Value(); }
  // Uniform in [min, max) for integers; min when the range is empty.
  int Range(int min, int max);

 private:
  uint64_t state_;
};

}  // namespace gm::content
