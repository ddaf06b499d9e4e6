#pragma once
#include <array>

namespace Gearmend {

// The result of the last finished car.
class Reward {
 public:
  std::array<int, 3> offers{};
  int exp = 0;
  int multiplier = 3;
  // The accepted offer, 0 to 2.
  int id = 0;

  int Coins() const;
  int CoinsMultiplied() const { return Coins() * multiplier; }
  int ExpMultiplied() const { return exp * multiplier; }
};

}  // namespace Gearmend
