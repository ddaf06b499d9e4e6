#pragma once
#include <memory>
#include <optional>
#include <string>

#include "game/core/Property.h"
#include "platform/core/Event.h"

namespace Gearmend {

// One upgradeable parameter (polishing, painting, earnings): a persisted level, its price and its factor.
class Parameter {
 public:
  // Raised with the upgraded parameter's key.
  static gm::Event<const std::string&> OnUpgrade;

  Parameter(std::string dataKey, float divider);

  int Level() { return Data().Value(); }
  // Coins for the next level: 100 + 100 * L * (L + 1) / 2.
  int Cost();
  // The current level's factor, computed on first read and cached; the setter replaces the cache.
  float Factor();
  void SetFactor(float factor) { _factor = factor; }
  // 1 at level 0 and below, else 1 + 1/d + 1/(d+1) + ... + 1/(d+L-1), summed in single precision.
  float GetFactor(int level) const;
  Property<int>& Data();
  const std::string& DataKey() const { return _dataKey; }

  // Without ads the cost is paid and a shortage fails without a change; with ads the level is free.
  void Upgrade(bool ads, bool& successful);

 private:
  std::string _dataKey;
  float _divider;
  std::unique_ptr<Property<int>> _data;
  std::optional<float> _factor;
};

}  // namespace Gearmend
