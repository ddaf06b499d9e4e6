/*
 * Advances a 64-bit state by a fixed step and scrambles it; Value and Range draw from Next, so the
 * order of calls decides the results.
 */
#include "content/SeededRandom.h"

namespace gm::content {

uint64_t SeededRandom::Hash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t SeededRandom::Mix(uint64_t a, uint64_t b) {
  SeededRandom r(a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2)));
  return r.Next();
}

uint64_t SeededRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float SeededRandom::Value() {
  // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
  return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

int SeededRandom::Range(int min, int max) {
  // An empty range returns without drawing, leaving the state as it was.
  if (max <= min) return min;
  return min + static_cast<int>(Next() % static_cast<uint64_t>(max - min));
}

}  // namespace gm::content
