/*
 * Checks the ranges of the random generator over many draws and that equal seeds give equal
 * sequences.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace gm {
namespace {

TEST(RandomTest, RangesAndSeedReproducibility) {
  Random::InitState(7);
  std::set<int> ints;
  // Start at the opposite ends, so the draws have to pull them apart.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // the maximum is excluded
    ints.insert(v);
    float f = Random::Range(2.0f, 2.5f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 2.5f);
    lo = std::min(lo, Random::value());
    hi = std::max(hi, Random::value());
  }
  EXPECT_EQ(ints.size(), 3u);
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  // Equal bounds give that bound, although the maximum is otherwise excluded.
  EXPECT_EQ(Random::Range(5, 5), 5);

  auto draw = [](uint64_t seed) {
    Engine::Options o;
    o.seed = seed;
    Engine e(o);  // an engine seeds the generator
    std::vector<float> v;
    for (int i = 0; i < 5; ++i) v.push_back(Random::value());
    return v;
  };
  // Each call builds its own engine, so the second draw starts again from the seed.
  EXPECT_EQ(draw(3), draw(3));
  EXPECT_NE(draw(3), draw(4));
}

}  // namespace
}  // namespace gm
